// Row backend: the terminal bytes of one row of the page, and the row the
// backend shows for the cursor.
#include "screen/tty_row.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

struct Row {
    uint8_t cells[SCREEN_ROW_BYTES];
    Row() { clear(); }
    void clear() {
        for (int x = 0; x < SCREEN_COLS; x++) cells[2 * x] = ' ', cells[2 * x + 1] = TTY_ROW_PLAIN_ATTR;
    }
    void text(int col, const char *s, uint8_t attr = TTY_ROW_PLAIN_ATTR) {
        for (int i = 0; s[i]; i++) cells[2 * (col + i)] = static_cast<uint8_t>(s[i]), cells[2 * (col + i) + 1] = attr;
    }
};

TEST(TtyRow, BytesRedrawTheRowWithItsAttributes) {
    Row row;
    row.text(0, "Pass 1(12)");
    EXPECT_EQ(tty_row_bytes(row.cells, 10), "\rPass 1(12)\x1b[0m\x1b[K\r\x1b[10C");
    EXPECT_EQ(tty_row_bytes(row.cells, 0), "\rPass 1(12)\x1b[0m\x1b[K\r");

    // The failure line: blinking light grey on black, then a bright cell.
    row.text(0, "Failed", 0x87);
    row.cells[2 * 6 + 1] = 0x1E;  // yellow on blue under the '(' of the old text
    EXPECT_EQ(tty_row_bytes(row.cells, 6), "\r\x1b[0;5mFailed\x1b[0;93;44m(\x1b[0m12)\x1b[0m\x1b[K\r\x1b[6C");
    // A cursor beyond the text keeps the cells up to it.
    row.clear();
    EXPECT_EQ(tty_row_bytes(row.cells, 3), "\r   \x1b[0m\x1b[K\r\x1b[3C");
    // Characters the line cannot show plainly; the last column is the limit.
    row.text(78, "\xC9x");
    EXPECT_EQ(tty_row_bytes(row.cells, 0), "\r" + std::string(78, ' ') + "?x\x1b[0m\x1b[K\r");
}

// Each PC colour as the terminal numbers it, in the foreground (dark and
// bright) and the background.
TEST(TtyRow, PcColoursBecomeTerminalColours) {
    const struct { uint8_t attr; const char *sgr; } cases[] = {
        {0x01, "\x1b[0;34;40m"}, {0x02, "\x1b[0;32;40m"}, {0x03, "\x1b[0;36;40m"},
        {0x04, "\x1b[0;31;40m"}, {0x05, "\x1b[0;35;40m"}, {0x06, "\x1b[0;33;40m"},
        {0x0F, "\x1b[0;97;40m"}, {0x08, "\x1b[0;90;40m"}, {0x70, "\x1b[0;30;47m"},
        {0x1E, "\x1b[0;93;44m"}, {0x4F, "\x1b[0;97;41m"}, {0x60, "\x1b[0;30;43m"},
        {0xCE, "\x1b[0;5;93;41m"},
    };
    for (const auto &c : cases) {
        Row row;
        row.text(0, "#", c.attr);
        EXPECT_EQ(tty_row_bytes(row.cells, 0), "\r" + std::string(c.sgr) + "#\x1b[0m\x1b[K\r")
            << std::hex << int(c.attr);
    }
}

// present writes the cursor's row and nothing for a cursor off the page.
TEST(TtyRow, PresentShowsTheCursorsRow) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    static uint8_t page[SCREEN_ROWS * SCREEN_ROW_BYTES];
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; i++) page[2 * i] = ' ', page[2 * i + 1] = TTY_ROW_PLAIN_ATTR;
    std::memcpy(page + 3 * SCREEN_ROW_BYTES, "o\x07k\x07", 4);
    TtyRowBackend backend;
    backend.fd = fds[1];
    backend.present(page, 2, 3);
    backend.present(page, 0, SCREEN_ROWS);
    backend.present(page, 0, -1);
    char got[256];
    ssize_t n = read(fds[0], got, sizeof got);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(got, static_cast<size_t>(n)), "\rok\x1b[0m\x1b[K\r\x1b[2C");
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
