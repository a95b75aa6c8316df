// Row backend of the platform layer: shows the cursor's row of the video page
// on a terminal, as a line printed with plain escape sequences (SGR colours,
// erase to the end of the line, cursor forward), so that what the terminal
// showed before stays above it. For a program whose screen output is a line at
// a time (mkdeck's console). Calls the platform layer and the system's write;
// no terminal library.
#pragma once

#include <cstdint>
#include <string>

#include "screen/platform.h"

// The attribute the terminal's own colours stand for: light grey on black.
constexpr uint8_t TTY_ROW_PLAIN_ATTR = 0x07;

struct TtyRowBackend final : PlatformBackend {
    int fd = -1;  // the terminal, open for writing; not owned

    uint8_t video_mode() override { return 3; }
    uint8_t active_page() override { return 0; }
    // Writes tty_row_bytes of the cursor's row; a cursor off the page shows nothing.
    void present(const uint8_t *page, int cursor_col, int cursor_row) override;
    // No keyboard: nothing is ever waiting, and a read gives 0.
    bool key_waiting() override { return false; }
    uint16_t key_read() override { return 0; }

    // Writes bytes to the terminal as they are. The display is a courtesy: a
    // failed write loses only what it would have shown.
    void write(const std::string &bytes) const;
};

// The terminal bytes that show one row of the page (SCREEN_COLS cells of
// character and attribute) with the cursor at `col`: the row redrawn from
// column 0 up to its last cell that is not a plain blank (attributes as SGR
// sequences, characters outside 20h..7Eh as '?'), the rest of the line
// cleared, the cursor moved to its column.
std::string tty_row_bytes(const uint8_t *row_cells, int col);
