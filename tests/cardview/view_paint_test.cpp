// The drawing the windows share: text cut into lines and wrapped at blanks,
// a centred window of lines (cut at the page), a line cut at the window's
// edge from a column, and the last row padded in the hint colour.
#include "cardview/view_paint.h"

#include <gtest/gtest.h>

#include "screen/headless.h"
#include "screen/region.h"
#include "screen/window.h"
#include "viewerconf/config_record.h"

namespace {

TEST(ViewPaint, SplitAtLineFeedsAndWrapAtBlanks) {
    struct Case {
        std::string text;
        size_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", 10, {""}},
        {"a\nb", 10, {"a", "b"}},
        {"a\n", 10, {"a", ""}},
        {"abcde", 5, {"abcde"}},
        {"aaaa bbbb cccc", 10, {"aaaa bbbb", "cccc"}},
        {"aaaa bbbbbbbbbbbb", 10, {"aaaa", "bbbbbbbbbb", "bb"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {" abcdef", 3, {" ab", "cde", "f"}},  // a blank only at the start is no place to wrap
    };
    for (const Case &c : cases) EXPECT_EQ(paint_split(c.text, c.width), c.lines) << c.text;
}

struct ViewPaintPage : ::testing::Test {
    ColorSet colors = default_record.colors;
    ViewLook look{&colors, static_cast<uint16_t>(BORDER_SINGLE | WIN_SAVE)};
    void SetUp() override {
        headless_reset();
        win_init();
    }
    void TearDown() override {
        paint_close();
        win_release_all();
    }
};

TEST_F(ViewPaintPage, ABoxOfLinesCentredAndCutAtThePage) {
    paint_box(look, " T ", {"one", "two"});
    // 9 x 4 (the title and its glyphs are wider than the lines), centred on
    // the page, the lines a blank in from the frame.
    EXPECT_EQ(headless_char(35, 10), 0xDA);
    EXPECT_EQ(headless_chars(36, 11, 4), " one");
    EXPECT_EQ(headless_chars(36, 12, 4), " two");
    EXPECT_EQ(headless_char(43, 12), 0xB3);
    paint_box(look, " T ", {std::string(100, 'x')});  // the one before it closes
    EXPECT_EQ(headless_chars(0, 10, 80), std::string(80, ' '));  // what the first covered is back
    EXPECT_EQ(headless_chars(1, 12, 78), " " + std::string(77, 'x'));  // the page's width, cut at the frame
    EXPECT_EQ(headless_char(79, 12), 0xB3);
}

TEST_F(ViewPaintPage, ALineFromAColumnAndTheLastRow) {
    TextRect page;
    rect_set(&page, 0, 0, 80, 25);
    region_set(&page);
    paint_line("0123456789", 2, 3, 4, 0x17);
    EXPECT_EQ(headless_chars(0, 2, 6), "3456  ");
    paint_line("short", 3, 9, 4, 0x17);  // nothing from beyond its end
    EXPECT_EQ(headless_chars(0, 3, 4), "    ");
    paint_last_row(" hints");
    EXPECT_EQ(headless_chars(0, paint_bottom_row(), 7), " hints ");
    EXPECT_EQ(headless_attrs(79, paint_bottom_row(), 1), "70");
}

}  // namespace
