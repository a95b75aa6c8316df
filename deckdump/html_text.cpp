// HTML text of a deck: escaping, code page 437 to UTF-8, URL paths.
#include "deckdump/html_text.h"

#include "screen/cp437.h"

namespace {

constexpr char32_t HTML_NUL_PICTURE = 0x2400;  // SYMBOL FOR NULL

bool html_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_' || c == '.' || c == '~';
}

}  // namespace

// Printable ASCII that means nothing to HTML: copied as it stands.
bool html_plain(unsigned char c) {
    return c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'';
}

// Each round appends the longest run of plain bytes in one go, then translates the single byte
// that stopped it. For "a<b" that gives "a", then "&lt;", then the run "b", which ends the loop.
// Empty input appends nothing.
void html_append_text(std::string &out, std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        size_t run = i;
        while (run < bytes.size() && html_plain(static_cast<unsigned char>(bytes[run]))) ++run;
        out.append(bytes.data() + i, run - i);
        // The last run reached the end, so there is no stopping byte; reading bytes[run] here
        // would go past the view.
        if (run == bytes.size()) break;
        auto c = static_cast<unsigned char>(bytes[run]);
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case 0x00: utf8_append(out, HTML_NUL_PICTURE); break;
        default: utf8_append(out, cp437_to_unicode(c));
        }
        i = run + 1;
    }
}

std::string html_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    html_append_text(out, bytes);
    return out;
}

std::string html_href(std::string_view path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : path) {
        // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 80h up; a negative char
        // would index outside hex.
        auto c = static_cast<unsigned char>(ch);
        if (html_unreserved(c) || c == '/') {
            out.push_back(ch);
        } else {
            // "#" is 23h and becomes %23. A byte such as E9h becomes %E9 as it stands, with no
            // code page conversion, unlike in html_append_text.
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}
