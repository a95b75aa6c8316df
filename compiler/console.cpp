// mkdeck's console on a terminal: a teletype into the video page (the reporter's
// "Pass %d(" and counts, the line ends between messages) over the row backend
// of the screen library, which shows the cursor's row on /dev/tty whenever the
// cursor is placed.
#include "compiler/console.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "deckwrite/diag.h"
#include "screen/platform.h"
#include "screen/region.h"
#include "screen/tty_row.h"
#include "screen/video.h"

namespace {

constexpr unsigned char PLAIN_ATTR = TTY_ROW_PLAIN_ATTR;  // the terminal's own colours

// Moves every row up by one and blanks the last, as the screen scrolls.
void console_scroll_page() {
    std::memmove(video_cell(0, 0), video_cell(0, 1), SCREEN_ROW_BYTES * (SCREEN_ROWS - 1));
    vid_fill(video_cell(0, SCREEN_ROWS - 1), ' ', PLAIN_ATTR, SCREEN_COLS);
}

struct TtyConsole : DiagConsole {
    bool stdout_on_screen = false;  // standard output shows on the same screen

    // Writes text at the cursor like the console device: CR to column 0, LF to
    // the next row (scrolling at the bottom), a full row wraps. `shown` text
    // goes to the terminal; text that standard output already put there only
    // moves the page along.
    void teletype(const char *text, bool shown) {
        int col = 0, row = 0;
        video_get_cursor(&col, &row);
        for (const char *p = text; *p; p++) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == '\r') {
                col = 0;
                continue;
            }
            if (c != '\n') {
                vid_fill(video_cell(col, row), c, PLAIN_ATTR, 1);
                if (++col < SCREEN_COLS) continue;
            }
            if (shown) {
                platform_set_cursor(video_page, col, row);
                platform_present();
                backend.write("\n");
            }
            col = 0;
            if (++row == SCREEN_ROWS) {
                console_scroll_page();
                row = SCREEN_ROWS - 1;
            }
        }
        if (shown)
            video_set_cursor(col, row);
        else
            platform_set_cursor(video_page, col, row);
    }

    void write(const char *text) override {
        teletype(text, true);
        int col = 0, row = 0;
        video_get_cursor(&col, &row);
        line_open = col > 0 ? 1 : 0;
    }
    void get_cursor(int *col, int *row) override { video_get_cursor(col, row); }
    void set_cursor(int col, int row) override { video_set_cursor(col, row); }
    void stdout_written(const char *text) override {
        if (!stdout_on_screen) return;
        teletype(text, false);
        int col = 0, row = 0;
        video_get_cursor(&col, &row);
        line_open = col > 0 ? 1 : 0;
    }

    TtyRowBackend backend;
    // The console's last line (the progress line) is not ended. A signal
    // handler reads it (console_interrupted).
    volatile sig_atomic_t line_open = 0;
};

TtyConsole tty_console;
bool on_terminal = false;

}  // namespace

bool console_open() {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    on_terminal = fd >= 0;
    if (on_terminal) {
        tty_console.backend.fd = fd;
        tty_console.stdout_on_screen = ::isatty(STDOUT_FILENO) == 1;
        platform_set_backend(&tty_console.backend);
    }
    video_init(nullptr, 0);
    if (on_terminal) {
        vid_fill(video_cell(0, 0), ' ', PLAIN_ATTR, SCREEN_COLS * SCREEN_ROWS);
        platform_set_cursor(video_page, 0, 0);
        diag_set_console(&tty_console);
    }
    return on_terminal;
}

bool console_on_terminal() { return on_terminal; }

void console_fail_line(const char *text) {
    std::fflush(stdout);
    if (!on_terminal) {
        std::fprintf(stderr, "%s\n", text);
        std::fflush(stderr);
        return;
    }
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    region_print(0, row, text, 0x87, 80, 1);
    // The line is ended, so that the shell's prompt starts on a line of its own.
    tty_console.write("\r\n");
}

void console_close() {
    if (!on_terminal) return;
    std::fflush(stdout);
    // A progress line still open (standard output went elsewhere) is ended, so
    // that what follows on the terminal starts on a line of its own.
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    if (tty_console.line_open && col > 0) tty_console.write("\r\n");
    diag_set_console(nullptr);
    platform_set_backend(nullptr);
    ::close(tty_console.backend.fd);
    tty_console.backend.fd = -1;
    on_terminal = false;
}

void console_interrupted() {
    if (!on_terminal) return;
    static const char reset[] = "\x1b[0m\r\n";
    // Plain attributes in any case; the line end only when a line is open.
    size_t n = tty_console.line_open ? sizeof reset - 1 : sizeof reset - 3;
    ssize_t written = ::write(tty_console.backend.fd, reset, n);
    (void)written;  // the display is a courtesy
}
