// Video access layer: mode detection, the cursor services and the exact byte
// effects of every primitive, with and without retrace synchronisation.
#include "screen/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/headless.h"

namespace {

// Each test starts on a freshly reset headless screen with the video globals set up by video_init;
// a test that resets to another mode or page must call video_init again before it uses video_base
// or video_page.
class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        video_init(nullptr, 0);
    }
};

// With a null base, video_init returns the video mode and works out segment and page itself.
TEST_F(VideoTest, InitFindsSegmentAndPageFromTheBios) {
    headless_reset(7, 0);
    EXPECT_EQ(video_init(nullptr, 0), 7);
    EXPECT_EQ(video_base, platform_segment(SEGMENT_MONO));
    EXPECT_EQ(video_page, 0);

    headless_reset(3, 1);
    EXPECT_EQ(video_init(nullptr, 0), 3);
    // A page of 80 x 25 cells takes 4000 bytes, but the pages lie 4096 (0x1000) apart, so page 1
    // starts that far into the segment.
    EXPECT_EQ(video_base, platform_segment(SEGMENT_COLOR) + 0x1000);
    EXPECT_EQ(video_page, 1);
}

// With a base given, the caller's address and page are taken as they are, and the result is the
// page number instead of the mode.
TEST_F(VideoTest, InitWithABaseReturnsThePage) {
    uint8_t *base = platform_segment(SEGMENT_COLOR) + 2 * VIDEO_PAGE_BYTES;
    EXPECT_EQ(video_init(base, 2), 2);
    EXPECT_EQ(video_base, base);
    EXPECT_EQ(video_page, 2);
}

TEST_F(VideoTest, CursorBelongsToVideoPageAndIsShown) {
    headless_reset(3, 1);
    video_init(nullptr, 0);
    video_set_cursor(12, 7);
    int col = -1, row = -1;
    video_get_cursor(&col, &row);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);
    // Asks the platform for page 0 directly, since video_get_cursor reports the cursor of
    // video_page, which is 1 here.
    platform_get_cursor(0, &col, &row);
    EXPECT_EQ(col, 0) << "page 0 keeps its own cursor";
    EXPECT_EQ(headless().shown_col, 12);
    EXPECT_EQ(headless().shown_row, 7);
    // Only the low bytes count, without clamping.
    video_set_cursor(0x105, 0x219);
    // 0x105 becomes column 5 and 0x219 becomes row 0x19, which is 25: one row below the last of a
    // 25-row page, so a clamped row would show up here as 24.
    video_get_cursor(&col, &row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 0x19);
}

TEST_F(VideoTest, CellAddressIsRowTimes160PlusColumnTimes2) {
    EXPECT_EQ(video_cell(3, 2), video_base + 2 * 160 + 6);
}

// Runs every primitive once with count 0 and checks that no byte changed.
TEST_F(VideoTest, CountZeroTouchesNothing) {
    for (int snow : {0, 1}) {
        // snow_check is a global that selects the write path, so both paths are run from the same
        // starting pattern.
        snow_check = static_cast<uint8_t>(snow);
        headless_fill_pattern();
        std::vector<uint8_t> before = headless_page();
        uint8_t save[4] = {1, 2, 3, 4};
        uint8_t *cell = video_cell(10, 10);
        vid_swap(save, cell, 0);
        vid_move(cell, video_cell(0, 0), 0);
        vid_write_attr(cell, "abc", 0x70, 0);
        vid_write_chars(cell, "abc", 0);
        vid_fill(cell, 'x', 0x70, 0);
        // The third argument picks the half of the cell to write: 1 the attribute, 0 the
        // character. Both halves need their own zero check.
        vid_fill_bytes(cell, 'x', 1, 0);
        vid_fill_bytes(cell, 'x', 0, 0);
        vid_fill_down(cell, 'x', 0x70, 0);
        EXPECT_EQ(headless_page(), before) << "snow_check " << snow;
        EXPECT_EQ(save[0], 1);
        EXPECT_EQ(save[3], 4);
    }
}

// The same sequence of writes with and without retrace synchronisation must
// leave the same bytes; each step also checks its own exact effect.
void run_primitives() {
    // Refilling the page here gives both runs the same start; without it the second run would work
    // on the bytes left by the first and the final comparison would mean nothing.
    headless_fill_pattern();
    // Column 5 is the first cell past a write of 5 cells, so its attribute is kept to show that
    // the write stops there.
    uint8_t before_attr = headless_attr(5, 0);

    // The count is exact: the NUL and the bytes after it are written too.
    const char text[] = "ab\0cd";
    vid_write_attr(video_cell(0, 0), text, 0x1E, 5);
    EXPECT_EQ(headless_chars(0, 0, 5), std::string(text, 5));
    EXPECT_EQ(headless_attrs(0, 0, 6), "1E 1E 1E 1E 1E " + headless_attrs(5, 0, 1));
    EXPECT_EQ(headless_attr(5, 0), before_attr);

    uint8_t attrs_row1[3] = {headless_attr(0, 1), headless_attr(1, 1), headless_attr(2, 1)};
    vid_write_chars(video_cell(0, 1), "xyz", 3);
    EXPECT_EQ(headless_chars(0, 1, 3), "xyz");
    for (int i = 0; i < 3; i++) EXPECT_EQ(headless_attr(i, 1), attrs_row1[i]);

    vid_fill(video_cell(4, 2), '#', 0x4F, 3);
    EXPECT_EQ(headless_chars(3, 2, 5), headless_chars(3, 2, 1) + "###" + headless_chars(7, 2, 1));
    EXPECT_EQ(headless_attrs(4, 2, 3), "4F 4F 4F");

    std::string chars3 = headless_chars(0, 3, 4);
    vid_fill_bytes(video_cell(0, 3), 0x70, 1, 4);
    EXPECT_EQ(headless_chars(0, 3, 4), chars3) << "attribute fill keeps the characters";
    EXPECT_EQ(headless_attrs(0, 3, 4), "70 70 70 70");

    std::string attrs4 = headless_attrs(0, 4, 4);
    vid_fill_bytes(video_cell(0, 4), '*', 0, 4);
    EXPECT_EQ(headless_chars(0, 4, 4), "****");
    EXPECT_EQ(headless_attrs(0, 4, 4), attrs4) << "character fill keeps the attributes";

    // A fill of 3 cells down from row 10 ends on row 12, so rows 9 and 13 are its neighbours and
    // must keep their characters.
    uint8_t above = headless_char(6, 9), below = headless_char(6, 13);
    vid_fill_down(video_cell(6, 10), 0xB3, 0x17, 3);
    for (int row = 10; row <= 12; row++) {
        EXPECT_EQ(headless_char(6, row), 0xB3) << row;
        EXPECT_EQ(headless_attr(6, row), 0x17) << row;
    }
    EXPECT_EQ(headless_char(6, 9), above);
    EXPECT_EQ(headless_char(6, 13), below);

    // The save buffer has the layout of the screen, character then attribute, so a count of 3
    // cells means 6 bytes.
    uint8_t save[6] = {'S', 0x11, 'T', 0x22, 'U', 0x33};
    std::string screen = headless_chars(20, 20, 3);
    std::string screen_attrs = headless_attrs(20, 20, 3);
    vid_swap(save, video_cell(20, 20), 3);
    EXPECT_EQ(headless_chars(20, 20, 3), "STU");
    EXPECT_EQ(headless_attrs(20, 20, 3), "11 22 33");
    // After the swap the old screen characters stand at the even offsets 0, 2 and 4 of the buffer.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(save), 1) + char(save[2]) + char(save[4]), screen);
    // A second swap with the same buffer undoes the first, which is what lets one save area serve
    // for both hiding and showing.
    vid_swap(save, video_cell(20, 20), 3);
    EXPECT_EQ(headless_chars(20, 20, 3), screen);
    EXPECT_EQ(headless_attrs(20, 20, 3), screen_attrs);
}

TEST_F(VideoTest, PrimitivesWriteExactBytesWithAndWithoutSnowCheck) {
    snow_check = 0;
    run_primitives();
    std::vector<uint8_t> plain = headless_page();
    snow_check = 1;
    run_primitives();
    EXPECT_EQ(headless_page(), plain);
}

// vid_move within one segment is a correct overlapping copy either way.
TEST_F(VideoTest, MoveHandlesOverlapInBothDirections) {
    struct Case {
        int dest_col, src_col, count;
    };
    for (int snow : {0, 1}) {
        snow_check = static_cast<uint8_t>(snow);
        // In {3, 0, 10} the destination starts inside the source, so a forward copy would
        // overwrite cells 3 to 9 before reading them; {0, 3, 10} is the mirror case. The moves of
        // 79 cells by one column reach the last cell of the row.
        for (Case c : {Case{3, 0, 10}, Case{0, 3, 10}, Case{5, 5, 4}, Case{1, 0, 79}, Case{0, 1, 79}}) {
            headless_fill_pattern();
            std::vector<uint8_t> expected = headless_page();
            // memmove on a copy of the page gives the expected result; row 0 starts at offset 0,
            // so a column is just two bytes per cell.
            std::memmove(expected.data() + 2 * c.dest_col, expected.data() + 2 * c.src_col,
                         2 * c.count);
            vid_move(video_cell(c.dest_col, 0), video_cell(c.src_col, 0), static_cast<uint16_t>(c.count));
            EXPECT_EQ(headless_page(), expected)
                << "dest " << c.dest_col << " src " << c.src_col << " snow " << snow;
        }
        // Out to a save area and back, as win_open and the shadow use it.
        headless_fill_pattern();
        std::vector<uint8_t> pattern = headless_page();
        std::vector<uint8_t> save(2 * 5);
        vid_move(save.data(), video_cell(70, 3), 5);
        // Blanks the cells in between, so that the pattern can only come back from the save
        // buffer.
        vid_fill(video_cell(70, 3), ' ', 0x07, 5);
        vid_move(video_cell(70, 3), save.data(), 5);
        EXPECT_EQ(headless_page(), pattern);
    }
}

}  // namespace
