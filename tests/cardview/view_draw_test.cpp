// The viewer's page on the headless screen: the window drawn by the same code
// as viewcfg's sample card (compared cell for cell), the link colours moving
// with Tab, the menu under its separator, bars and thumbs by the bar type and
// the scroll position, and the colours by color_mode. Each window over the
// card is drawn in the tests of its module.
#include "cardview/view_draw.h"

#include <gtest/gtest.h>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"
#include "viewcfg/edit_screen.h"

namespace {

using fixture::ViewerOn;

// count characters down a column.
std::string column(int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += headless_chars(col, row + i, 1);
    return s;
}

// The sample card as a deck: its seven lines, a 31 x 7 window at (41, 13),
// no menu line, the hot and cold spans as its two links.
std::string sample_source() {
    std::string s = "#deck title Sample Card\n#menu\n#size 31 7\n#location 41 13\n#card sample\n";
    for (int row = 0; row < CARD_TEXT_LINES; ++row) {
        std::string line = edit_card_text[row];
        if (row == HOT_SPAN_ROW) line = line.substr(0, HOT_SPAN_COL) + "!sample!" + line.substr(HOT_SPAN_COL, HOT_SPAN_LEN) + "!" + line.substr(HOT_SPAN_COL + HOT_SPAN_LEN);
        if (row == COLD_SPAN_ROW) line = line.substr(0, COLD_SPAN_COL) + "!sample!" + line.substr(COLD_SPAN_COL, COLD_SPAN_LEN) + "!" + line.substr(COLD_SPAN_COL + COLD_SPAN_LEN);
        s += line + "\n";
    }
    return s + "#end\n";
}

class ViewDraw : public ::testing::Test, public ViewerOn {
protected:
    ConfigSession session;  // viewcfg's editing screen, drawn for the comparison

    void SetUp() override { headless_reset(); }
    void TearDown() override {
        view_close();
        edit_close_screen(session);
        win_release_all();
    }
    void draw() {
        win_init();
        view_draw(v);
    }
};

TEST_F(ViewDraw, TheWindowIsTheSampleCardCellForCell) {
    for (uint16_t style : {0x0701, 0x0702, 0x0703, 0x0F01}) {
        SCOPED_TRACE(style);
        settings.style = style;
        ASSERT_NO_FATAL_FAILURE(open(sample_source()));
        headless_reset();
        draw();
        const auto text = headless_text_rows(41, 13, 33, 9), attrs = headless_attr_rows(41, 13, 33, 9);
        view_close();
        win_release_all();
        headless_reset();
        win_init();
        session.record = default_record;
        session.record.style = style;
        headless_keys({KEY_SPACE});
        edit_build_screen(session);
        EXPECT_EQ(text, headless_text_rows(41, 13, 33, 9));
        EXPECT_EQ(attrs, headless_attr_rows(41, 13, 33, 9));
        edit_close_screen(session);
        win_release_all();
        deck_view_close(deck);
    }
}

const char SOURCE[] =
    "#deck title Deck Title\n"
    "#menu !$home!Home!  !$quit!Quit!\n"
    "#size 20 4\n"
    "#location 2 3\n"
    "#card one\n"
    "!two!A! !two!B!\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\n"
    "#end\n"
    "#card two\n"
    "short\n"
    "#end\n";

// The window: frame at (2, 3), 22 x 8: four text rows, the separator, the menu.
constexpr int L = 2, T = 3, R = 23, B = 10;

TEST_F(ViewDraw, TitleLinksMenuAndBars) {
    ASSERT_NO_FATAL_FAILURE(open(SOURCE));
    draw();
    EXPECT_EQ(headless_chars(L + 6, T, 10), "Deck Title");  // centred between the glyphs
    EXPECT_EQ(headless_char(L + 1, T), LOOK_CLOSE_GLYPH);
    EXPECT_EQ(headless_char(R - 1, T), LOOK_SIZE_GLYPH);
    EXPECT_EQ(headless_chars(L + 1, T + 1, 4), "A B ");
    EXPECT_EQ(headless_attrs(L + 1, T + 1, 4), "70 17 1F 17");  // A hot, B cold, text between
    EXPECT_EQ(headless_glyphs(L, T + 5, 2), "\u251c\u2500");   // the separator
    EXPECT_EQ(headless_chars(L + 1, T + 6, 10), "Home  Quit");
    EXPECT_EQ(headless_attrs(L + 1, T + 6, 5), "1F 1F 1F 1F 17");
    // Smart bars: the card is longer than the window, not wider: only the
    // vertical bar, beside the four text rows, its thumb at the top.
    EXPECT_EQ(column(R, T + 1, 4), std::string("\x18\xB2\xB0\x19"));
    EXPECT_EQ(headless_char(R, T + 6), 0xB3);
    EXPECT_EQ(headless_char(L + 1, B), 0xC4);
    viewer_key(v, KEY_TAB);
    view_draw(v);
    EXPECT_EQ(headless_attrs(L + 1, T + 1, 4), "1F 17 70 17");  // the hot colour moved to B
    viewer_key(v, KEY_END);
    view_draw(v);
    EXPECT_EQ(column(R, T + 1, 4), std::string("\x18\xB0\xB2\x19"));  // thumb at the end
    EXPECT_EQ(headless_chars(L + 1, T + 1, 3), "l7 ");
    // The key hints below the window.
    EXPECT_EQ(headless_chars(0, paint_bottom_row(), 8), " F1 keys");
    EXPECT_EQ(headless_attrs(0, paint_bottom_row(), 1), "70");
}

TEST_F(ViewDraw, BarsAlwaysAndNone) {
    settings.style = 0x4701;
    ASSERT_NO_FATAL_FAILURE(open(SOURCE));
    viewer_goto(v, 1);  // fits the window
    draw();
    EXPECT_EQ(headless_chars(L + 1, B, 4), std::string("\x1B\xB2\xB0\xB0"));
    EXPECT_EQ(column(R, T + 1, 4), std::string("\x18\xB2\xB0\x19"));
    v.settings.style = 0x0701;
    view_draw(v);
    EXPECT_EQ(headless_chars(R, T + 1, 1), "\xB3");
    EXPECT_EQ(headless_chars(L + 1, B, 1), "\xC4");
}

TEST_F(ViewDraw, ColoursByColorMode) {
    ASSERT_NO_FATAL_FAILURE(open(SOURCE));
    struct Case {
        int16_t mode;
        bool colour_screen;
        const char *border;
    };
    const Case cases[] = {{0, true, "1F"}, {1, true, "1F"}, {1, false, "0F"},
                          {2, true, "0F"}, {3, false, "1F"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        v.settings.color_mode = c.mode;
        v.colour_screen = c.colour_screen;
        draw();
        EXPECT_EQ(headless_attrs(L, T, 1), c.border);
        view_close();
        win_release_all();
    }
}

}  // namespace
