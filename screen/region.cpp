// Text output, regions and boxes over the video layer. Every write to the
// screen sits between mouse_hide and mouse_show; with the mouse off (as in a
// program that never calls mouse_init) the guards do nothing.
#include "screen/region.h"

#include <cstdlib>
#include <cstring>

#include "screen/mouse.h"
#include "screen/video.h"

// Keeps one global output region and turns positions measured from its top left into absolute
// screen cells. region_set or region_reset chooses the region; region_clear, the cursor functions
// and region_print read it on each call, so a change affects later output and leaves the screen as
// it is. region_print settles column, row and clipped length before region_write_run touches a
// cell. rect_fill and draw_box take absolute coordinates and ignore the region.
TextRect region = {0, 0, 79, 24, 80, 25};

const uint8_t border_sets[4][6] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // BORDER_SINGLE
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},  // BORDER_DOUBLE
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // BORDER_SOLID
    {0xDA, 0x2D, 0xBF, 0x7C, 0xC0, 0xD9},  // BORDER_ASCII
};

void rect_set(TextRect *rect, int x, int y, int w, int h) {
    rect->left = static_cast<uint8_t>(x);
    rect->top = static_cast<uint8_t>(y);
    rect->width = static_cast<uint8_t>(w);
    rect->height = static_cast<uint8_t>(h);
    rect->right = static_cast<uint8_t>(x + w - 1);
    rect->bottom = static_cast<uint8_t>(y + h - 1);
}

void rect_copy(TextRect *dest, const TextRect *src) { *dest = *src; }

void rect_fill(const TextRect *rect, uint8_t ch, uint8_t attr) {
    mouse_hide();
    // The counter is an int so that the loop can end when bottom is 255; an 8-bit counter would
    // wrap to 0.
    for (int row = rect->top; row <= rect->bottom; row++)
        vid_fill(video_cell(rect->left, row), ch, attr, rect->width);
    mouse_show();
}

void region_set(const TextRect *rect) { rect_copy(&region, rect); }

void region_reset() { rect_set(&region, 0, 0, page_cols(), page_rows()); }

void region_clear(uint8_t ch, uint8_t attr) {
    rect_fill(&region, ch, attr);
    region_set_cursor(0, 0);
}

void region_get_cursor(int *x, int *y) {
    int c = 0, r = 0;
    video_get_cursor(&c, &r);
    *x = (c >= region.left && c <= region.right) ? c - region.left : 0;
    *y = (r >= region.top && r <= region.bottom) ? r - region.top : 0;
}

void region_set_cursor(int x, int y) {
    if (x < 0) x = 0;
    if (x > region.width - 1) x = region.width - 1;
    if (y < 0) y = 0;
    if (y > region.height - 1) y = region.height - 1;
    video_set_cursor(region.left + x, region.top + y);
}

namespace {

// Step 7 of region_print: what is written at the start of the run depends on
// the text. Returns the number of cells the run covers.
int region_write_run(uint8_t *cell, const char *text, int len, uint8_t attr, int width,
                     int span) {
    // A run that starts beyond the right edge can arrive here negative; returning 0 keeps the
    // caller's cursor at the start position.
    if (span <= 0) return span < 0 ? 0 : span;
    if (len == 0) {
        vid_fill_bytes(cell, attr, 1, static_cast<uint16_t>(span));
    } else if (len == 1 && width < 0) {
        if (attr != 0)
            vid_fill(cell, static_cast<uint8_t>(text[0]), attr, static_cast<uint16_t>(span));
        else
            vid_fill_bytes(cell, static_cast<uint8_t>(text[0]), 0, static_cast<uint16_t>(span));
    } else {
        // The shortened run also decides where region_print leaves the cursor: 3 characters in a
        // field of 10 return 3.
        if (span > len) span = len;
        if (attr != 0)
            vid_write_attr(cell, text, attr, static_cast<uint16_t>(span));
        else
            vid_write_chars(cell, text, static_cast<uint16_t>(span));
    }
    return span;
}

}  // namespace

void region_print(int x, int y, const char *text, uint8_t attr, int width, int move_cursor) {
    mouse_hide();
    int span = std::abs(width);
    int len = static_cast<int>(std::strlen(text));
    int cx = 0, cy = 0;
    region_get_cursor(&cx, &cy);

    if (x == AT_CURSOR) {
        x = cx;
    } else if (x == CENTERED) {
        // Centred text that is not empty replaces the field width with its own length, cut to the
        // region; empty text keeps |width|.
        if (len > 0) span = len < region.width ? len : region.width;
        x = (region.right - region.left - span) / 2;
        if (x < 0) x = 0;
    }
    x += region.left;

    if (y == AT_CURSOR)
        y = cy;
    else if (y == CENTERED)
        y = (region.bottom - region.top) / 2;
    y += region.top;

    // Edges are inclusive, so right + 1 is the first column outside: with right 79, x 75 and span
    // 10, 85 exceeds 80 and span becomes 5.
    if (x + span > region.right + 1) span = region.right - x + 1;

    span = region_write_run(video_cell(x, y), text, len, attr, width, span);
    if (move_cursor) video_set_cursor(x + span, y);
    mouse_show();
}

void draw_box(int x, int y, int w, int h, int type, uint8_t attr) {
    if (type <= 0) return;
    mouse_hide();
    if (type > 4) type = 1;
    const uint8_t *set = border_sets[type - 1];
    int right = x + w - 1;
    int bottom = y + h - 1;
    uint16_t across = static_cast<uint16_t>(w);
    vid_fill(video_cell(x, y), set[BORDER_HORIZONTAL], attr, across);
    vid_fill(video_cell(x, bottom), set[BORDER_HORIZONTAL], attr, across);
    // Corners must follow the horizontal runs, which cover the full width and would overwrite
    // them.
    vid_fill(video_cell(x, y), set[BORDER_TOP_LEFT], attr, 1);
    vid_fill(video_cell(right, y), set[BORDER_TOP_RIGHT], attr, 1);
    vid_fill(video_cell(x, bottom), set[BORDER_BOTTOM_LEFT], attr, 1);
    vid_fill(video_cell(right, bottom), set[BORDER_BOTTOM_RIGHT], attr, 1);
    // A box of height 2 has no rows between its edges; without this test a height of 1 would turn
    // h - 2 into 65535.
    if (h > 2) {
        uint16_t down = static_cast<uint16_t>(h - 2);
        vid_fill_down(video_cell(x, y + 1), set[BORDER_VERTICAL], attr, down);
        vid_fill_down(video_cell(right, y + 1), set[BORDER_VERTICAL], attr, down);
    }
    mouse_show();
}
