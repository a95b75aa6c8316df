// Video access layer: finds the text screen, keeps the address of the active
// display page and writes characters and attributes straight into video memory.
// The page has the run's size (page_cols() x page_rows(), 80 x 25 unless the
// program set another).
// Calls only the platform layer (screen/platform.h) for the mode and the cursor.
#pragma once

#include <cstdint>

#include "screen/platform.h"

// Address of cell (0, 0) of the active display page, inside the emulated video
// segment. A cell (col, row) lies at video_base + page_row_bytes() * row + 2 * col.
extern uint8_t *video_base;
// Display page used by the cursor services.
extern uint8_t video_page;
// Non-zero: every video memory access waits for the display retrace. The bytes
// written are the same either way.
extern uint8_t snow_check;

// With base null: asks the video BIOS for the mode and active page, points
// video_base at that page (segment SEGMENT_MONO in mode 7, SEGMENT_COLOR
// otherwise) and returns the mode. With base not null: takes base and page as
// given and returns page.
int video_init(uint8_t *base, uint8_t page);

// Back to the state at program start: video_base at page 0 of SEGMENT_COLOR,
// video_page 0, snow_check 0. Video memory itself is the platform's.
void video_reset();

// Hardware cursor of video_page, in absolute screen coordinates.
void video_get_cursor(int *col, int *row);
// Places the cursor (only the low bytes count, no clamping) and shows the page.
void video_set_cursor(int col, int row);

// Address of cell (col, row) of the active page.
uint8_t *video_cell(int col, int row);

// The primitives. Counts are in cells (16-bit words); a count of 0 touches
// nothing. None of them checks that the run stays on the page: the caller
// keeps every run inside the page (or inside its save area).

// Exchanges count words between the save area and video memory.
void vid_swap(uint8_t *save, uint8_t *cell, uint16_t count);
// Copies count words from src to dest; overlapping areas are copied correctly.
void vid_move(uint8_t *dest, const uint8_t *src, uint16_t count);
// Writes exactly count characters of text (NULs included) with attribute attr.
void vid_write_attr(uint8_t *cell, const char *text, uint8_t attr, uint16_t count);
// Writes count characters of text into the character bytes, keeping attributes.
void vid_write_chars(uint8_t *cell, const char *text, uint16_t count);
// Writes count cells of (ch, attr), moving right.
void vid_fill(uint8_t *cell, uint8_t ch, uint8_t attr, uint16_t count);
// Writes value into count cells, moving right: into the character bytes when
// attr_bytes is 0, into the attribute bytes otherwise.
void vid_fill_bytes(uint8_t *cell, uint8_t value, int attr_bytes, uint16_t count);
// Writes count cells of (ch, attr) down one column, one page row apart.
void vid_fill_down(uint8_t *cell, uint8_t ch, uint8_t attr, uint16_t count);
