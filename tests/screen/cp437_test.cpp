// Code page 437 glyphs as Unicode.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace {

TEST(Cp437, KnownGlyphs) {
    const struct { uint8_t code; char32_t ch; } cases[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x04, U'\u2666'}, {0x07, U'\u2022'},
        {0x10, U'\u25BA'}, {0x11, U'\u25C4'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
        {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},
        {0x41, U'A'},      {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
        {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'},
        {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBB, U'\u2557'}, {0xBF, U'\u2510'},
        {0xC0, U'\u2514'}, {0xC4, U'\u2500'}, {0xC5, U'\u253C'}, {0xC9, U'\u2554'},
        {0xCD, U'\u2550'}, {0xD5, U'\u2552'}, {0xD9, U'\u2518'}, {0xDA, U'\u250C'},
        {0xDB, U'\u2588'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xF0, U'\u2261'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'},
        {0xFF, U'\u00A0'},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cp437_to_unicode(c.code), c.ch) << std::hex << int(c.code);
}

// Every code shows as one distinct glyph one cell wide, never a control
// character, and every glyph but the blanks maps back to its code.
TEST(Cp437, AllCodesAreDistinctSingleCellGlyphs) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<char32_t> seen;
    for (int code = 1; code < 256; code++) {
        char32_t ch = cp437_to_unicode(static_cast<uint8_t>(code));
        EXPECT_GE(ch, U' ') << code;
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(ch)), 1) << std::hex << code;
        EXPECT_TRUE(seen.insert(ch).second) << std::hex << code;
        if (code != 0x20) {
            EXPECT_EQ(cp437_from_unicode(ch), code) << std::hex << code;
        }
    }
    std::setlocale(LC_CTYPE, "C");
}

// The UTF-8 form of each glyph: one, two and three bytes, and every code
// decodes back to its glyph as one whole character.
TEST(Cp437, Utf8OfEveryGlyph) {
    EXPECT_EQ(cp437_to_utf8(0x41), "A");
    EXPECT_EQ(cp437_to_utf8(0x00), " ");
    EXPECT_EQ(cp437_to_utf8(0x80), "\xC3\x87");          // U+00C7
    EXPECT_EQ(cp437_to_utf8(0xC9), "\xE2\x95\x94");      // U+2554
    EXPECT_EQ(cp437_to_utf8(0xFF), "\xC2\xA0");          // U+00A0
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int code = 0; code < 256; code++) {
        std::string utf8 = cp437_to_utf8(static_cast<uint8_t>(code));
        std::mbstate_t state{};
        wchar_t ch = 0;
        size_t used = std::mbrtowc(&ch, utf8.data(), utf8.size(), &state);
        EXPECT_EQ(used, utf8.size()) << std::hex << code;
        EXPECT_EQ(static_cast<char32_t>(ch), cp437_to_unicode(static_cast<uint8_t>(code))) << std::hex << code;
    }
    std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, FromUnicodeRefusesWhatIsNotThere) {
    EXPECT_EQ(cp437_from_unicode(U'\u4E2D'), -1);
    EXPECT_EQ(cp437_from_unicode(U'\u20AC'), -1);  // euro sign, not in the set
    EXPECT_EQ(cp437_from_unicode(0x07), -1);       // control codes are keys
    EXPECT_EQ(cp437_from_unicode(U' '), 0x20);
}

}  // namespace
