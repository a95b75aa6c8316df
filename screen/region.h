// Text output, regions and boxes: the current output region, cursor conversion
// between the screen and the region, rectangle fills, clipped text output and
// box outlines. Calls the video layer (video.h) and the mouse guards (mouse.h).
#pragma once

#include <cstdint>

// A screen rectangle; all four edges are absolute and inclusive, and rect_set
// keeps edges and size consistent.
struct TextRect {
    uint8_t left;
    uint8_t top;
    uint8_t right;   // left + width - 1
    uint8_t bottom;  // top + height - 1
    uint8_t width;
    uint8_t height;
};

// The output region: text positions are measured from it. Starts as the whole
// screen (0, 0, 79, 24, 80, 25).
extern TextRect region;

// Position codes for a column or row (region_print, win_open).
constexpr int AT_CURSOR = -2;
constexpr int CENTERED = -3;

// Border types (the low four bits of a window's style word); 5 to 15 draw as 1.
constexpr int BORDER_NONE = 0;
constexpr int BORDER_SINGLE = 1;
constexpr int BORDER_DOUBLE = 2;
constexpr int BORDER_SOLID = 3;
constexpr int BORDER_ASCII = 4;

// Positions within one border set.
enum BorderPart {
    BORDER_TOP_LEFT,
    BORDER_HORIZONTAL,
    BORDER_TOP_RIGHT,
    BORDER_VERTICAL,
    BORDER_BOTTOM_LEFT,
    BORDER_BOTTOM_RIGHT,
};

// Code page 437 characters of border types 1 to 4 (index type - 1).
extern const uint8_t border_sets[4][6];

// left = x, top = y, width = w, height = h, right = x + w - 1,
// bottom = y + h - 1, each in 8-bit arithmetic.
void rect_set(TextRect *rect, int x, int y, int w, int h);
void rect_copy(TextRect *dest, const TextRect *src);
// Fills the rectangle with (ch, attr), row by row.
void rect_fill(const TextRect *rect, uint8_t ch, uint8_t attr);

void region_set(const TextRect *rect);
// Back to the state at program start: the region is the whole screen.
void region_reset();
// Fills the region with (ch, attr) and puts the cursor at its top left.
void region_clear(uint8_t ch, uint8_t attr);
// The hardware cursor in region coordinates; an axis on which the cursor lies
// outside the region reads 0.
void region_get_cursor(int *x, int *y);
// Places the hardware cursor at region position (x, y), clamped into the region.
void region_set_cursor(int x, int y);

// Writes text at region position (x, y) (or AT_CURSOR / CENTERED), clipped at
// the region's right edge; width is the maximum field width:
//  - empty text: sets the attribute bytes of |width| cells to attr (even 0);
//  - one character and width < 0: repeats it over |width| cells;
//  - otherwise: writes up to |width| characters.
// attr 0 keeps the screen's attributes. With move_cursor set, the cursor goes
// to the cell just after the run (absolute, possibly one past the right edge).
void region_print(int x, int y, const char *text, uint8_t attr, int width, int move_cursor);

// Outline of the w x h box at absolute (x, y) in the border set of type (0 or
// less draws nothing, above 4 draws as 1), every cell in attr. The inside is
// not touched. The caller keeps w >= 1, h >= 2 and the box on the screen.
void draw_box(int x, int y, int w, int h, int type, uint8_t attr);
