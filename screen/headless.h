// Headless backend of the platform layer, for tests and fuzz targets only (the
// library screen_headless; no program links it): keys come from a scripted
// queue, presenting only records what was shown, and the active page is read
// back as rows of characters and attributes. The backend calls the platform
// layer and cp437; headless_reset, the harness's start of a test, also puts
// the library above back to its start through win_reset.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/platform.h"

// Thrown by key_read when the test's key script is used up, so that a test
// fails with a clear message instead of waiting for ever.
struct HeadlessOutOfKeys : std::runtime_error {
    HeadlessOutOfKeys() : std::runtime_error("headless screen: the test ran out of scripted keys") {}
};

struct HeadlessBackend : PlatformBackend {
    uint8_t mode = 3;  // what the video BIOS reports
    uint8_t page = 0;
    std::deque<uint16_t> keys;  // the scripted key words, front first
    int presents = 0;           // how often the page was shown
    std::vector<uint8_t> shown; // the page as last shown (empty before)
    int shown_col = -1, shown_row = -1;

    uint8_t video_mode() override { return mode; }
    uint8_t active_page() override { return page; }
    void present(const uint8_t *page_bytes, int cursor_col, int cursor_row) override;
    bool key_waiting() override { return !keys.empty(); }
    uint16_t key_read() override;  // throws HeadlessOutOfKeys when none is left
    // Returns at once while keys are left; otherwise looks at the descriptors
    // for up to timeout_ms, and a wait with no limit that nothing ends throws
    // HeadlessOutOfKeys (nothing scripted can come any more).
    int input_wait(const int *fds, int count, int timeout_ms) override;
    int last_wait_ms = -2;  // the timeout of the last wait that found no key
};

// The one headless backend.
HeadlessBackend &headless();

// Starts a test on a clean machine: installs the headless backend with the
// given mode and page and no keys, an 80 x 25 page (platform_set_page_size),
// blanks all video memory to (20h, 07h), puts
// every cursor at (0, 0) (platform_reset), and returns the screen library to
// its state at start (win_reset: video globals, region, mouse off, no
// windows). Call win_init or video_init afterwards as the program would.
void headless_reset(uint8_t mode = 3, uint8_t page = 0);

// Appends key words to the script.
void headless_keys(std::initializer_list<uint16_t> keys);
// Appends the key words of the characters of text (US layout, key_for_char).
void headless_type(const char *text);

// Reading back the active page (what the page shows now).
uint8_t headless_char(int col, int row);
uint8_t headless_attr(int col, int row);
// count raw code page 437 characters of a row from col.
std::string headless_chars(int col, int row, int count);
// The same as UTF-8, the box drawing, shade and block characters (B0h..DFh)
// shown as their glyphs, other bytes outside 20h..7Eh as <hh>.
std::string headless_glyphs(int col, int row, int count);
// The attributes of count cells as two hex digits each, separated by blanks:
// "1E 1E 70".
std::string headless_attrs(int col, int row, int count);
// Rows of a rectangle, as headless_glyphs and headless_attrs give them.
std::vector<std::string> headless_text_rows(int col, int row, int width, int height);
std::vector<std::string> headless_attr_rows(int col, int row, int width, int height);
// The whole page as bytes (4000 for 80 x 25), to compare before and after.
std::vector<uint8_t> headless_page();
// Fills the active page with a pattern in which neighbouring cells differ in
// both character and attribute, so that a misplaced restore shows.
void headless_fill_pattern();
