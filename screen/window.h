// Windows: a stack of overlapping pop-up windows over the page, each
// with an optional border and title, a south-east shadow and a save area that
// lets closing and raising repair the screen without redrawing anything.
// Calls the drawing layer (region.h), the video layer and the mouse guards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/color_set.h"
#include "screen/region.h"

// The predefined sets. On a mode 7 screen win_init copies colors_mono over
// colors_normal and colors_mono_alert over colors_alert.
extern ColorSet colors_normal;      // 17 1E 3E 5E 1B 17 70
extern ColorSet colors_mono_alert;  // 70 70 70 0F 70 70 07
extern ColorSet colors_mono;        // 07 0F 0F 70 07 07 70
extern ColorSet colors_alert;       // 4F 4F 40 04 40 4F 70

// Puts the four sets back to the values above (as at program start).
void win_restore_colors();

// Style word bits.
constexpr uint16_t WIN_BORDER = 0x000F;  // mask: border type (BORDER_NONE ...)
constexpr uint16_t WIN_SAVE = 0x0100;    // keep the covered cells in a save area
constexpr uint16_t WIN_SHADOW = 0x0800;  // south-east shadow (only with WIN_SAVE)

// Attribute of shadow cells: dark grey on black.
constexpr uint8_t SHADOW_ATTR = 0x08;

// The window record; its pointer is the window handle. The library owns it.
struct Window {
    const char *title;  // heap copy, NUL-terminated ("base" for the base window)
    uint8_t *save;      // outer.width * outer.height cells, only with WIN_SAVE
    Window *below;      // next window down the stack, null at the bottom
    Window *above;      // next window up the stack, null at the top
    uint8_t mark;       // scratch flag of win_remove
    uint8_t shown;      // 1: image on screen, save holds what lies beneath
    ColorSet colors;
    TextRect outer;     // rect plus shadow (2 columns, 1 row) with WIN_SHADOW
    TextRect rect;      // the window, border included
    TextRect client;    // inside the border
    int16_t cur_col;    // cursor relative to client while another window is current
    int16_t cur_row;
    uint16_t flags;
};

extern Window *win_root;     // the base window (the whole screen)
extern Window *win_bottom;   // bottom of the stack
extern Window *win_top;      // top of the stack
extern Window *win_current;  // whose client is the region; win_top after every call

// Sets up the video layer and the base window; returns the BIOS video mode.
// Draws nothing. Releases the stack of an earlier call.
int win_init();

// Opens a window on top of the stack, shows it and makes it current. x and y
// are absolute, or AT_CURSOR / CENTERED; the size is raised to 3 (1 without a
// border), cut to the page, and the window is moved onto the screen. Returns
// null, with the stack, region and cursor as they were, when memory runs out.
Window *win_open(int x, int y, int width, int height, const char *title, uint16_t flags,
                 const ColorSet *colors);

// to_top 0: closes win (restoring the screen with WIN_SAVE) and frees it.
// to_top not 0: raises win to the top and makes it current.
void win_remove(Window *win, int to_top);

// Border and title, then the client area cleared to blanks. 0 for any argument
// means the window's own value; fill_attr 0xFF leaves the client area alone.
void win_draw_frame(Window *win, int type, uint8_t border_attr, uint8_t fill_attr,
                    uint8_t title_attr);

// Sets rect, outer and client from position, size and flags. Draws nothing.
void win_set_rect(Window *win, int x, int y, int width, int height);

// Makes win current: saves the current window's cursor, sets the region to
// win's client and puts the cursor back where win had it.
void win_activate(Window *win);

// Exchanges the window area with the save area and toggles shown (WIN_SAVE only).
void win_swap(Window *win);

// Paints (on != 0) or removes (on == 0) the shadow (WIN_SHADOW only).
void win_shadow(Window *win, int on);

// 1 if a and b are different windows whose outer rectangles share a cell.
int win_overlaps(const Window *a, const Window *b);

// Internal steps of win_open and win_remove.
Window *win_alloc();          // a zeroed record, or null
void win_push(Window *win);   // links win on top of the stack
void win_free(Window *win);   // frees the save area, the title copy and the record
void win_mark_overlaps(Window *win);

// A new save area for win's current outer rectangle (the old one is freed),
// filled with the screen cells under rect, and shown = 1; the shadow is not
// painted. For restyling a window whose outer rectangle changed. Returns 0,
// with no save area, when memory runs out.
int win_save_alloc(Window *win);
// Frees win's save area; save becomes null.
void win_save_free(Window *win);

// Frees every window on the stack, the base window included, and clears the
// globals. For a test or a program that starts over.
void win_release_all();

// The library back to its state at program start, each layer by its own
// reset: no windows, the predefined sets and malloc here, then region_reset,
// mouse_reset and video_reset below. Draws nothing; video memory and the
// installed platform backend are left as they are.
void win_reset();

// Where the window records, titles and save areas come from (malloc by
// default). A test installs an allocator that fails to reach the out-of-memory
// paths; null restores malloc. Memory is always given back with free.
using WinAllocator = void *(*)(size_t);
void win_set_allocator(WinAllocator allocator);
