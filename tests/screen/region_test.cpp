// Regions and text output: rectangle fills, cursor conversion, every form of
// region_print (position codes, field width, repeats, attribute runs, clip)
// and box outlines in the four border sets.
#include "screen/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/video.h"

namespace {

// Draws on a headless 80 by 25 text screen through the region functions and reads characters,
// attributes and cursor back to compare them with expected cells. The screen is filled with dots
// first, and the cells read usually reach one past the drawn area, so a write outside it shows up.
// Printing, clearing and the region cursor calls work relative to the global region, while the
// helpers that read the screen use absolute cells. A narrowed region stays in force until it is
// set again or headless_reset restores the whole screen.
class RegionTest : public ::testing::Test {
protected:
    // The reset has to come before the fill: rect_fill gets the global region, which an earlier
    // test may have left narrowed, and dots would then cover only a part of the screen.
    void SetUp() override {
        headless_reset();
        video_init(nullptr, 0);
        // A screen of dots in light grey shows every cell a call touches.
        rect_fill(&region, '.', 0x07);
    }
    // Takes absolute screen cells and a size, so 40, 10, 4, 2 covers columns 40 to 43 and rows 10
    // to 11.
    static void set_region(int x, int y, int w, int h) {
        TextRect r;
        rect_set(&r, x, y, w, h);
        region_set(&r);
    }
    // Absolute column first, then row, as a pair so that one check compares both.
    static std::pair<int, int> cursor() {
        int col = 0, row = 0;
        video_get_cursor(&col, &row);
        return {col, row};
    }
};

TEST_F(RegionTest, RectSetKeepsEdgesAndSizeInEightBits) {
    TextRect r;
    // The right and bottom edges are inclusive: 10 + 20 - 1 = 29 and 5 + 6 - 1 = 10.
    rect_set(&r, 10, 5, 20, 6);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 29);
    EXPECT_EQ(r.bottom, 10);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 6);
    // 102h keeps only 02h, and 2 + 0 - 1 puts the right edge at 1, left of the left edge.
    rect_set(&r, 0x102, 0, 0, 1);  // low bytes only; a width of 0 wraps the right edge
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 1);
    TextRect copy;
    rect_copy(&copy, &r);
    EXPECT_EQ(copy.left, r.left);
    EXPECT_EQ(copy.right, r.right);
    EXPECT_EQ(copy.height, r.height);
}

TEST_F(RegionTest, RegionStartsAsTheWholeScreen) {
    // No video_init follows this reset, so the full-screen region must come from the reset alone.
    headless_reset();
    EXPECT_EQ(region.left, 0);
    EXPECT_EQ(region.top, 0);
    EXPECT_EQ(region.right, 79);
    EXPECT_EQ(region.bottom, 24);
    EXPECT_EQ(region.width, 80);
    EXPECT_EQ(region.height, 25);
}

TEST_F(RegionTest, RectFillAndRegionClear) {
    TextRect r;
    rect_set(&r, 2, 1, 3, 2);
    rect_fill(&r, '#', 0x1E);
    // The rectangle covers columns 2 to 4 and rows 1 to 2; the block read starts at column 1, row
    // 0 and so has a border of dots on all four sides.
    EXPECT_EQ(headless_text_rows(1, 0, 5, 4),
              (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(headless_attrs(1, 1, 5), "07 1E 1E 1E 07");

    set_region(40, 10, 4, 2);
    // Parks the cursor away from the region, so that finding it at 40, 10 afterwards proves that
    // region_clear moved it to the top left cell.
    video_set_cursor(0, 0);
    region_clear(0xB2, 0x07);
    EXPECT_EQ(headless_text_rows(39, 9, 6, 4),
              (std::vector<std::string>{"......", ".▓▓▓▓.", ".▓▓▓▓.", "......"}));
    EXPECT_EQ(cursor(), std::make_pair(40, 10));
}

TEST_F(RegionTest, CursorConversions) {
    set_region(10, 5, 10, 5);
    video_set_cursor(13, 7);
    // The start value of -1 is no possible answer, so an output left unwritten would be noticed.
    int x = -1, y = -1;
    region_get_cursor(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 2);
    // Outside the region on one axis: that axis reads 0.
    video_set_cursor(25, 8);
    // The region spans columns 10 to 19, so column 25 is outside and reads 0, while row 8 still
    // gives 8 - 5 = 3.
    region_get_cursor(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
    video_set_cursor(12, 2);
    region_get_cursor(&x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 0);

    // Setting differs from reading: a position outside goes to the nearest edge, here the right
    // edge 19 and the top row 5, not to 0 on both axes.
    region_set_cursor(200, -5);
    EXPECT_EQ(cursor(), std::make_pair(19, 5));
    region_set_cursor(-1, 99);
    EXPECT_EQ(cursor(), std::make_pair(10, 9));
    region_set_cursor(4, 1);
    EXPECT_EQ(cursor(), std::make_pair(14, 6));
}

// One call of region_print with the state before it and the cells and cursor expected after it.
struct PrintCase {
    const char *name;
    int rx, ry, rw, rh;  // region
    int cx, cy;          // absolute cursor before the call
    // Relative to the region, or one of the codes CENTERED and AT_CURSOR. The centred columns
    // expected below fit (width - length - 1) / 2 rounded down: both 10 and 11 characters in 80
    // columns start at 34.
    int x, y;
    const char *text;
    // 0 keeps the attributes already on the screen, except with an empty text, where 0 itself is
    // written.
    uint8_t attr;
    // A positive width limits the text, so 3 cuts "Sample Card" to "Sam"; a negative one repeats a
    // single character, so -20 writes 20 dashes. With an empty text it counts the cells to
    // recolour. A centred column ignores it: "Text" is written in full with width 0.
    int width, move;
    int check_col, check_row, check_count;  // the cells to compare (absolute)
    const char *glyphs;
    // A null pointer skips the attribute check.
    const char *attrs;
    // Compared only when move is set. The cursor can end outside the region: column 12 in a region
    // starting at 10 writes nothing but leaves it at 22.
    int end_col, end_row;  // absolute cursor after the call
};

// Before each case every cell is '.' in 07h, and the cells 5..14 of row 2
// hold "ABCDEFGHIJ" in 1Eh for the cases that keep characters or attributes.
const PrintCase print_cases[] = {
    {"centred in the whole screen", 0, 0, 80, 25, 0, 0, CENTERED, 0, "Sample Card", 0x1F, 80, 0,
     33, 0, 13, ".Sample Card.", "07 1F 1F 1F 1F 1F 1F 1F 1F 1F 1F 1F 07", 0, 0},
    {"ten characters centred start at 34", 0, 0, 80, 25, 0, 0, CENTERED, 0, "0123456789", 0x1F, 80, 0,
     33, 0, 12, ".0123456789.", "07 1F 1F 1F 1F 1F 1F 1F 1F 1F 1F 07", 0, 0},
    {"centred in 22 columns at column 8", 30, 4, 22, 3, 0, 0, CENTERED, CENTERED, "Text", 0x70, 0, 0,
     37, 5, 6, ".Text.", "07 70 70 70 70 07", 0, 0},
    {"centred text wider than the region", 30, 4, 6, 3, 0, 0, CENTERED, 0, "Too long text", 0x70, 80, 0,
     29, 4, 8, ".Too lo.", "07 70 70 70 70 70 70 07", 0, 0},
    {"width cuts the text, cursor after it", 0, 0, 80, 25, 0, 0, 0, 0, "Sample Card", 0x07, 3, 1,
     0, 0, 4, "Sam.", "07 07 07 07", 3, 0},
    {"negative width repeats one character", 0, 0, 80, 25, 0, 0, 0, 0, "-", 0x07, -20, 0,
     0, 0, 21, "--------------------.", nullptr, 0, 0},
    {"positive width writes one character once", 0, 0, 80, 25, 0, 0, 0, 0, "-", 0x07, 20, 0,
     0, 0, 3, "-..", nullptr, 0, 0},
    {"repeat with attr 0 keeps attributes", 0, 0, 80, 25, 0, 0, 4, 2, "*", 0, -4, 0,
     3, 2, 7, ".****DE", "07 07 1E 1E 1E 1E 1E", 0, 0},
    {"empty text sets only attributes", 0, 0, 80, 25, 0, 0, 5, 2, "", 0x70, 10, 0,
     4, 2, 12, ".ABCDEFGHIJ.", "07 70 70 70 70 70 70 70 70 70 70 07", 0, 0},
    {"empty text with attr 0 writes attribute 0", 0, 0, 80, 25, 0, 0, 5, 2, "", 0, -3, 0,
     5, 2, 4, "ABCD", "00 00 00 1E", 0, 0},
    {"attr 0 keeps the attributes under the text", 0, 0, 80, 25, 0, 0, 3, 2, "xyzw", 0, 80, 0,
     2, 2, 6, ".xyzwC", "07 07 07 1E 1E 1E", 0, 0},
    {"text past the right edge is cut there", 10, 10, 8, 3, 0, 0, 5, 1, "abcdefgh", 0x4F, 80, 1,
     14, 11, 5, ".abc.", "07 4F 4F 4F 07", 18, 11},
    {"width 0 writes nothing", 0, 0, 80, 25, 0, 0, 0, 0, "abc", 0x70, 0, 1,
     0, 0, 2, "..", "07 07", 0, 0},
    {"cursor codes use the region cursor", 10, 10, 20, 5, 15, 12, AT_CURSOR, AT_CURSOR, "hi", 0x70, 80, 1,
     14, 12, 4, ".hi.", "07 70 70 07", 17, 12},
    {"a column past the right edge writes nothing", 10, 10, 8, 3, 0, 0, 12, 0, "abc", 0x4F, 80, 1,
     17, 10, 8, "........", "07 07 07 07 07 07 07 07", 22, 10},
    {"one character centred with a repeat width writes one cell", 0, 0, 80, 25, 0, 0, CENTERED, 0, "-",
     0x70, -20, 0, 38, 0, 3, ".-.", "07 70 07", 0, 0},
    {"centred row of an even height rounds down", 0, 3, 80, 4, 0, 0, 0, CENTERED, "r", 0x70, 80, 0,
     0, 4, 1, "r", "70", 0, 0},
};

TEST_F(RegionTest, PrintCases) {
    for (const PrintCase &c : print_cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a full reset, because the region of the case before would
        // otherwise limit the fill.
        headless_reset();
        video_init(nullptr, 0);
        rect_fill(&region, '.', 0x07);
        vid_write_attr(video_cell(5, 2), "ABCDEFGHIJ", 0x1E, 10);
        // Set only after the dots and the sample letters are in place, as those belong to the
        // whole screen.
        set_region(c.rx, c.ry, c.rw, c.rh);
        video_set_cursor(c.cx, c.cy);
        region_print(c.x, c.y, c.text, c.attr, c.width, c.move);
        EXPECT_EQ(headless_glyphs(c.check_col, c.check_row, c.check_count), c.glyphs);
        if (c.attrs != nullptr) {
            EXPECT_EQ(headless_attrs(c.check_col, c.check_row, c.check_count), c.attrs);
        }
        if (c.move) {
            EXPECT_EQ(cursor(), std::make_pair(c.end_col, c.end_row));
        } else {
            EXPECT_EQ(cursor(), std::make_pair(c.cx, c.cy)) << "the cursor stays";
        }
    }
}

TEST_F(RegionTest, FailureLineAtTheCursorRow) {
    video_set_cursor(17, 6);
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    // The row is absolute, which works as a region row because the region is the whole screen.
    // Column 0 replaces the cursor's 17, and the 25 characters end at column 24 with the cursor
    // after them.
    region_print(0, row, "Compilation not completed", 0x87, 80, 1);
    EXPECT_EQ(headless_chars(0, 6, 26), "Compilation not completed.");
    EXPECT_EQ(headless_attr(24, 6), 0x87);
    EXPECT_EQ(headless_attr(25, 6), 0x07);
    EXPECT_EQ(cursor(), std::make_pair(25, 6));
}

TEST_F(RegionTest, BoxInEachBorderSet) {
    struct Case {
        int type;
        std::vector<std::string> rows;
    };
    // The ASCII set still has line-drawing corners, and the solid set draws blanks that only the
    // attribute makes visible.
    const Case cases[] = {
        {BORDER_SINGLE, {"┌──┐", "│..│", "└──┘"}},
        {BORDER_DOUBLE, {"╔══╗", "║..║", "╚══╝"}},
        {BORDER_SOLID, {"    ", " .. ", "    "}},
        {BORDER_ASCII, {"┌--┐", "|..|", "└--┘"}},
        {7, {"┌──┐", "│..│", "└──┘"}},  // beyond the sets: single line
        {15, {"┌──┐", "│..│", "└──┘"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Wipes the box of the case before, whose cells would otherwise pass for the new one.
        rect_fill(&region, '.', 0x07);
        draw_box(3, 2, 4, 3, c.type, 0x1E);
        EXPECT_EQ(headless_text_rows(3, 2, 4, 3), c.rows);
        EXPECT_EQ(headless_attrs(3, 2, 4), "1E 1E 1E 1E");
        EXPECT_EQ(headless_attrs(3, 3, 4), "1E 07 07 1E") << "the inside is not touched";
        // The box covers columns 3 to 6 and rows 2 to 4, so these three checks look just left of
        // it, just right of it and just below it.
        EXPECT_EQ(headless_attrs(2, 2, 1), "07");
        EXPECT_EQ(headless_attrs(7, 4, 1), "07");
        EXPECT_EQ(headless_attrs(3, 5, 4), "07 07 07 07");
    }
}

TEST_F(RegionTest, BoxOfTypeZeroOrLessDrawsNothing) {
    std::vector<uint8_t> before = headless_page();
    draw_box(3, 2, 4, 3, BORDER_NONE, 0x1E);
    draw_box(3, 2, 4, 3, -1, 0x1E);
    // Compares the whole page, so a changed attribute counts as much as a changed character.
    EXPECT_EQ(headless_page(), before);
}

TEST_F(RegionTest, BoxOverTheWholeScreenEndsWithItsCorners) {
    draw_box(0, 0, 80, 25, BORDER_DOUBLE, 0x17);
    EXPECT_EQ(headless_glyphs(0, 0, 3), "╔══");
    EXPECT_EQ(headless_glyphs(77, 0, 3), "══╗");
    EXPECT_EQ(headless_glyphs(0, 24, 2), "╚═");
    EXPECT_EQ(headless_glyphs(78, 24, 2), "═╝");
    EXPECT_EQ(headless_glyphs(0, 12, 2), "║.");
    EXPECT_EQ(headless_glyphs(78, 23, 2), ".║");
    // Column 79 of row 24 is the last cell of the page, so an outline one cell too long would run
    // past its end.
    EXPECT_EQ(headless_attr(79, 24), 0x17);
    // Flat box of two rows: no vertical line cells.
    rect_fill(&region, '.', 0x07);
    // With a height of 2 the top and bottom lines meet and 2 - 2 = 0 rows are left for the sides.
    draw_box(10, 10, 5, 2, BORDER_SINGLE, 0x70);
    EXPECT_EQ(headless_text_rows(10, 9, 5, 4),
              (std::vector<std::string>{".....", "┌───┐", "└───┘", "....."}));
}

}  // namespace
