// The look of a card window, shared by the viewer's window and viewcfg's sample
// card: the frame with its title, the scroll bars with their arrows and thumbs,
// the close and size glyphs on the top border, the separator above a menu line
// and the colouring of link spans.
// Calls: the window, region and video layers and the mouse guards of the screen
// library.
#pragma once

#include <cstdint>

#include "screen/window.h"

// Scroll bar glyphs of one border type.
struct BarGlyphs {
    uint8_t track, thumb, up, down, left, right;
};

// The solid border's set (blank, diamond, triangles) and the set of every other
// border type (shades and arrows).
constexpr BarGlyphs LOOK_BARS_SOLID{0x20, 0x04, 0x1E, 0x1F, 0x11, 0x10};
constexpr BarGlyphs LOOK_BARS_LINE{0xB0, 0xB2, 0x18, 0x19, 0x1B, 0x1A};

// Written into the top border (close at left + 1, size at right - 1) and, with
// the solid border, into the bottom right corner; their attributes stay.
constexpr uint8_t LOOK_CLOSE_GLYPH = 0xFE;
constexpr uint8_t LOOK_SIZE_GLYPH = 0x12;
constexpr uint8_t LOOK_CORNER_GLYPH = 0xF9;

// The glyph set for a window's border type (the low four bits of its flags).
const BarGlyphs &look_bar_glyphs(int border_type);

// Which bars a window shows and where their thumbs lie.
struct LookBars {
    bool horizontal = false;  // on the bottom border row, from left + 1 to right - 1
    bool vertical = false;    // in the right border column, beside the text rows
    int h_thumb = 0;          // thumb cell, counted from the first track cell
    int v_thumb = 0;
    int v_rows = 0;           // client rows from the top that the vertical bar runs
                              // beside; 0 (or more than there are): all of them
};

// The bars of the sample card: both when the style's bar type is not 0, the
// thumbs at their fixed cells (column left + 8, row top + 4).
LookBars look_sample_bars(uint16_t style);

// The thumb cell on a track of `track` cells for a scroll position pos out of
// 0..max: the first cell at 0, the last at max, proportional between.
int look_thumb(int pos, int max, int track);

// Draws the bars as `bars` gives them, then the close and size glyphs (and the
// solid border's corner glyph), straight into video memory, in the window's
// scroll bar and arrow colours. The window must lie on the page.
void look_draw_bars(const Window *win, const LookBars &bars);

// The part of a bar drawn as look_draw_bars draws it at a page cell, for the
// window's frame at (x, y) of width x height cells: an arrow, or the track
// before or after the thumb (back: up or left); NONE off the bars.
enum class LookBarPart { NONE, ARROW_BACK, ARROW_ON, TRACK_BACK, TRACK_ON, THUMB };
struct LookBarHit {
    LookBarPart part = LookBarPart::NONE;
    bool vertical = false;
};
LookBarHit look_bar_at(const LookBars &bars, int x, int y, int width, int height, int col, int row);
// A hit on an arrow; the scroll it asks for: -1 or 1 on an arrow, -page or
// page on the track, 0 on the thumb and off the bars.
bool look_bar_arrow(const LookBarHit &hit);
int look_bar_step(const LookBarHit &hit, int page);

// Border and title in the window's current border type and colours, without
// clearing the inside, then the bars.
void look_draw_frame(Window *win, const LookBars &bars);

// A separator across the window at client row `row`: the border's horizontal
// line with the junctions into both sides, in the border colour (blanks for
// the solid border). Nothing for a window without a border.
void look_draw_separator(const Window *win, int row);

// Sets the attributes of len cells from (col, row) of the current region, the
// characters staying: a link span in its hot or cold colour.
void look_paint_span(int col, int row, int len, uint8_t attr);
