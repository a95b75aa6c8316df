// Deck records: the card header and keyword entry bytes once and by round
// trip, the special target names, the menu hot keys and the keyword order.
#include "decklib/deck_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each test builds a value in memory, passes it to the deck functions and compares the answer with
// literals, so a change of layout, name or order shows up here. The two record tests also decode
// the buffer they have just encoded into a fresh struct, which checks both directions against the
// same bytes. No state is shared between the tests.
TEST(DeckRecords, CardHeaderBytes) {
    CardHeader h;
    h.default_link = 3;
    h.width = 0x0102;
    h.line_count = 256;
    uint8_t bytes[CARD_HEADER_SIZE];
    // The fill pattern makes a byte that the encoder skips visible: the 0 expected in second place
    // has to be written, it cannot be left over from a clean buffer.
    std::memset(bytes, 0x55, sizeof bytes);
    deck_put_card_header(h, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + CARD_HEADER_SIZE),
              (std::vector<uint8_t>{3, 0, 0x02, 0x01, 0x00, 0x01}));
    bytes[CARD_OFF_RESERVED] = 0x7F;  // a damaged reserved byte reads back as it stands
    CardHeader back;
    deck_get_card_header(bytes, back);
    EXPECT_EQ(back.default_link, 3);
    EXPECT_EQ(back.reserved, 0x7F);
    EXPECT_EQ(back.width, 0x0102);
    EXPECT_EQ(back.line_count, 256);
}

TEST(DeckRecords, KeywordEntryBytes) {
    // Each field has distinct bytes, so a swap shows; the card number 4095 is 0x0FFF and is stored
    // low byte first as FF 0F.
    KeywordPageEntry e{0x0A0B, 4095, 0x01020304};
    uint8_t bytes[KEYWORD_ENTRY_SIZE];
    deck_put_keyword_entry(e, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + KEYWORD_ENTRY_SIZE),
              (std::vector<uint8_t>{0x0B, 0x0A, 0xFF, 0x0F, 0x04, 0x03, 0x02, 0x01}));
    KeywordPageEntry back;
    deck_get_keyword_entry(bytes, back);
    EXPECT_EQ(back.text_offset, e.text_offset);
    EXPECT_EQ(back.card, e.card);
    EXPECT_EQ(back.child, e.child);
    EXPECT_EQ(deck_keyword_entry_at(0), 2u);
    // Two bytes precede the entries and each entry takes 8, so the texts after three entries start
    // at 26.
    EXPECT_EQ(deck_keyword_texts_at(3), 2u + 3 * 8);
}

TEST(DeckRecords, SpecialTargetNames) {
    const char *const names[] = {"$FWIN", "$HOME", "$PREV", "$NEXT", "$SRCH", "$QUIT",
                                 "$PGUP", "$PGDN", "$FILE", "$EXEC", "$EXPT"};
    for (int i = 0; i < 11; ++i) {
        // Names are listed from target -1 downwards: index 0 is -1, index 10 is -11.
        int16_t target = static_cast<int16_t>(-1 - i);
        ASSERT_NE(deck_target_name(target), nullptr) << target;
        EXPECT_STREQ(deck_target_name(target), names[i]);
        EXPECT_EQ(deck_target_has_file(target), target <= TARGET_FILE) << target;
    }
    // Zero and positive values are not special targets; -12 is the first value below the last
    // name, and it must not count as having a file although it is low enough.
    for (int16_t target : {int16_t{0}, int16_t{5}, int16_t{-12}, int16_t{-32768}}) {
        EXPECT_EQ(deck_target_name(target), nullptr) << target;
        EXPECT_FALSE(deck_target_has_file(target)) << target;
    }
    EXPECT_STREQ(RESERVED_LINK_NAMES[0].name, "$LAST");
}

TEST(DeckRecords, HotKeys) {
    struct Case {
        uint8_t c;
        uint8_t key;
    };
    // Key 0 means no hot key. The digits do not start at '0': '1' to '9' span 0x78 to 0x80 and '0'
    // comes after them at 0x81.
    const Case cases[] = {{'A', 0x1E}, {'a', 0x1E}, {'Q', 0x10}, {'z', 0x2C}, {'0', 0x81},
                          {'1', 0x78}, {'9', 0x80}, {' ', 0},    {'_', 0},    {0xF0, 0},
                          {0, 0}};
    for (const Case &c : cases) EXPECT_EQ(deck_hot_key(c.c), c.key) << int(c.c);
}

TEST(DeckRecords, KeywordOrder) {
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    const Case cases[] = {
        {"Index", "index", 0}, {"apple", "Banana", -1}, {"ab", "abc", -1},
        {"_", "z", 1},         // an underscore sorts after every letter
        {"\x80", "zz", 1},     // bytes of 80h and up after everything else
        {"", "", 0},
    };
    for (const Case &c : cases) {
        // Only the sign of the result is compared, and swapping the arguments must reverse it.
        int r = deck_keyword_compare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        int back = deck_keyword_compare(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
    }
}

}  // namespace
