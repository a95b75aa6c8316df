// Outside text made safe to show on a terminal.
#include "screen/term_text.h"

// Decides byte by byte what a quote escapes; term_text_quote copies the other bytes unchanged and
// keeps no state between them.
bool term_text_escaped(uint8_t c, TermQuote quote) {
    if (c < 0x20 || c == 0x7F) return true;
    return quote == TermQuote::TERMINAL && c >= 0x80 && c <= 0x9F;
}

std::string term_text_quote(std::string_view text, TermQuote quote) {
    static const char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<uint8_t>(ch);
        if (!term_text_escaped(c, quote)) {
            out += ch;
            continue;
        }
        out += "\\x";
        // The high four bits come first: 1Bh gives digits 1 and B.
        out += HEX[c >> 4];
        out += HEX[c & 0x0F];
    }
    return out;
}
