// The machine under the screen library: the text video memory, the video BIOS
// (mode, active page, cursor), the keyboard BIOS and the presentation of the page.
// The video layer calls down into this; a backend (terminal or headless) fills it in.
// Calls nothing above it: the backends are installed by the program.
#pragma once

#include <cstdint>

constexpr int VIDEO_PAGE_COUNT = 8;     // pages 0..7 of the colour segment
// The PC's text page: 80 x 25 cells, 4096 bytes a display page. A run's page
// has this size unless the program sets another (platform_set_page_size),
// from this size up to PAGE_COLS_MAX x PAGE_ROWS_MAX.
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_ROW_BYTES = SCREEN_COLS * 2;
constexpr int VIDEO_PAGE_BYTES = 4096;
constexpr int PAGE_COLS_MAX = 250;
constexpr int PAGE_ROWS_MAX = 250;
constexpr uint16_t SEGMENT_COLOR = 0xB800;
constexpr uint16_t SEGMENT_MONO = 0xB000;

// The attribute byte of a cell: foreground in bits 0-3 (bit 3 bright),
// background in bits 4-6, blink in bit 7.
constexpr uint8_t ATTR_BRIGHT = 0x08;
constexpr uint8_t ATTR_BLINK = 0x80;

// The PC numbers its eight colours black, blue, green, cyan, red, magenta,
// brown, grey; terminals (ANSI SGR, curses) number the same colours black,
// red, green, yellow, blue, magenta, cyan, white. The terminal's number of
// each PC colour; the mapping is its own inverse.
constexpr int PC_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// What a backend provides. The platform layer keeps the video memory and the
// cursor itself and calls the backend only to learn the mode, to show the page
// and to get keys.
struct PlatformBackend {
    virtual ~PlatformBackend() = default;
    // Video BIOS "get mode": 3 for the colour text mode, 7 for monochrome.
    virtual uint8_t video_mode() = 0;
    // Video BIOS "get mode" also reports the active display page.
    virtual uint8_t active_page() = 0;
    // Shows the page (page_cols() x page_rows() cells of character and
    // attribute, row after row)
    // with the cursor at (col, row); a cursor off the page is not shown.
    // Called whenever the program waits for a key or moves the cursor.
    virtual void present(const uint8_t *page, int cursor_col, int cursor_row) = 0;
    // Keyboard BIOS "test for key": true when a key word is waiting.
    virtual bool key_waiting() = 0;
    // Keyboard BIOS "read key": the next 16-bit key word (scan code high,
    // character low), waiting for one when none is there.
    virtual uint16_t key_read() = 0;
    // Sleeps until there is input to look at: the keyboard or the mouse sent
    // something (key_waiting may be true now, or the mouse driver's state
    // changed), one of the `count` descriptors in `fds` is readable, or
    // timeout_ms passed (-1: no limit). Returns the index in fds of a
    // readable descriptor, else -1; INPUT_WAIT_NONE from a backend that has
    // no input to wait on (the default), whose key_read then decides.
    virtual int input_wait(const int *fds, int count, int timeout_ms);
};

constexpr int INPUT_WAIT_NONE = -2;

// The page of this run: its size in cells, the bytes of one of its rows
// (2 a cell) and of one display page (its cells rounded up to 4096 bytes).
int page_cols();
int page_rows();
int page_row_bytes();
int page_bytes();

// Sets the page size, each side kept between the PC's page and the maximum,
// and starts the video memory of that size blank (platform_reset). Pointers
// into the old page are void: the program calls video_init (win_init) again.
void platform_set_page_size(int cols, int rows);

// Installs the backend (null restores the built-in one: mode 3, page 0, a page
// that is shown nowhere and no keyboard; reading a key from it ends the program).
// Not owned.
void platform_set_backend(PlatformBackend *backend);
PlatformBackend &platform_backend();

// The start of the emulated video segment SEGMENT_COLOR (VIDEO_PAGE_COUNT pages)
// or SEGMENT_MONO (one page); any other segment gives null.
uint8_t *platform_segment(uint16_t segment);

// Cursor of the video BIOS, per display page.
void platform_get_cursor(uint8_t page, int *col, int *row);
void platform_set_cursor(uint8_t page, int col, int row);

// Shows the active page through the backend at its cursor.
void platform_present();

// The active display page as the backend reports mode and page: page 0 of
// SEGMENT_MONO in mode 7, otherwise that page of SEGMENT_COLOR.
uint8_t *platform_page();

// Blanks all video memory to (20h, 07h) and puts every page's cursor at (0, 0).
void platform_reset();
