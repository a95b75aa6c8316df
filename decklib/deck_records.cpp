// Deck records: the record header writers and readers, the special target
// names, the menu hot keys and the keyword order.
// Calls: the little-endian helpers.
#include "decklib/deck_records.h"

#include <algorithm>

#include "decklib/le.h"

namespace {

// Alt scan codes of the letters A to Z and of the digits 0 to 9.
constexpr uint8_t HOT_KEY_LETTER[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by the digit's value, so the entry for '0' stands first although its code is the
// highest: '0' gives 0x81, '1' gives 0x78.
constexpr uint8_t HOT_KEY_DIGIT[10] = {0x81, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80};

// The cast keeps bytes from 0x80 up positive where char is signed, so they sort after ASCII; the
// int result lets callers subtract two folded bytes and get a signed difference.
int records_fold(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

}  // namespace

const char *deck_target_name(int16_t target) {
    // Zero and up are card numbers; the lower bound keeps the negated target within 1 to 11, so
    // "$LAST" at entry 0 is never returned.
    if (target >= 0 || target < TARGET_LOWEST) return nullptr;
    return RESERVED_LINK_NAMES[static_cast<size_t>(-target)].name;
}

bool deck_target_has_file(int16_t target) {
    return target == TARGET_FILE || target == TARGET_EXEC || target == TARGET_EXPT;
}

uint8_t deck_hot_key(uint8_t c) {
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return HOT_KEY_LETTER[c - 'A'];
    if (c >= '0' && c <= '9') return HOT_KEY_DIGIT[c - '0'];
    return 0;
}

void deck_put_card_header(const CardHeader &h, uint8_t out[CARD_HEADER_SIZE]) {
    out[CARD_OFF_DEFAULT_LINK] = h.default_link;
    out[CARD_OFF_RESERVED] = h.reserved;
    put_u16(out + CARD_OFF_WIDTH, h.width);
    put_u16(out + CARD_OFF_LINE_COUNT, h.line_count);
}

void deck_get_card_header(const uint8_t in[CARD_HEADER_SIZE], CardHeader &h) {
    // Copied unchecked, so a nonzero value reaches the caller, who can report it.
    h.default_link = in[CARD_OFF_DEFAULT_LINK];
    h.reserved = in[CARD_OFF_RESERVED];
    h.width = get_u16(in + CARD_OFF_WIDTH);
    h.line_count = get_u16(in + CARD_OFF_LINE_COUNT);
}

void deck_put_keyword_entry(const KeywordPageEntry &e, uint8_t out[KEYWORD_ENTRY_SIZE]) {
    put_u16(out + KW_OFF_TEXT, e.text_offset);
    put_u16(out + KW_OFF_CARD, e.card);
    put_u32(out + KW_OFF_CHILD, e.child);
}

void deck_get_keyword_entry(const uint8_t in[KEYWORD_ENTRY_SIZE], KeywordPageEntry &e) {
    e.text_offset = get_u16(in + KW_OFF_TEXT);
    e.card = get_u16(in + KW_OFF_CARD);
    e.child = get_u32(in + KW_OFF_CHILD);
}

int deck_keyword_compare(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Both sides are folded, so "ab" against "AC" gives 'B' - 'C' = -1, and texts differing
        // only in case compare equal.
        int d = records_fold(a[i]) - records_fold(b[i]);
        if (d != 0) return d;
    }
    // Reached only when the shared bytes match: "CAT" against "CATALOG" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool deck_keyword_begins(const std::string &keyword, const std::string &text) {
    // Keeps keyword[i] in range below; an empty text passes and begins every keyword.
    if (text.size() > keyword.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (records_fold(keyword[i]) != records_fold(text[i])) return false;
    return true;
}
