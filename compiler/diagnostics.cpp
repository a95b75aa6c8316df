// Diagnostics of one compilation: counted warnings and errors (see diagnostics.h).
// Calls: the diagnostics reporter.
#include "compiler/diagnostics.h"

#include <cstdarg>
#include <cstdio>

#include "deckwrite/diag.h"

namespace {

void diagnostics_print(const Diagnostics &diag, int kind, int32_t line, const char *format, va_list args) {
    if (diag.sink) {
        va_list copy;
        va_copy(copy, args);
        int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        diag.sink->message(kind, line, text);
        return;
    }
    if (diag.located)
        vreport_located(kind, diag.card_file.c_str(), line, format, args);
    else
        vreport(0, kind, 0, "", format, args);
}

}  // namespace

std::string MessageSink::line_name(int32_t line) { return "line " + std::to_string(line); }

std::string diagnostics_line(const Diagnostics &diag, int32_t line) {
    return diag.sink ? diag.sink->line_name(line) : "line " + std::to_string(line);
}

void diagnostics_warning(Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_WARNING, line, format, args);
    va_end(args);
    diag.warning_count++;
}

void diagnostics_error(Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_ERROR, line, format, args);
    va_end(args);
    diag.error_count++;
}

void diagnostics_uncounted_error(const Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_ERROR, line, format, args);
    va_end(args);
}
