// Row backend: one row of the page as a terminal line, with SGR attributes.
#include "screen/tty_row.h"

#include <unistd.h>

namespace {

// The SGR sequence that sets attribute attr, from the terminal's plain state.
std::string tty_row_sgr(uint8_t attr) {
    if (attr == TTY_ROW_PLAIN_ATTR) return "\x1b[0m";
    std::string s = "\x1b[0";
    if (attr & ATTR_BLINK) s += ";5";
    // Plain colours are left out even when blinking, so the terminal's own stay in force after the
    // leading 0.
    if ((attr & ~ATTR_BLINK) != TTY_ROW_PLAIN_ATTR) {
        int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
        s += ";" + std::to_string((attr & ATTR_BRIGHT ? 90 : 30) + PC_TO_ANSI[fg]);
        s += ";" + std::to_string(40 + PC_TO_ANSI[bg]);
    }
    return s + "m";
}

char tty_row_glyph(uint8_t c) { return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?'; }

}  // namespace

std::string tty_row_bytes(const uint8_t *cells, int col) {
    // Blanks left of the cursor are written too; a blank row with col 0 leaves -1 and prints no
    // cell.
    int last = col - 1;
    for (int x = 0; x < SCREEN_COLS; x++)
        if (cells[2 * x] != ' ' || cells[2 * x + 1] != TTY_ROW_PLAIN_ATTR) last = x;
    // Keeps a cursor column beyond the row from making the loop read past its cells.
    if (last >= SCREEN_COLS) last = SCREEN_COLS - 1;
    std::string bytes = "\r";
    uint8_t attr = TTY_ROW_PLAIN_ATTR;
    for (int x = 0; x <= last; x++) {
        uint8_t a = cells[2 * x + 1];
        if (a != attr) bytes += tty_row_sgr(attr = a);
        bytes += tty_row_glyph(cells[2 * x]);
    }
    // Resetting before the erase keeps a coloured background out of the cleared part; the return
    // lets the move below count from column 0.
    bytes += "\x1b[0m\x1b[K\r";
    // Skipped for 0, because terminals take a count of 0 as 1.
    if (col > 0) bytes += "\x1b[" + std::to_string(col) + "C";
    return bytes;
}

void TtyRowBackend::present(const uint8_t *page, int col, int row) {
    if (row < 0 || row >= SCREEN_ROWS) return;
    write(tty_row_bytes(page + row * SCREEN_ROW_BYTES, col));
}

void TtyRowBackend::write(const std::string &bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A short write resumes where it stopped; an error or a zero result drops the rest.
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}
