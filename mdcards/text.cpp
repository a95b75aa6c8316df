// Text helpers of mdcards (see text.h).
#include "mdcards/text.h"

#include "screen/cp437.h"

// Each path moves `at` on by one byte at least, so a loop that tests `at` against the size before
// each call comes to an end.
char32_t text_next_char(const std::string &text, size_t &at) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the length: E2h >> 4 is 14, so three bytes. A stray
    // continuation byte such as 80h fits no case and gets 0.
    size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        at++;
        return b < 0x80 ? b : 0xFFFD;
    }
    char32_t ch = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t i = 1; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        // Only the lead byte is skipped, so the byte that broke the sequence is read afresh: C3h
        // 41h gives U+FFFD, then 'A'.
        if ((c >> 6) != 2) {
            at++;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: C3h A9h gives 3, then 3 << 6 | 29h = E9h.
        ch = (ch << 6) | (c & 0x3F);
    }
    at += length;
    return ch;
}

size_t text_width(const std::string &text) {
    size_t width = 0;
    for (size_t at = 0; at < text.size();) {
        text_next_char(text, at);
        width++;
    }
    return width;
}

std::string text_prefix(const std::string &text, size_t columns) {
    size_t at = 0;
    // Steps over whole characters, so the cut never splits a valid UTF-8 sequence.
    for (size_t n = 0; n < columns && at < text.size(); n++) text_next_char(text, at);
    return text.substr(0, at);
}

unsigned char text_cp437(char32_t ch) {
    if (ch < 0x80) return static_cast<unsigned char>(ch);
    const int code = cp437_from_unicode(ch);
    return code < 0 ? '?' : static_cast<unsigned char>(code);
}

bool text_all_cp437(const std::string &text) {
    for (size_t at = 0; at < text.size();) {
        const char32_t ch = text_next_char(text, at);
        if (ch < 0x20 || ch == 0x7F) return false;
        if (ch >= 0x80) {
            const int code = cp437_from_unicode(ch);
            // The first test catches both -1 (no glyph) and the pictures of the control codes,
            // such as the face at 01h.
            if (code < 0x20 || code == 0x7F) return false;
        }
    }
    return true;
}

namespace {

// Characters beyond ASCII that GitHub drops from an anchor: punctuation,
// symbols, arrows, box drawing, emoji.
bool anchor_drops(char32_t ch) {
    return (ch >= 0x80 && ch <= 0xBF) || ch == 0xD7 || ch == 0xF7 || (ch >= 0x2000 && ch <= 0x2BFF) ||
           (ch >= 0x3000 && ch <= 0x303F) || (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF ||
           ch == 0xFFFD || ch >= 0x1F000;
}

}  // namespace

std::string text_anchor(const std::string &heading) {
    std::string anchor;
    for (size_t at = 0; at < heading.size();) {
        const size_t start = at;
        const char32_t ch = text_next_char(heading, at);
        if (ch >= 'A' && ch <= 'Z') {
            anchor += static_cast<char>(ch - 'A' + 'a');
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_') {
            anchor += static_cast<char>(ch);
        } else if (ch == ' ') {
            // Each blank gives its own '-', with no merging: "A & B" becomes "a--b", since the '&'
            // between the two is dropped.
            anchor += '-';
        } else if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) {
            // Latin-1 small letters lie 20h above their capitals: U+00C9 becomes U+00E9.
            utf8_append(anchor, ch + 0x20);  // Latin-1 capitals
        } else if (ch >= 0x80 && !anchor_drops(ch)) {
            anchor += heading.substr(start, at - start);
        }
    }
    return anchor;
}

// `seen` holds each anchor given out with the last number tried for it. Numbered results are
// entered too, so a later heading cannot take them again: "a-1", "a", "a" give "a-1", "a", "a-2".
std::string text_anchor_unique(AnchorSet &set, const std::string &anchor) {
    auto [it, fresh] = set.seen.emplace(anchor, 0);
    if (fresh) return anchor;
    for (;;) {
        // `it` stays valid while the loop adds entries, because inserting into a std::map moves no
        // element.
        std::string candidate = anchor + "-" + std::to_string(++it->second);
        if (set.seen.emplace(candidate, 0).second) return candidate;
    }
}
