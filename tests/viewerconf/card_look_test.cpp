// The card window look shared by the viewer and the sample card: thumb cells,
// one bar at a time with a shorter vertical bar, and the menu separator for
// each border type (the sample card's own bars are in edit_screen_test).
#include "viewerconf/card_look.h"

#include <gtest/gtest.h>

#include "screen/headless.h"
#include "viewerconf/config_record.h"

namespace {

TEST(CardLook, ThumbKeepsTheEndCellsForTheEnds) {
    struct Case {
        int pos, max, track, cell;
    };
    const Case cases[] = {
        {0, 10, 5, 0},   {10, 10, 5, 4}, {1, 10, 5, 1},  {9, 10, 5, 3},  {5, 10, 5, 2},
        {1, 1000, 20, 1}, {999, 1000, 20, 18}, {3, 0, 5, 0}, {2, 5, 1, 0},  {-4, 5, 5, 0},
        {9, 5, 5, 4},    {2, 3, 2, 1},   {1, 4, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << "/" << c.max << " on " << c.track);
        EXPECT_EQ(look_thumb(c.pos, c.max, c.track), c.cell);
    }
}

// Where the bars of a 20 x 10 frame at (10, 5) lie, the vertical one beside
// 4 of its 8 client rows: arrows at both ends, the track around the thumb,
// nothing on the corner or past the shorter bar; the step each part asks for.
TEST(CardLook, ThePartOfABarAtACell) {
    LookBars bars;
    bars.vertical = bars.horizontal = true;
    bars.v_rows = 4;
    bars.v_thumb = 1;
    bars.h_thumb = 3;
    struct Case {
        int col, row;
        LookBarPart part;
        bool vertical;
        int step;  // with a page of 7
    };
    const Case cases[] = {
        {29, 6, LookBarPart::ARROW_BACK, true, -1}, {29, 9, LookBarPart::ARROW_ON, true, 1},
        {29, 7, LookBarPart::TRACK_BACK, true, -7}, {29, 8, LookBarPart::THUMB, true, 0},
        {29, 10, LookBarPart::NONE, false, 0},      {29, 5, LookBarPart::NONE, false, 0},
        {11, 14, LookBarPart::ARROW_BACK, false, -1}, {28, 14, LookBarPart::ARROW_ON, false, 1},
        {14, 14, LookBarPart::TRACK_BACK, false, -7}, {15, 14, LookBarPart::THUMB, false, 0},
        {16, 14, LookBarPart::TRACK_ON, false, 7},  {29, 14, LookBarPart::NONE, false, 0},
        {10, 14, LookBarPart::NONE, false, 0},      {20, 9, LookBarPart::NONE, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        const LookBarHit hit = look_bar_at(bars, 10, 5, 20, 10, c.col, c.row);
        EXPECT_EQ(hit.part, c.part);
        EXPECT_EQ(hit.vertical, c.vertical);
        EXPECT_EQ(look_bar_step(hit, 7), c.step);
        EXPECT_EQ(look_bar_arrow(hit), c.step == 1 || c.step == -1);
    }
    bars.vertical = false;  // a bar not shown is not hit
    EXPECT_EQ(look_bar_at(bars, 10, 5, 20, 10, 29, 6).part, LookBarPart::NONE);
}

class CardLookScreen : public ::testing::Test {
protected:
    Window *win = nullptr;
    void SetUp() override {
        headless_reset();
        win_init();
    }
    void TearDown() override { win_release_all(); }
    // A 20 x 10 window at (10, 5): rect L 10, T 5, R 29, B 14.
    void open(uint16_t style) {
        win = win_open(10, 5, 20, 10, "T", style, &default_record.colors);
    }
};

TEST_F(CardLookScreen, OneBarAndAShortVerticalBar) {
    open(0x0101);
    LookBars bars;
    bars.vertical = true;
    bars.v_rows = 5;  // beside client rows 0 to 4 only (a menu below them)
    bars.v_thumb = 2;
    look_draw_bars(win, bars);
    std::string column, attrs;
    for (int row = 5; row <= 14; ++row) {
        column += headless_chars(29, row, 1);
        attrs += headless_attrs(29, row, 1) + " ";
    }
    // Corner, up arrow, three track cells with the thumb third, down arrow at
    // client row 4, then the border again.
    EXPECT_EQ(column, "\xBF\x18\xB0\xB0\xB2\x19\xB3\xB3\xB3\xD9");
    EXPECT_EQ(attrs, "1F 70 1F 1F 1F 70 1F 1F 1F 1F ");
    EXPECT_EQ(headless_glyphs(10, 14, 20), "\u2514" + std::string() + [] {
        std::string s;
        for (int i = 0; i < 18; ++i) s += "\u2500";
        return s;
    }() + "\u2518");  // no horizontal bar
    EXPECT_EQ(headless_char(11, 5), LOOK_CLOSE_GLYPH);
    EXPECT_EQ(headless_char(28, 5), LOOK_SIZE_GLYPH);
}

TEST_F(CardLookScreen, SeparatorFollowsTheBorderType) {
    struct Case {
        uint16_t style;
        const char *left, *line, *right;
    };
    const Case cases[] = {
        {0x0101, "\u251c", "\u2500", "\u2524"},
        {0x0102, "\u2560", "\u2550", "\u2563"},
        {0x0103, " ", " ", " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        SetUp();
        open(c.style);
        look_draw_separator(win, 3);  // client row 3 is screen row 9
        EXPECT_EQ(headless_glyphs(10, 9, 1), c.left);
        EXPECT_EQ(headless_glyphs(11, 9, 1), c.line);
        EXPECT_EQ(headless_glyphs(28, 9, 1), c.line);
        EXPECT_EQ(headless_glyphs(29, 9, 1), c.right);
        EXPECT_EQ(headless_attrs(10, 9, 20), [] {
            std::string s = "1F";
            for (int i = 1; i < 20; ++i) s += " 1F";
            return s;
        }());
        TearDown();
    }
}

}  // namespace
