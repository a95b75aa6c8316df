// Text formatting into strings of any length (see text_format.h).
#include "decklib/text_format.h"

#include <cstdio>

std::string text_vformat(const char *format, va_list args) {
    // Most texts are short: one pass into a buffer on the stack, a second
    // only for a longer text.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string text_format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(format, args);
    va_end(args);
    return text;
}
