// The editing screen on the headless screen: palette, sample card, its elements,
// the bars in both glyph sets, the shadow rebuild and the help line.
#include "viewcfg/edit_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/headless.h"
#include "screen/video.h"
#include "viewerconf/config_record.h"

namespace {

// The card at (41, 13), 33 x 9: rect L 41, T 13, R 73, B 21; client (42, 14) 31 x 7.
constexpr int L = 41, T = 13, R = 73, B = 21;

class EditScreen : public ::testing::Test {
protected:
    ConfigSession session;
    ConfigRecord &record = session.record;

    void SetUp() override {
        headless_reset();
        win_init();
    }
    void TearDown() override { edit_close_screen(session); }

    void build(uint16_t style) {
        record.style = style;
        headless_keys({KEY_SPACE});  // closes the opening notice
        edit_build_screen(session);
    }
};

TEST_F(EditScreen, BuildsBackdropPaletteAndCardAfterTheNotice) {
    build(0x2701);
    EXPECT_TRUE(headless().keys.empty());  // the notice waited for its key
    EXPECT_EQ(headless_chars(0, 0, 3), "\xB2\xB2\xB2");
    EXPECT_EQ(headless_attrs(0, 0, 1), "07");
    EXPECT_EQ(headless_glyphs(2, 3, 13), "\u250c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500 ");
    EXPECT_EQ(headless_chars(14, 3, 10), " Palette: ");
    EXPECT_EQ(headless_chars(52, T, 11), "Sample Card");
    for (int row = 0; row < CARD_TEXT_LINES; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(headless_chars(L + 1, T + 1 + row, 31), edit_card_text[row]);
    }
    // Normal text in byte 1; the hot and cold spans in bytes 3 and 4.
    EXPECT_EQ(headless_attrs(L + 1, T + 1, 3), "17 17 17");
    EXPECT_EQ(headless_attrs(L + 1 + HOT_SPAN_COL - 1, T + 1 + HOT_SPAN_ROW, 3), "17 70 70");
    EXPECT_EQ(headless_attrs(L + 1 + HOT_SPAN_COL + 19, T + 1 + HOT_SPAN_ROW, 2), "70 17");
    EXPECT_EQ(headless_chars(L + 1 + COLD_SPAN_COL, T + 1 + COLD_SPAN_ROW, 9), "cold link");
    EXPECT_EQ(headless_attrs(L + 1 + COLD_SPAN_COL - 1, T + 1 + COLD_SPAN_ROW, 11),
              "17 1F 1F 1F 1F 1F 1F 1F 1F 1F 17");
}

TEST_F(EditScreen, PaletteCellsAndScrolledRows) {
    build(0x2701);
    // Client of the palette starts at (3, 4); background 0 is on client row 1.
    // Black on black is attribute 0, which keeps the window's own: so only blanks.
    EXPECT_EQ(headless_chars(3, 5, 4), "   \x04");
    EXPECT_EQ(headless_attrs(3, 5, 4), "0F 0F 01 01");
    EXPECT_EQ(headless_chars(33, 5, 3), " \x04 ");  // f = 15 shows all three
    EXPECT_EQ(headless_attrs(33, 5, 3), "0F 0F 0F");
    EXPECT_EQ(headless_chars(3, 6, 33), std::string(33, ' '));  // even rows stay blank
    edit_draw_palette(session, 8);
    EXPECT_EQ(headless_chars(3, 5, 2), " \x04");  // background 8 has no blank cell
    EXPECT_EQ(headless_attrs(3, 5, 2), "80 80");
    EXPECT_EQ(headless_attrs(3, 19, 2), "F0 F0");  // bottom row: background 15
    EXPECT_EQ(headless_attrs(33, 19, 3), "FF FF FF");
}

// The bars for each border and bar type: row B from L + 1, column R from T + 1.
struct BarCase {
    uint16_t style;
    const char *bottom;  // characters of row B, columns L + 1 to L + 8
    const char *right;   // characters of column R, rows T + 1 to T + 4
    uint8_t corner;      // character at (R, B)
};

TEST_F(EditScreen, BarsFollowBarTypeAndBorderType) {
    const BarCase cases[] = {
        {0x2701, "\x1B\xB0\xB0\xB0\xB0\xB0\xB0\xB2", "\x18\xB0\xB0\xB2", 0xD9},
        {0x0701, "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "\xB3\xB3\xB3\xB3", 0xD9},
        {0x2702, "\x1B\xB0\xB0\xB0\xB0\xB0\xB0\xB2", "\x18\xB0\xB0\xB2", 0xBC},
        {0x2703, "\x11      \x04", "\x1E  \x04", 0xF9},
        {0x0703, "        ", "    ", 0xF9},
    };
    for (const BarCase &c : cases) {
        SCOPED_TRACE(c.style);
        SetUp();
        build(c.style);
        EXPECT_EQ(headless_chars(L + 1, B, 8), c.bottom);
        EXPECT_EQ(headless_chars(R, T + 1, 1) + headless_chars(R, T + 2, 1) +
                      headless_chars(R, T + 3, 1) + headless_chars(R, T + 4, 1),
                  c.right);
        EXPECT_EQ(headless_char(R, B), c.corner);
        // The close and size glyphs stay on the top border whatever the bars.
        EXPECT_EQ(headless_char(L + 1, T), 0xFE);
        EXPECT_EQ(headless_char(R - 1, T), 0x12);
        EXPECT_EQ(headless_attrs(L + 1, T, 1), "1F");
        TearDown();
    }
}

TEST_F(EditScreen, BarColoursAndEndArrows) {
    build(0x2701);
    EXPECT_EQ(headless_attrs(L + 1, B, 3), "70 1F 1F");  // arrow, then track
    EXPECT_EQ(headless_char(R - 1, B), 0x1A);
    EXPECT_EQ(headless_char(R, B - 1), 0x19);
    EXPECT_EQ(headless_attrs(R - 1, B, 1), "70");
    edit_element_set(session, ELEM_BAR_COLOR, 0x4E);
    edit_element_set(session, ELEM_ARROW_COLOR, 0x2A);
    EXPECT_EQ(headless_attrs(L + 1, B, 3), "2A 4E 4E");
    EXPECT_EQ(headless_attrs(R, T + 1, 1), "2A");
    EXPECT_EQ(headless_attrs(R, T + 2, 1), "4E");
}

TEST_F(EditScreen, ElementsReadAndWriteTheCard) {
    build(0x2701);
    EXPECT_EQ(edit_element_get(session, ELEM_BORDER_TYPE), 1);
    EXPECT_EQ(edit_element_get(session, ELEM_BAR_TYPE), 1);
    EXPECT_EQ(edit_element_get(session, ELEM_SHADOW_TYPE), 0);
    EXPECT_EQ(edit_element_get(session, ELEM_BORDER_COLOR), 0x1F);
    EXPECT_EQ(edit_element_get(session, ELEM_TEXT_COLOR), 0x17);
    EXPECT_EQ(edit_element_get(session, ELEM_TITLE_COLOR), 0x1B);
    EXPECT_EQ(edit_element_get(session, ELEM_ARROW_COLOR), 0x70);
    EXPECT_EQ(edit_element_get(session, 10), 0);
    EXPECT_EQ(edit_element_get(session, -1), 0);

    edit_element_set(session, ELEM_BORDER_TYPE, 2);
    EXPECT_EQ(session.card->flags, 0x2702);
    EXPECT_EQ(headless_char(L, T), 0xC9);
    edit_element_set(session, ELEM_BAR_TYPE, 2);
    EXPECT_EQ(session.card->flags, 0x4702);
    edit_element_set(session, ELEM_BAR_TYPE, 0);
    EXPECT_EQ(session.card->flags, 0x0702);
    EXPECT_EQ(headless_char(L + 1, B), 0xCD);  // bars gone, the frame is back

    edit_element_set(session, ELEM_TITLE_COLOR, 0x4F);
    EXPECT_EQ(headless_attrs(52, T, 2), "4F 4F");
    edit_element_set(session, ELEM_TEXT_COLOR, 0x1E);
    EXPECT_EQ(headless_attrs(L + 1, T + 1, 1), "1E");
    EXPECT_EQ(headless_attrs(L + 1 + HOT_SPAN_COL, T + 1 + HOT_SPAN_ROW, 1), "70");
    edit_element_set(session, ELEM_HOT_COLOR, 0x3E);
    EXPECT_EQ(headless_attrs(L + 1 + HOT_SPAN_COL, T + 1 + HOT_SPAN_ROW, 1), "3E");
    EXPECT_EQ(headless_attrs(L + 1 + HOT_SPAN_COL + 19, T + 1 + HOT_SPAN_ROW, 2), "3E 1E");
    edit_element_set(session, ELEM_COLD_COLOR, 0x5B);
    EXPECT_EQ(headless_attrs(L + 1 + COLD_SPAN_COL + 8, T + 1 + COLD_SPAN_ROW, 2), "5B 1E");
    EXPECT_EQ(edit_element_get(session, ELEM_COLD_COLOR), 0x5B);
}

// Writes a pattern on the backdrop around the card, where its shadow falls.
void pattern_around_card() {
    for (int row = 11; row < 25; ++row)
        for (int col = 38; col < 80; ++col) {
            if (col >= L && col <= R && row >= T && row <= B) continue;
            vid_fill(video_cell(col, row), static_cast<uint8_t>('a' + (col + row) % 26),
                     static_cast<uint8_t>(0x10 + (col * 3 + row) % 0x60), 1);
        }
}

TEST_F(EditScreen, ShadowOnAndOffRestoresTheScreenUnderIt) {
    build(0x2701);
    pattern_around_card();
    const std::vector<uint8_t> before = headless_page();
    const std::string under_shadow = headless_chars(R + 1, T + 1, 2);

    edit_element_set(session, ELEM_SHADOW_TYPE, 1);
    EXPECT_EQ(edit_element_get(session, ELEM_SHADOW_TYPE), 1);
    EXPECT_EQ(session.card->flags & WIN_SHADOW, WIN_SHADOW);
    EXPECT_EQ(session.card->outer.width, 35);
    EXPECT_EQ(headless_attrs(R + 1, T + 1, 2), "08 08");
    EXPECT_EQ(headless_attrs(R + 1, B + 1, 2), "08 08");
    EXPECT_EQ(headless_attrs(L + 2, B + 1, 1), "08");
    EXPECT_NE(headless_attrs(L + 1, B + 1, 1), "08");
    EXPECT_EQ(headless_chars(R + 1, T + 1, 2), under_shadow);  // characters stay
    EXPECT_EQ(headless_chars(L + 1, T + 1, 31), edit_card_text[0]);

    edit_element_set(session, ELEM_SHADOW_TYPE, 0);
    EXPECT_EQ(headless_page(), before);
    // The card can be moved off again: its save area holds the pattern's neighbours.
    edit_element_set(session, ELEM_SHADOW_TYPE, 1);
    edit_element_set(session, ELEM_SHADOW_TYPE, 0);
    EXPECT_EQ(headless_page(), before);
    edit_close_screen(session);
    EXPECT_EQ(headless_chars(L, T, 3), "\xB2\xB2\xB2");  // closing shows the backdrop again
}

TEST_F(EditScreen, StatusLineFillsRow24AndKeepsTheCurrentWindow) {
    build(0x2701);
    edit_make_current(session.card);
    edit_status_line(session, "Use %s to %d", "keys", 42);
    EXPECT_EQ(headless_chars(0, 24, 80), "Use keys to 42" + std::string(66, ' '));
    EXPECT_EQ(headless_attrs(79, 24, 1), "70");
    EXPECT_EQ(win_current, session.card);
    edit_status_line(session, "%s", std::string(120, 'x').c_str());  // cut to the row
    EXPECT_EQ(headless_chars(0, 24, 80), std::string(80, 'x'));
    EXPECT_EQ(headless_char(79, 23), 0xB2);
}

TEST_F(EditScreen, PrintAtFormatsIntoTheCurrentWindow) {
    build(0x2701);
    edit_make_current(session.card);
    edit_print_at(2, 1, "Set key mask : %s", 0, 80, "ALT");
    EXPECT_EQ(headless_chars(L + 3, T + 2, 18), "Set key mask : ALT");
    EXPECT_EQ(headless_attrs(L + 3, T + 2, 1), "17");  // attr 0 keeps the attributes
    edit_print_at(0, 0, "%-*.*s|", 0x4E, 80, 5, 5, "ab");
    EXPECT_EQ(headless_chars(L + 1, T + 1, 6), "ab   |");
    EXPECT_EQ(headless_attrs(L + 1, T + 1, 1), "4E");
}

}  // namespace
