// Windows: placement and size limits, rectangles, shadows cut at the screen
// edges, save areas, closing and raising with the screen repaired from the
// save areas, frames and titles, and running out of memory in win_open.
#include "screen/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/video.h"

namespace {

// The usual style of these tests: a save area, a shadow and a single border. The shadow takes two
// columns on the right and one row below.
constexpr uint16_t FRAMED = WIN_SAVE | WIN_SHADOW | BORDER_SINGLE;

// Every test begins with a patterned page and only the base window. The pattern makes misplaced or
// unrestored cells visible, and the copy kept in pattern is what the screen must equal once all
// windows with save areas are closed.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        headless_fill_pattern();
        win_init();
        pattern = headless_page();
    }
    // The default allocator comes back first, so that one installed by a test, even a failing one,
    // does not reach the next test; then the windows still open are released.
    void TearDown() override {
        win_set_allocator(nullptr);
        win_release_all();
    }
    std::vector<uint8_t> pattern;
};

// Opens a window and writes its name inside, so that each window's image is
// its own.
Window *open_named(int x, int y, int w, int h, const char *name, uint16_t flags = FRAMED) {
    Window *win = win_open(x, y, w, h, name, flags, &colors_normal);
    // win_open has made the new window's client area the current region, so 0,0 is the first cell
    // inside its border.
    region_print(0, 0, name, 0, 80, 1);
    return win;
}

// Returns column and row on the page, not within the region; the tests therefore add the client
// area's left and top to the position they set.
std::pair<int, int> cursor() {
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    return {col, row};
}

TEST_F(WindowTest, InitSetsUpTheBaseWindow) {
    headless_reset();
    // Puts a cell with attribute 0x1A under the cursor before win_init, which takes that attribute
    // over as the second colour of the base window. The other six colours equal those of the mono
    // normal set.
    vid_fill(video_cell(7, 3), 'x', 0x1A, 1);
    video_set_cursor(7, 3);
    EXPECT_EQ(win_init(), 3);
    ASSERT_NE(win_root, nullptr);
    EXPECT_EQ(win_root, win_bottom);
    EXPECT_EQ(win_root, win_top);
    EXPECT_EQ(win_root, win_current);
    EXPECT_STREQ(win_root->title, "base");
    EXPECT_EQ(win_root->colors, (ColorSet{0x07, 0x1A, 0x0F, 0x70, 0x07, 0x07, 0x70}));
    EXPECT_EQ(win_root->cur_col, 7);
    EXPECT_EQ(win_root->cur_row, 3);
    EXPECT_EQ(win_root->client.width, 80);
    EXPECT_EQ(win_root->outer.height, 25);
    EXPECT_EQ(win_root->save, nullptr);
    EXPECT_EQ(colors_normal, (ColorSet{0x17, 0x1E, 0x3E, 0x5E, 0x1B, 0x17, 0x70}));
    EXPECT_EQ(region.width, 80);
}

// A page of another size: the base window, the limits and the centring
// follow it, and its rows lie page_cols() cells apart; the next test's reset
// brings back 80 x 25.
TEST_F(WindowTest, ALargerPage) {
    platform_set_page_size(132, 43);
    // 132 cells of two bytes make 264 bytes a row. 43 such rows take 11352 bytes, which page_bytes
    // rounds up to the next multiple of 4096, 12288.
    EXPECT_EQ(page_row_bytes(), 264);
    EXPECT_EQ(page_bytes(), 12288);
    // The base window was made for 80 x 25, so win_init has to run again after the page size
    // changes.
    win_init();
    EXPECT_EQ(win_root->rect.width, 132);
    EXPECT_EQ(win_root->rect.height, 43);
    Window *wide = win_open(CENTERED, CENTERED, 120, 40, "wide", FRAMED, &colors_normal);
    ASSERT_NE(wide, nullptr);
    // Centring halves the free space and drops the fraction: (132 - 120) / 2 = 6 and (43 - 40) / 2
    // = 1.
    EXPECT_EQ(wide->rect.left, 6);
    EXPECT_EQ(wide->rect.top, 1);
    EXPECT_EQ(wide->rect.width, 120);
    Window *big = win_open(0, 0, 200, 60, "big", WIN_SAVE | BORDER_SINGLE, &colors_normal);
    EXPECT_EQ(big->rect.width, 132);
    EXPECT_EQ(big->rect.height, 43);
    EXPECT_EQ(headless_glyphs(131, 42, 1), "\u2518") << "the corner on the page's last cell";
    EXPECT_EQ(headless_page().size(), 132u * 43 * 2);
    win_remove(big, 0);
    // The wide window spans columns 6 to 125 from row 1, so its upper right corner is the cell
    // checked here.
    EXPECT_EQ(headless_glyphs(125, 1, 1), "\u2510") << "the wide window back from the save area";
    // Sizes outside the limits are kept within them.
    platform_set_page_size(20, 1000);
    // 20 columns are raised to SCREEN_COLS and 1000 rows are cut to PAGE_ROWS_MAX.
    EXPECT_EQ(page_cols(), SCREEN_COLS);
    EXPECT_EQ(page_rows(), PAGE_ROWS_MAX);
}

// In mode 7 win_init replaces the colour sets themselves, so callers go on using colors_normal and
// colors_alert and get monochrome attributes.
TEST_F(WindowTest, InitInModeSevenCopiesTheMonoSets) {
    headless_reset(7, 0);
    EXPECT_EQ(win_init(), 7);
    EXPECT_EQ(colors_normal, (ColorSet{0x07, 0x0F, 0x0F, 0x70, 0x07, 0x07, 0x70}));
    EXPECT_EQ(colors_alert, (ColorSet{0x70, 0x70, 0x70, 0x0F, 0x70, 0x70, 0x07}));
    EXPECT_EQ(video_base, platform_segment(SEGMENT_MONO));
}

TEST_F(WindowTest, OpenPlacesAndSizesTheWindow) {
    struct Case {
        int x, y, w, h;
        uint16_t flags;
        int left, top, width, height;
    };
    video_set_cursor(12, 4);
    // Size is limited first, then the window is pushed back onto the page. At 70,20 a 20 x 10
    // window moves to 80 - 20 = 60 and 25 - 10 = 15. Width 200 becomes 80, which forces the left
    // edge to 0. The smallest size is 1 x 1 without a border and 3 x 3 with one. The shadow does
    // not count: a window of width 17 may end on the last column, at left 63.
    const Case cases[] = {
        {CENTERED, CENTERED, 50, 9, FRAMED, 15, 8, 50, 9},
        {70, 20, 20, 10, FRAMED, 60, 15, 20, 10},
        {5, 5, 1, 1, FRAMED, 5, 5, 3, 3},
        {5, 5, 200, 0, WIN_SAVE, 0, 5, 80, 1},
        {-7, -1, 10, 40, WIN_SAVE, 0, 0, 10, 25},
        {AT_CURSOR, AT_CURSOR, 4, 4, WIN_SAVE, 12, 4, 4, 4},
        {AT_CURSOR, 30, 70, 0, WIN_SAVE | BORDER_DOUBLE, 10, 22, 70, 3},
        {66, 1, 17, 5, FRAMED, 63, 1, 17, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        Window *win = win_open(c.x, c.y, c.w, c.h, "", c.flags, &colors_normal);
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->rect.left, c.left);
        EXPECT_EQ(win->rect.top, c.top);
        EXPECT_EQ(win->rect.width, c.width);
        EXPECT_EQ(win->rect.height, c.height);
        win_remove(win, 0);
        // Opening and closing windows may move the cursor, and the AT_CURSOR cases expect it at
        // 12,4.
        video_set_cursor(12, 4);
    }
    EXPECT_EQ(headless_page(), pattern);
}

TEST_F(WindowTest, RectanglesShadowAndSaveArea) {
    std::vector<size_t> sizes;
    // The allocator hook takes a plain function, so the lambda cannot capture; it reaches the
    // local vector through this static pointer.
    static std::vector<size_t> *seen;
    seen = &sizes;
    win_set_allocator([](size_t n) -> void * {
        seen->push_back(n);
        return std::malloc(n);
    });
    Window *win = win_open(10, 5, 20, 6, "T", FRAMED, &colors_normal);
    win_set_allocator(nullptr);
    ASSERT_NE(win, nullptr);
    // The outer rectangle is the window plus its shadow, 20 + 2 by 6 + 1, while the client area is
    // the window less one border cell on each side.
    EXPECT_EQ(win->outer.width, 22);
    EXPECT_EQ(win->outer.height, 7);
    EXPECT_EQ(win->client.left, 11);
    EXPECT_EQ(win->client.top, 6);
    EXPECT_EQ(win->client.width, 18);
    EXPECT_EQ(win->client.height, 4);
    EXPECT_EQ(win->shown, 1);
    // The save area is sized for the full outer rectangle, 22 * 7 = 154 cells of two bytes. Only
    // 120 + 10 + 20 = 150 of them are covered by window and shadow.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 154 * 2), sizes.end()) << "save area of 154 cells";

    // Shadow cells: dark grey over the characters that were there.
    for (int row = 0; row < 25; row++) {
        for (int col = 0; col < 80; col++) {
            // The window covers columns 10 to 29 and rows 5 to 10. The right shadow starts one row
            // lower than the window, and the bottom shadow starts two columns further right, which
            // leaves the cells beside the top row and under the first two columns untouched.
            bool right = (col == 30 || col == 31) && row >= 6 && row <= 10;
            bool bottom = row == 11 && col >= 12 && col <= 31;
            bool inside = col >= 10 && col <= 29 && row >= 5 && row <= 10;
            if (inside) continue;
            const uint8_t *was = pattern.data() + 160 * row + 2 * col;
            EXPECT_EQ(headless_char(col, row), was[0]) << col << "," << row;
            EXPECT_EQ(headless_attr(col, row), (right || bottom) ? SHADOW_ATTR : was[1])
                << col << "," << row;
        }
    }
    // Save area: the window area row by row, then the right-hand shadow column
    // by column, then the bottom run.
    const uint8_t *save = win->save;
    EXPECT_EQ(save[0], pattern[160 * 5 + 20]);
    EXPECT_EQ(save[2 * 20], pattern[160 * 6 + 20]);
    // The window itself takes the first 20 * 6 = 120 cells; the shadow cells follow directly.
    const uint8_t *shadow = save + 2 * 120;
    EXPECT_EQ(shadow[0], pattern[160 * 6 + 60]);
    EXPECT_EQ(shadow[1], pattern[160 * 6 + 61]);
    EXPECT_EQ(shadow[2 * 5], pattern[160 * 6 + 62]) << "second column after five rows";
    EXPECT_EQ(shadow[2 * 10], pattern[160 * 11 + 24]) << "bottom run after both columns";
    // Cell 29 is the last one saved: 10 cells for the right columns, then the twentieth cell of
    // the bottom run, at column 12 + 19 = 31.
    EXPECT_EQ(shadow[2 * 29 + 1], pattern[160 * 11 + 63]);

    win_remove(win, 0);
    EXPECT_EQ(headless_page(), pattern) << "closing restores every covered cell";
}

TEST_F(WindowTest, ShadowIsCutAtTheScreenEdges) {
    struct Case {
        int x, y, w, h;
        int right_cols;
        bool bottom;
    };
    // right_cols is how many of the two shadow columns still fit on the page, and bottom tells
    // whether there is a row left under the window.
    const Case cases[] = {
        {59, 5, 20, 6, 1, true},   // right edge at column 78
        {60, 5, 20, 6, 0, true},   // right edge at column 79
        {10, 19, 20, 6, 2, false}, // bottom on row 24
        {60, 19, 20, 6, 0, false}, // bottom right corner
        {0, 0, 80, 25, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Window *win = win_open(c.x, c.y, c.w, c.h, "edge", FRAMED, &colors_normal);
        int right = c.x + c.w - 1, bottom = c.y + c.h - 1;
        // Counts the shadow over the whole page, which works because neither the pattern nor these
        // windows use SHADOW_ATTR themselves.
        int dark = 0;
        for (int row = 0; row < 25; row++)
            for (int col = 0; col < 80; col++)
                if (headless_attr(col, row) == SHADOW_ATTR) dark++;
        // The right columns are h - 1 high, and the bottom run is w long less what passes column
        // 79. For the window at 59,5 that is 1 * 5 for the right and 20 - 1 = 19 below, 24 cells
        // in all.
        EXPECT_EQ(dark, c.right_cols * (c.h - 1) + (c.bottom ? c.w - (right + 2 > 79 ? right + 2 - 79 : 0) : 0));
        for (int k = 1; k <= c.right_cols; k++)
            EXPECT_EQ(headless_attr(right + k, bottom), SHADOW_ATTR);
        if (c.bottom) {
            EXPECT_EQ(headless_attr(c.x + 2, bottom + 1), SHADOW_ATTR);
        }
        win_remove(win, 0);
        EXPECT_EQ(headless_page(), pattern);
    }
}

TEST_F(WindowTest, ClosingTheTopHandsBackRegionAndCursor) {
    Window *a = open_named(5, 3, 30, 10, "first");
    // Moves the cursor inside the first window; opening the second must store this position with
    // the first so that it can be handed back.
    region_set_cursor(4, 2);
    Window *b = open_named(20, 8, 30, 10, "second");
    EXPECT_EQ(win_top, b);
    EXPECT_EQ(win_current, b);
    EXPECT_EQ(region.left, 21);
    EXPECT_EQ(b->below, a);
    EXPECT_EQ(a->above, b);
    win_remove(b, 0);
    EXPECT_EQ(win_top, a);
    EXPECT_EQ(win_current, a);
    EXPECT_EQ(a->above, nullptr);
    EXPECT_EQ(region.left, 6);
    EXPECT_EQ(region.width, 28);
    // The first window's client area starts at 6,4, so the region position 4,2 is column 10, row 6
    // of the page.
    EXPECT_EQ(cursor(), std::make_pair(6 + 4, 4 + 2));
    win_remove(a, 0);
    EXPECT_EQ(win_top, win_root);
    EXPECT_EQ(region.width, 80);
    EXPECT_EQ(headless_page(), pattern);
}

// Closing a window under two later windows. Each layout is compared with the
// screen built by opening only the two later windows.
TEST_F(WindowTest, ClosingUnderTwoLaterWindows) {
    struct Layout {
        const char *name;
        int bx, by, cx, cy;
    };
    // A with its shadow reaches column 31 and row 12. B overlaps it in both layouts. C is clear of
    // both in the first; in the second it starts at column 40, within B's outer columns 20 to 43,
    // but beyond A.
    const Layout layouts[] = {
        {"third window apart", 20, 8, 55, 2},
        {"third window over the second and its shadow only", 20, 8, 40, 12},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.name);
        headless_fill_pattern();
        win_init();
        open_named(l.bx, l.by, 22, 8, "B");
        open_named(l.cx, l.cy, 20, 6, "C");
        // This is the reference: what the screen must look like once A is gone from under the
        // other two.
        std::vector<uint8_t> without_a = headless_page();

        headless_fill_pattern();
        win_init();
        Window *a = open_named(5, 3, 25, 9, "A");
        Window *b = open_named(l.bx, l.by, 22, 8, "B");
        Window *c = open_named(l.cx, l.cy, 20, 6, "C");
        // B's save area holds part of A's image at this point. Closing A has to change the screen
        // and also that saved part, or A would reappear when B closes.
        win_remove(a, 0);
        EXPECT_EQ(headless_page(), without_a);
        EXPECT_EQ(win_top, c);
        EXPECT_EQ(win_bottom, win_root);
        EXPECT_EQ(b->below, win_root);
        EXPECT_EQ(b->shown, 1);
        EXPECT_EQ(c->shown, 1);
        win_remove(b, 0);
        win_remove(c, 0);
        EXPECT_EQ(headless_page(), pattern) << "the background, not the closed window's image";
    }
}

TEST_F(WindowTest, RaisingRepairsTheScreenFromSaveAreas) {
    open_named(20, 8, 22, 8, "B");
    open_named(5, 3, 25, 9, "A");
    // The reference has A opened last; raising A over B later must give the same cells.
    std::vector<uint8_t> a_on_top = headless_page();

    win_init();
    headless_fill_pattern();
    Window *a = open_named(5, 3, 25, 9, "A");
    region_set_cursor(3, 1);
    Window *b = open_named(20, 8, 22, 8, "B");
    // A second argument of 1 raises the window to the top of the stack and keeps it open, while 0
    // closes it.
    win_remove(a, 1);
    EXPECT_EQ(headless_page(), a_on_top);
    EXPECT_EQ(win_top, a);
    EXPECT_EQ(win_current, a);
    EXPECT_EQ(a->below, b);
    EXPECT_EQ(b->below, win_root);
    EXPECT_EQ(cursor(), std::make_pair(6 + 3, 4 + 1)) << "the raised window's cursor";
    win_remove(a, 0);
    win_remove(b, 0);
    // Raising changed which window's save area holds the shared cells; the background comes back
    // whole only if both areas were brought in line with the new order.
    EXPECT_EQ(headless_page(), pattern);
}

TEST_F(WindowTest, RaisingAWindowNoSavingWindowOverlapsChangesNoCell) {
    Window *a = open_named(2, 2, 20, 6, "A");
    region_set_cursor(5, 3);
    Window *b = open_named(40, 12, 20, 6, "B");
    // This window does overlap A, but with no save area there is nothing from which the cells
    // under it could be brought back, so its image stays over A even after A is raised.
    Window *plain = open_named(10, 4, 20, 6, "plain", BORDER_DOUBLE);  // no save area
    std::vector<uint8_t> before = headless_page();
    win_remove(a, 1);
    EXPECT_EQ(headless_page(), before);
    EXPECT_EQ(win_top, a);
    EXPECT_EQ(win_current, a);
    // Only the links change: the order from the bottom is now base, B, plain, A.
    EXPECT_EQ(plain->above, a);
    EXPECT_EQ(win_root->above, b);
    EXPECT_EQ(region.left, 3);
    EXPECT_EQ(cursor(), std::make_pair(3 + 5, 3 + 3));
}

TEST_F(WindowTest, RaisingTheTopWindowChangesNothing) {
    open_named(2, 2, 20, 6, "A");
    Window *b = open_named(10, 4, 20, 6, "B");
    // Sets a region and a cursor that do not belong to the top window. Raising the window that is
    // already on top must leave both alone, unlike a real raise, which selects the window's client
    // area and cursor.
    TextRect elsewhere;
    rect_set(&elsewhere, 50, 10, 5, 5);
    region_set(&elsewhere);
    video_set_cursor(52, 11);
    std::vector<uint8_t> before = headless_page();
    win_remove(b, 1);
    EXPECT_EQ(headless_page(), before);
    EXPECT_EQ(region.left, 50);
    EXPECT_EQ(region.width, 5);
    EXPECT_EQ(cursor(), std::make_pair(52, 11));
}

TEST_F(WindowTest, WindowWithoutSaveAreaLeavesTheScreenAlone) {
    Window *plain = open_named(10, 4, 20, 6, "plain", BORDER_SINGLE);
    EXPECT_EQ(plain->save, nullptr);
    // Column 30 of row 5 is where the right-hand shadow would begin, and byte 61 of the row is its
    // attribute.
    EXPECT_EQ(headless_attr(30, 5), pattern[160 * 5 + 61]) << "no shadow without a save area";
    Window *cover = open_named(15, 6, 20, 6, "cover");
    std::vector<uint8_t> before = headless_page();
    win_remove(plain, 1);
    EXPECT_EQ(headless_page(), before) << "what covered it still covers it";
    EXPECT_EQ(win_top, plain);
    win_remove(cover, 1);
    // Taken anew because raising the covering window may itself have changed the screen.
    before = headless_page();
    win_remove(plain, 0);
    EXPECT_EQ(headless_page(), before) << "closing leaves its image";
    EXPECT_EQ(win_top, cover);
}

TEST_F(WindowTest, FrameAndTitle) {
    // The palette window: a 10-character title in a span of 31 starts at column 14.
    Window *pal = win_open(2, CENTERED, 35, 19, " Palette: ", 0x0901, &colors_mono);
    // (25 - 19) / 2 = 3. Across, the span for the title leaves out the corner and one line cell at
    // each end, 35 - 4 = 31, and the title begins at 2 + 2 + (31 - 10) / 2 = 14.
    EXPECT_EQ(pal->rect.top, 3);
    EXPECT_EQ(headless_glyphs(2, 3, 14), "┌─────────── P");
    EXPECT_EQ(headless_chars(14, 3, 10), " Palette: ");
    EXPECT_EQ(headless_attr(14, 3), 0x0F);
    EXPECT_EQ(headless_attr(13, 3), 0x07);
    EXPECT_EQ(headless_glyphs(24, 3, 13), "────────────┐");
    EXPECT_EQ(headless_chars(3, 4, 33), std::string(33, ' '));
    EXPECT_EQ(headless_attr(3, 4), 0x0F);

    struct Case {
        int width;
        const char *title;
        const char *top_row;
    };
    // Width 10 leaves 10 - 4 = 6 cells for the title, so "Long title" is cut to "Long t", and
    // "Title" with one spare cell starts at the left of the span. Width 5 leaves one letter;
    // widths 4 and 3 leave none and show a plain border.
    const Case cases[] = {
        {10, "Title", "┌─Title──┐"},
        {10, "Long title", "┌─Long t─┐"},
        {5, "Title", "┌─T─┐"},
        {4, "Title", "┌──┐"},
        {3, "Title", "┌─┐"},
        {8, "", "┌──────┐"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        Window *win = win_open(40, 0, c.width, 3, c.title, FRAMED, &colors_normal);
        EXPECT_EQ(headless_glyphs(40, 0, c.width), c.top_row);
        win_remove(win, 0);
    }
}

TEST_F(WindowTest, DrawFrameWithFillFFKeepsTheClientArea) {
    Window *win = open_named(10, 5, 20, 6, "Card");
    region_print(0, 1, "inside", 0x4E, 80, 0);
    std::vector<std::string> inside = headless_text_rows(11, 6, 18, 4);
    std::vector<std::string> inside_attrs = headless_attr_rows(11, 6, 18, 4);
    win->colors[COLOR_BORDER] = 0x2A;
    win->colors[COLOR_TITLE] = 0x2B;
    // The border type is a field of several bits in flags, so the old type is cleared with the
    // WIN_BORDER mask before the new one goes in.
    win->flags = static_cast<uint16_t>((win->flags & ~WIN_BORDER) | BORDER_DOUBLE);
    // A zero argument means the window's own border or colour. The fill 0xFF is special: it leaves
    // the client area as it is, characters and attributes.
    win_draw_frame(win, 0, 0, 0xFF, 0);
    EXPECT_EQ(headless_text_rows(11, 6, 18, 4), inside);
    EXPECT_EQ(headless_attr_rows(11, 6, 18, 4), inside_attrs);
    EXPECT_EQ(headless_glyphs(10, 5, 3), "╔══");
    EXPECT_EQ(headless_glyphs(29, 10, 1), "╝");
    EXPECT_EQ(headless_attr(10, 5), 0x2A);
    EXPECT_EQ(headless_attr(18, 5), 0x2B);
    EXPECT_EQ(headless_chars(18, 5, 4), "Card");

    // Arguments override the window's own values; the client is cleared.
    win_draw_frame(win, BORDER_ASCII, 0x71, 0x72, 0x73);
    EXPECT_EQ(headless_glyphs(10, 5, 3), "┌--");
    EXPECT_EQ(headless_attr(10, 6), 0x71);
    EXPECT_EQ(headless_attr(18, 5), 0x73);
    EXPECT_EQ(headless_chars(11, 7, 18), std::string(18, ' '));
    EXPECT_EQ(headless_attr(11, 7), 0x72);
}

TEST_F(WindowTest, BorderTypesBeyondFourDrawAsSingle) {
    Window *win = win_open(0, 0, 6, 3, "", WIN_SAVE | 9, &colors_normal);
    // An unknown border type still counts as a border, so the client area loses one column on each
    // side.
    EXPECT_EQ(win->client.width, 4);
    EXPECT_EQ(headless_text_rows(0, 0, 6, 3), (std::vector<std::string>{"┌────┐", "│    │", "└────┘"}));
}

TEST_F(WindowTest, OverlapsUsesTheOuterRectangles) {
    Window *a = win_open(0, 0, 10, 5, "", FRAMED, &colors_normal);
    Window *b = win_open(11, 1, 10, 5, "", FRAMED, &colors_normal);  // under a's shadow columns
    Window *c = win_open(12, 6, 10, 5, "", WIN_SAVE | BORDER_SINGLE, &colors_normal);
    // A window does not count as overlapping itself.
    EXPECT_EQ(win_overlaps(a, a), 0);
    EXPECT_EQ(win_overlaps(a, b), 1);
    EXPECT_EQ(win_overlaps(b, a), 1);
    EXPECT_EQ(win_overlaps(b, c), 1) << "b's bottom shadow row meets c";
    // With its shadow a ends at column 11 and row 5, and c starts at column 12 and row 6, so they
    // touch only at a corner and share no cell.
    EXPECT_EQ(win_overlaps(a, c), 0);
}

// An allocator that fails from its n-th call on.
int alloc_calls_left;
void *failing_alloc(size_t n) {
    // The counter goes on falling below zero, so after the first failure each later call fails
    // too, until a test sets it again.
    if (alloc_calls_left-- <= 0) return nullptr;
    return std::malloc(n);
}

TEST_F(WindowTest, FailedAllocationLeavesEverythingAsItWas) {
    Window *a = open_named(5, 3, 30, 10, "A");
    region_set_cursor(4, 2);
    std::vector<uint8_t> screen = headless_page();
    TextRect reg = region;
    auto where = cursor();
    // Record, title copy and save area: each one failing in turn.
    for (int ok_calls : {0, 1, 2}) {
        SCOPED_TRACE(ok_calls);
        alloc_calls_left = ok_calls;
        win_set_allocator(failing_alloc);
        EXPECT_EQ(win_open(20, 8, 30, 10, "B", FRAMED, &colors_normal), nullptr);
        // Back to the default allocator before the checks, so that a failure does not carry over
        // into later opens.
        win_set_allocator(nullptr);
        EXPECT_EQ(win_top, a);
        EXPECT_EQ(win_current, a);
        EXPECT_EQ(a->above, nullptr);
        EXPECT_EQ(headless_page(), screen);
        EXPECT_EQ(region.left, reg.left);
        EXPECT_EQ(region.width, reg.width);
        EXPECT_EQ(cursor(), where);
    }
    // The stack is still usable.
    Window *b = open_named(20, 8, 30, 10, "B");
    ASSERT_NE(b, nullptr);
    win_remove(b, 0);
    EXPECT_EQ(cursor(), where);
    win_remove(a, 0);
    EXPECT_EQ(headless_page(), pattern);
}

TEST_F(WindowTest, SwapTakesTheWindowOffAndBack) {
    Window *win = open_named(10, 5, 20, 6, "W");
    std::vector<uint8_t> shown = headless_page();
    // win_swap exchanges the screen cells with the save area and flips shown; the save area then
    // holds the window's image, and the same call brings it back.
    win_swap(win);
    EXPECT_EQ(win->shown, 0);
    EXPECT_EQ(headless_page(), pattern);
    win_swap(win);
    EXPECT_EQ(win->shown, 1);
    EXPECT_EQ(headless_page(), shown);
    // Turning off the shadow puts the saved cells back around the window and leaves the window
    // itself in place.
    win_shadow(win, 0);
    EXPECT_EQ(headless_attr(30, 6), pattern[160 * 6 + 61]);
    win_shadow(win, 1);
    EXPECT_EQ(headless_page(), shown);
}

// Turning the shadow of an open window on and off with a new save area.
void restyle_shadow(Window *card, bool on) {
    // The window is raised first so that no other saving window lies over it when its cells are
    // swapped out.
    win_remove(card, 1);
    // Puts the background back on the screen. This must come before the save area is freed,
    // because that area holds the only copy of the cells under the window.
    win_swap(card);
    win_save_free(card);
    card->flags = static_cast<uint16_t>(on ? card->flags | WIN_SHADOW : card->flags & ~WIN_SHADOW);
    // Called with an unchanged position and size to work out the outer rectangle again for the new
    // flags; the save area allocated next depends on it.
    win_set_rect(card, card->rect.left, card->rect.top, card->rect.width, card->rect.height);
    // ASSERT_EQ returns from this helper only, which is why the helper is void; the calling test
    // goes on.
    ASSERT_EQ(win_save_alloc(card), 1);
    win_shadow(card, 1);
    win_draw_frame(card, 0, 0, 0, 0);
    // The window's image was dropped with the old save area, so frame and text have to be drawn
    // again.
    region_print(0, 0, "card", 0, 80, 1);
}

TEST_F(WindowTest, RestylingTheShadowKeepsTheScreenUnderTheWindow) {
    open_named(30, 10, 20, 8, "other");
    open_named(41, 13, 33, 9, "card");
    std::vector<uint8_t> with_shadow = headless_page();

    win_init();
    headless_fill_pattern();
    open_named(30, 10, 20, 8, "other");
    Window *card = open_named(41, 13, 33, 9, "card", WIN_SAVE | BORDER_SINGLE);
    std::vector<uint8_t> without_shadow = headless_page();
    restyle_shadow(card, true);
    // The shadow adds two columns to the width of 33, and turning it off takes them away again.
    EXPECT_EQ(card->outer.width, 35);
    EXPECT_EQ(headless_page(), with_shadow);
    restyle_shadow(card, false);
    EXPECT_EQ(card->outer.width, 33);
    EXPECT_EQ(headless_page(), without_shadow);
    win_remove(card, 0);
    // The pointer to the other window was not kept, but after the card is closed it is the top of
    // the stack.
    win_remove(win_top, 0);
    EXPECT_EQ(headless_page(), pattern);
}

}  // namespace
