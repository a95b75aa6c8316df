// Terminal backend: the video page on the controlling terminal through
// ncursesw, centred on a terminal larger than the page, keys decoded into BIOS
// key words and mouse reports into the state of a mouse driver. Calls the
// platform layer (platform.h), cp437 and key_decode, and implements the mouse
// driver interface of mouse.h; nothing above them.
#include "screen/tty_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <string>

#include <curses.h>
#include <term.h>

#include "screen/cp437.h"
#include "screen/key_decode.h"
#include "screen/mouse.h"
#include "screen/platform.h"

namespace {

constexpr int PAGE_CELLS_MAX = PAGE_COLS_MAX * PAGE_ROWS_MAX;
constexpr int ESCAPE_DELAY_MS = 25;  // ESC alone is the Esc key after this
constexpr int WATCH_MAX = 16;        // descriptors a wait looks at beside the terminal
constexpr uint32_t TTY_MOUSE_VECTOR = 0xF000E000;  // what "the driver's vector" holds

// curses numbers its colours as the terminal does (PC_TO_ANSI).
static_assert(COLOR_BLUE == PC_TO_ANSI[1] && COLOR_CYAN == PC_TO_ANSI[3] && COLOR_RED == PC_TO_ANSI[4] &&
              COLOR_YELLOW == PC_TO_ANSI[6] && COLOR_WHITE == PC_TO_ANSI[7]);

short tty_pc_colour(int pc) { return static_cast<short>(PC_TO_ANSI[pc & 7]); }

enum class Palette { MONO, EIGHT, SIXTEEN };

struct TtyState {
    bool installed = false;
    bool taken = false;
    bool signals_set = false;
    int fd = -1;                 // the controlling terminal
    FILE *in = nullptr, *out = nullptr;
    SCREEN *screen = nullptr;
    int mode = -1;               // video mode reported: 3 or 7, -1 not known yet
    Palette palette = Palette::MONO;
    int escape_delay = ESCAPE_DELAY_MS;
    wchar_t glyph[256] = {};     // what each character code is drawn as
    uint8_t page[PAGE_CELLS_MAX * 2] = {};   // the page last presented
    int cursor_col = -1, cursor_row = -1;
    uint8_t shown[PAGE_CELLS_MAX * 2] = {};  // what the terminal window holds
    bool follow = false;         // the page has the terminal's size
    bool plain = false;          // line and block glyphs drawn in ASCII
    bool page_changed = false;   // and that size changed since the program last heard
    bool shown_valid = false;
    volatile sig_atomic_t resized = 0;
    bool noticing = false;       // the "terminal too small" notice is up
    int off_col = 0, off_row = 0;  // the terminal cell of the page's top left
    bool has_mouse = false;      // terminfo says the terminal reports the mouse
    bool known = false;          // terminfo knows the terminal type
    bool addressable = false;    // and it can move the cursor to any cell
    std::string pending;         // bytes read, not decoded yet
    int wake[2] = {-1, -1};      // a pipe the size-change handler writes to, so that a wait ends
    std::deque<uint16_t> keys;   // key words decoded, not read yet
};

TtyState tty;

// The mouse as the terminal reports it, in page cells. Reporting is switched
// on at the terminal once the program uses the mouse, and only while the
// terminal is taken: a terminal handed back selects text with its mouse again.
struct TtyMouseState {
    bool wanted = false;                // the program has used the mouse driver
    volatile sig_atomic_t on = 0;       // reporting is switched on at the terminal
    uint16_t held = 0;                  // MOUSE_LEFT | MOUSE_RIGHT down
    int col = 0, row = 0;               // pointer cell on the page
    uint16_t presses[2] = {}, releases[2] = {};  // left, right since last asked
    int wheel = 0;                      // notches since last asked
};

TtyMouseState tty_mouse;

// Button press and release, motion while a button is held, SGR coordinates
// (no column limit); switched off in the reverse order.
constexpr char TTY_MOUSE_ON[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char TTY_MOUSE_OFF[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// ---- terminal capabilities -------------------------------------------------

// A string capability of the terminal set up last, present and not empty.
bool tty_has_string(const char *name) {
    const char *value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char *>(-1) && *value != '\0';
}

// Colours of the terminal as terminfo describes it, looked up without taking
// the terminal over (the mode is asked for before the first draw).
Palette tty_palette_of(int colours, int pairs) {
    if (colours >= 16 && pairs >= 1 + 16 * 8) return Palette::SIXTEEN;
    if (colours >= 8 && pairs >= 64) return Palette::EIGHT;
    return Palette::MONO;
}

void tty_learn_palette() {
    if (tty.mode >= 0) return;
    TERMINAL *current = cur_term;
    int err = 0;
    int colours = 0, pairs = 0;
    if (setupterm(nullptr, tty.fd, &err) == OK) {
        colours = tigetnum("colors");
        pairs = tigetnum("pairs");
        tty.has_mouse = tty_has_string("kmous");
        tty.known = true;
        tty.addressable = tty_has_string("cup");
        del_curterm(cur_term);
    }
    set_curterm(current);
    tty.palette = tty_palette_of(colours, pairs);
    tty.mode = tty.palette == Palette::MONO ? 7 : 3;
}

// ncursesw draws wide characters as blanks unless the character type locale
// is UTF-8, so a non-UTF-8 environment gets C.UTF-8 for that category only.
void tty_set_locale() {
    std::setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

int tty_escape_delay() {
    const char *env = std::getenv("ESCDELAY");
    if (!env || !*env) return ESCAPE_DELAY_MS;
    char *end = nullptr;
    long ms = std::strtol(env, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) return ESCAPE_DELAY_MS;
    return static_cast<int>(ms);
}

// The line, shade and block glyphs in ASCII: lines "-" and "|", every corner,
// tee and cross "+", shades and blocks "#" (the lightest shade ":"), the
// small square "#", the arrows "^ v < >" and the up-down arrow "=".
wchar_t tty_plain_glyph(int code, wchar_t glyph) {
    if (code == 0xC4 || code == 0xCD) return L'-';
    if (code == 0xB3 || code == 0xBA) return L'|';
    if (code == 0xB0 || code == 0xB1) return L':';
    if (code == 0xB2 || (code >= 0xDB && code <= 0xDF) || code == 0xFE) return L'#';
    if (code >= 0xB4 && code <= 0xDA) return L'+';
    switch (code) {
    case 0x18: case 0x1E: return L'^';
    case 0x19: case 0x1F: return L'v';
    case 0x1A: case 0x10: return L'>';
    case 0x1B: case 0x11: return L'<';
    case 0x12: case 0x1D: return L'=';
    default: return glyph;
    }
}

void tty_make_glyphs() {
    for (int code = 0; code < 256; code++) {
        char32_t ch = cp437_to_unicode(static_cast<uint8_t>(code));
        tty.glyph[code] = wcwidth(static_cast<wchar_t>(ch)) == 1 ? static_cast<wchar_t>(ch) : L'?';
        if (tty.plain) tty.glyph[code] = tty_plain_glyph(code, tty.glyph[code]);
    }
}

// Eight-colour terminals (64 pairs) draw bright foregrounds through bold and
// need all 64 pairs: pair 0 is the terminal's default, declared grey on black,
// and takes the place of the pair that grey on black would otherwise have.
short tty_pair8(int fg, int bg) {
    int n = bg * 8 + fg;
    if (n == 7) return 0;
    if (n == 0) return 7;
    return static_cast<short>(n);
}

void tty_init_colours() {
    if (tty.palette == Palette::MONO || !has_colors()) {
        tty.palette = Palette::MONO;
        return;
    }
    start_color();
    if (tty.palette == Palette::EIGHT) {
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        for (int bg = 0; bg < 8; bg++)
            for (int fg = 0; fg < 8; fg++)
                if (short pair = tty_pair8(fg, bg)) init_pair(pair, tty_pc_colour(fg), tty_pc_colour(bg));
        return;
    }
    for (int bg = 0; bg < 8; bg++)
        for (int fg = 0; fg < 16; fg++)
            init_pair(static_cast<short>(1 + bg * 16 + fg),
                      static_cast<short>(tty_pc_colour(fg) + (fg & 8)), tty_pc_colour(bg));
}

// ---- mouse reporting -------------------------------------------------------------

// Writes to the terminal past ncurses' buffer; safe in a signal handler.
void tty_write_raw(const char *bytes, size_t size) {
    int fd = fileno(tty.out);
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void tty_mouse_reporting(bool on) {
    if (on == (tty_mouse.on != 0)) return;
    std::fflush(tty.out);  // what ncurses has queued goes first
    if (on) tty_write_raw(TTY_MOUSE_ON, sizeof TTY_MOUSE_ON - 1);
    else tty_write_raw(TTY_MOUSE_OFF, sizeof TTY_MOUSE_OFF - 1);
    tty_mouse.on = on ? 1 : 0;
}

// In a signal handler: reporting off, with nothing but write.
void tty_mouse_off_now() {
    if (!tty_mouse.on) return;
    tty_write_raw(TTY_MOUSE_OFF, sizeof TTY_MOUSE_OFF - 1);
    tty_mouse.on = 0;
}

// The program uses the mouse: reporting from now on while the terminal is taken.
void tty_mouse_use() {
    if (tty_mouse.wanted) return;
    tty_mouse.wanted = true;
    if (tty.taken) tty_mouse_reporting(true);
}

// ---- signals and exit --------------------------------------------------------

void tty_on_fatal(int sig) {
    int saved = errno;
    tty_mouse_off_now();
    if (tty.taken) endwin();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered when the handler returns: the default action
    errno = saved;
}

// A size change: noted, and the wait on the terminal woken through the pipe.
void tty_on_winch(int) {
    int saved = errno;
    tty.resized = 1;
    if (tty.wake[1] >= 0) {
        ssize_t n = write(tty.wake[1], "", 1);  // a full pipe has woken the wait already
        (void)n;
    }
    errno = saved;
}

// Set while tty_on_stop waits for SIGCONT: it draws the page again itself.
volatile sig_atomic_t tty_stopping = 0;

void tty_on_stop(int) {
    int saved = errno;
    tty_stopping = 1;
    bool was_taken = tty.taken;
    bool was_reporting = tty_mouse.on != 0;
    tty_mouse_off_now();
    if (was_taken) endwin();
    struct sigaction ours {}, dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &old);
    std::raise(SIGTSTP);  // stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    if (was_taken) {
        clearok(curscr, TRUE);
        wrefresh(stdscr);
    }
    if (was_reporting) {
        tty_write_raw(TTY_MOUSE_ON, sizeof TTY_MOUSE_ON - 1);
        tty_mouse.on = 1;
    }
    tty_stopping = 0;
    errno = saved;
}

// A stop the program could not see (SIGSTOP): while it lasted the shell had
// the terminal, set its own modes and wrote over the page. On SIGCONT the
// program's modes are set again and the page is drawn again.
void tty_on_continue(int) {
    if (tty_stopping || !tty.taken) return;
    int saved = errno;
    reset_prog_mode();
    clearok(curscr, TRUE);
    wrefresh(stdscr);
    if (tty_mouse.on) tty_write_raw(TTY_MOUSE_ON, sizeof TTY_MOUSE_ON - 1);
    errno = saved;
}

void tty_catch(int sig, void (*handler)(int)) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_DFL) return;  // the program has its own wish
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void tty_at_exit() { tty_release(); }

// The signals whose default action ends the program: each hands the terminal
// back first. Ctrl-\ (SIGQUIT) still reaches the program; the faults (a
// crash, an abort) leave their core as before.
constexpr int tty_fatal_signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGABRT, SIGSEGV,
                                     SIGBUS,  SIGFPE,  SIGILL,  SIGSYS,  SIGPIPE, SIGALRM,
                                     SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// Set before the terminal is first taken, so that ncurses leaves these
// signals to us (it takes only those still at their default).
void tty_set_signals() {
    if (tty.signals_set) return;
    tty.signals_set = true;
    for (int sig : tty_fatal_signals) tty_catch(sig, tty_on_fatal);
    tty_catch(SIGTSTP, tty_on_stop);
    tty_catch(SIGCONT, tty_on_continue);
    // Ours rather than ncurses': the keys are read from the terminal here,
    // not through ncurses, which would report the change only to a read.
    tty_catch(SIGWINCH, tty_on_winch);
    std::atexit(tty_at_exit);
}

// ---- taking the terminal over --------------------------------------------------

void tty_set_modes() {
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // escape sequences are decoded by key_decode
    meta(stdscr, TRUE);
    set_escdelay(tty.escape_delay);
    // ncurses reads no input here, so it need not cut a drawing short
    // when keys are waiting.
    typeahead(-1);
}

void tty_open_screen() {
    tty_learn_palette();
    tty_set_locale();
    tty_make_glyphs();
    tty.escape_delay = tty_escape_delay();
    tty_set_signals();
    use_tioctl(TRUE);
    const char *term = std::getenv("TERM");
    // A terminal that cannot move its cursor (TERM=dumb, a printing terminal)
    // would show the page as a stream of cells one after another: refused
    // before anything is sent to it.
    if (tty.known && !tty.addressable) {
        std::fprintf(stderr, "The terminal type \"%s\" cannot move the cursor; the full-screen display cannot start\n",
                     term ? term : "");
        std::exit(1);
    }
    // A type terminfo does not know is refused without asking newterm, which
    // would fail the same way.
    if (tty.known) tty.screen = newterm(nullptr, tty.out, tty.in);
    if (!tty.screen) {
        std::fprintf(stderr, "The terminal type \"%s\" is not known; the full-screen display cannot start\n",
                     term ? term : "");
        std::exit(1);
    }
    tty_init_colours();
}

// The terminal's size now; false when it cannot be asked.
bool tty_size(int *cols, int *rows) {
    struct winsize ws {};
    if (ioctl(tty.fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    *cols = ws.ws_col;
    *rows = ws.ws_row;
    return true;
}

// A page that follows the terminal takes its size (within the page's
// limits); a change is the program's to hear of (KEYW_RESIZED).
void tty_follow_page() {
    int cols = 0, rows = 0;
    if (!tty.follow || !tty_size(&cols, &rows)) return;
    int before_cols = page_cols(), before_rows = page_rows();
    platform_set_page_size(cols, rows);
    if (page_cols() == before_cols && page_rows() == before_rows) return;
    tty.shown_valid = false;
    tty.page_changed = true;
    std::memset(tty.page, 0, sizeof tty.page);
}

// The size ncurses works with follows the terminal's (ncurses reads no keys
// here, so it hears of no change itself), and the page follows too.
void tty_follow_size() {
    int cols = 0, rows = 0;
    if (tty.screen && tty_size(&cols, &rows) && (rows != LINES || cols != COLS)) resizeterm(rows, cols);
    tty_follow_page();
}

void tty_take() {
    if (tty.taken) return;
    if (!tty.screen) {
        tty_open_screen();
    } else {
        reset_prog_mode();
        clearok(curscr, TRUE);
        tty_follow_size();
    }
    tty.taken = true;
    tty_set_modes();
    werase(stdscr);
    tty.shown_valid = false;
    if (tty_mouse.wanted) tty_mouse_reporting(true);
}

// ---- drawing ---------------------------------------------------------------------

void tty_cell(cchar_t *cell, uint8_t ch, uint8_t attr) {
    wchar_t text[2] = {tty.glyph[ch], L'\0'};
    attr_t look = (attr & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    switch (tty.palette) {
    case Palette::SIXTEEN:
        pair = static_cast<short>(1 + bg * 16 + fg);
        break;
    case Palette::EIGHT:
        pair = tty_pair8(fg & 7, bg);
        if (fg & 8) look |= A_BOLD;
        break;
    case Palette::MONO:  // the monochrome adapter's attributes
        if (bg == 7 && (fg & 7) == 0) look |= A_REVERSE;
        else if (bg == 0 && (fg & 7) == 0) text[0] = L' ';  // invisible
        else if ((fg & 7) == 1) look |= A_UNDERLINE;
        if (fg & 8) look |= A_BOLD;
        break;
    }
    setcchar(cell, text, look, pair, nullptr);
}

bool tty_size_ok() { return COLS >= page_cols() && LINES >= page_rows(); }

// The page sits in the middle of a terminal larger than it (an odd cell left
// over goes to the right and the bottom). When that place moves, the terminal
// window is cleared and the whole page drawn there.
void tty_place_page() {
    int col = (COLS - page_cols()) / 2, row = (LINES - page_rows()) / 2;
    if (col < 0) col = 0;
    if (row < 0) row = 0;
    if (col == tty.off_col && row == tty.off_row) return;
    tty.off_col = col;
    tty.off_row = row;
    werase(stdscr);
    tty.shown_valid = false;
}

// Writes the cells that differ from what the terminal window holds.
void tty_draw_page() {
    tty_place_page();
    const int cols = page_cols(), cells = cols * page_rows();
    for (int i = 0; i < cells; i++) {
        uint8_t ch = tty.page[2 * i], attr = tty.page[2 * i + 1];
        if (tty.shown_valid && tty.shown[2 * i] == ch && tty.shown[2 * i + 1] == attr) continue;
        cchar_t cell;
        tty_cell(&cell, ch, attr);
        mvwadd_wchnstr(stdscr, tty.off_row + i / cols, tty.off_col + i % cols, &cell, 1);
    }
    std::memcpy(tty.shown, tty.page, 2 * static_cast<size_t>(cells));
    tty.shown_valid = true;
    bool on_page = tty.cursor_col >= 0 && tty.cursor_col < cols && tty.cursor_row >= 0 &&
                   tty.cursor_row < page_rows();
    if (on_page) {
        curs_set(1);
        wmove(stdscr, tty.off_row + tty.cursor_row, tty.off_col + tty.cursor_col);
    } else {
        curs_set(0);
    }
    wrefresh(stdscr);
}

void tty_show_notice() {
    werase(stdscr);
    tty.shown_valid = false;
    char line[160];
    std::snprintf(line, sizeof line, "The terminal is %dx%d; this program needs %dx%d.\n", COLS, LINES,
                  page_cols(), page_rows());
    mvwaddstr(stdscr, 0, 0, line);
    waddstr(stdscr, "Make the terminal larger, or press Esc to quit.");
    curs_set(0);
    wrefresh(stdscr);
}

// The terminal changed its size (or came back): everything is drawn again.
void tty_redraw() {
    clearok(curscr, TRUE);
    werase(stdscr);
    tty.shown_valid = false;
    if (tty_size_ok()) tty_draw_page();
    else tty_show_notice();
}

[[noreturn]] void tty_quit_small() {
    tty_release();
    std::fprintf(stderr, "Quit: the terminal is smaller than %dx%d\n", page_cols(), page_rows());
    std::exit(1);
}

// ---- keys --------------------------------------------------------------------------

[[noreturn]] void tty_lost() {
    tty_release();
    std::fprintf(stderr, "The terminal was closed\n");
    std::exit(1);
}

// Waits up to timeout_ms (-1: no limit) for the terminal to send something
// or change its size, or for one of the `count` descriptors in `fds` to be
// readable, and reads what the terminal sent. Returns the index in fds of a
// readable descriptor, else -1; *arrived tells whether the terminal sent
// bytes or changed its size. Nothing else wakes it.
int tty_wait_input(const int *fds, int count, int timeout_ms, bool *arrived) {
    *arrived = false;
    pollfd polled[2 + WATCH_MAX];
    count = count < WATCH_MAX ? count : WATCH_MAX;
    polled[0] = {tty.fd, POLLIN, 0};
    polled[1] = {tty.wake[0], POLLIN, 0};
    for (int i = 0; i < count; i++) polled[2 + i] = {fds[i], POLLIN, 0};
    if (tty.resized) timeout_ms = 0;
    int n = poll(polled, static_cast<nfds_t>(2 + count), timeout_ms);
    if (n > 0 && polled[1].revents != 0) {
        char drained[64];
        while (read(tty.wake[0], drained, sizeof drained) > 0) {}
    }
    if (n > 0 && polled[0].revents != 0) {
        char bytes[4096];
        ssize_t got = read(tty.fd, bytes, sizeof bytes);
        if (got > 0) {
            tty.pending.append(bytes, static_cast<size_t>(got));
            *arrived = true;
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            tty_lost();
        }
    }
    if (tty.resized) *arrived = true;
    if (n > 0)
        for (int i = 0; i < count; i++)
            if (polled[2 + i].revents != 0) return i;
    return -1;
}

bool tty_read_input(int timeout_ms) {
    bool arrived = false;
    tty_wait_input(nullptr, 0, timeout_ms, &arrived);
    return arrived;
}

void tty_after_input() {
    if (!tty.resized) return;
    tty.resized = 0;
    tty_follow_size();
    tty_redraw();
}

void tty_queue_key(uint16_t key) {
    if (key == 0) return;
    if (!tty.noticing) {
        tty.keys.push_back(key);
        return;
    }
    if (key == KEYW_ESC) tty_quit_small();  // other keys on the notice are dropped
}

// A report of the terminal's mouse, in terminal cells, as the driver's state
// in page cells. A press outside the page is no press on it (a release always
// counts for the button it ends); the pointer's cell stays on the page.
void tty_mouse_report(const TermMouse &m) {
    int col = m.col - tty.off_col, row = m.row - tty.off_row;
    bool on_page = col >= 0 && col < page_cols() && row >= 0 && row < page_rows();
    tty_mouse.col = col < 0 ? 0 : col >= page_cols() ? page_cols() - 1 : col;
    tty_mouse.row = row < 0 ? 0 : row >= page_rows() ? page_rows() - 1 : row;
    auto bit_of = [](int button) { return button == 0 ? MOUSE_LEFT : button == 2 ? MOUSE_RIGHT : 0; };
    switch (m.action) {
    case TermMouseAction::PRESS:
        if (int bit = bit_of(m.button); on_page && bit != 0) {
            tty_mouse.held = static_cast<uint16_t>(tty_mouse.held | bit);
            tty_mouse.presses[bit / 2]++;
        }
        break;
    case TermMouseAction::RELEASE:
        for (int bit : {MOUSE_LEFT, MOUSE_RIGHT}) {
            bool ends = m.button < 0 || bit_of(m.button) == bit;
            if (!ends || !(tty_mouse.held & bit)) continue;
            tty_mouse.held = static_cast<uint16_t>(tty_mouse.held & ~bit);
            tty_mouse.releases[bit / 2]++;
        }
        break;
    case TermMouseAction::WHEEL_UP:
        if (on_page) tty_mouse.wheel--;
        break;
    case TermMouseAction::WHEEL_DOWN:
        if (on_page) tty_mouse.wheel++;
        break;
    case TermMouseAction::MOTION:
    case TermMouseAction::NONE:
        break;
    }
}

// Turns the characters read into key words and mouse state. An unfinished
// escape sequence waits the escape delay for the rest of it.
void tty_decode_pending() {
    while (!tty.pending.empty()) {
        KeyDecode d = key_decode(tty.pending, true);
        if (d.used == 0) {
            if (tty_read_input(tty.escape_delay)) {
                tty_after_input();
                continue;
            }
            d = key_decode(tty.pending, false);
        }
        tty.pending.erase(0, d.used);
        if (d.mouse.action == TermMouseAction::NONE) tty_queue_key(d.key);
        else if (!tty.noticing) tty_mouse_report(d.mouse);
    }
}

void tty_fill_keys(int timeout_ms) {
    if (!tty_read_input(timeout_ms)) return;
    tty_after_input();
    tty_decode_pending();
}

// Shows the notice until the terminal is large enough again.
void tty_wait_for_size() {
    if (tty_size_ok()) return;
    tty_show_notice();
    tty.noticing = true;
    while (!tty_size_ok()) tty_fill_keys(-1);
    tty.noticing = false;
    tty_redraw();
}

// ---- the backend -------------------------------------------------------------------

struct TtyBackend final : PlatformBackend {
    uint8_t video_mode() override {
        tty_learn_palette();
        return static_cast<uint8_t>(tty.mode);
    }
    uint8_t active_page() override { return 0; }
    void present(const uint8_t *page, int cursor_col, int cursor_row) override {
        std::memcpy(tty.page, page, static_cast<size_t>(page_rows()) * page_row_bytes());
        tty.cursor_col = cursor_col;
        tty.cursor_row = cursor_row;
        tty_take();
        tty_wait_for_size();
        tty_draw_page();
    }
    bool key_waiting() override {
        tty_take();
        tty_wait_for_size();
        if (tty.keys.empty() && !tty.page_changed) tty_fill_keys(0);
        return !tty.keys.empty() || tty.page_changed;
    }
    int input_wait(const int *fds, int count, int timeout_ms) override {
        tty_take();
        tty_wait_for_size();
        if (!tty.keys.empty() || tty.page_changed) return -1;
        bool arrived = false;
        int ready = tty_wait_input(fds, count, timeout_ms, &arrived);
        if (arrived) {
            tty_after_input();
            tty_decode_pending();
        }
        return ready;
    }
    uint16_t key_read() override {
        tty_take();
        for (;;) {
            tty_wait_for_size();
            if (tty.page_changed) {
                tty.page_changed = false;
                return KEYW_RESIZED;
            }
            if (!tty.keys.empty()) break;
            tty_fill_keys(-1);
        }
        uint16_t key = tty.keys.front();
        tty.keys.pop_front();
        return key;
    }
};

TtyBackend tty_backend;

// A count since the last time it was asked for, which asking resets.
uint16_t tty_mouse_count(uint16_t &count) {
    uint16_t n = count;
    count = 0;
    return n;
}

// The terminal's mouse as a mouse driver: a terminal whose terminfo entry
// knows mouse reports has one. Coordinates are the driver's 8 per cell.
struct TtyMouse final : MouseDriver {
    uint32_t vector() override {
        tty_learn_palette();
        return tty.has_mouse ? TTY_MOUSE_VECTOR : 0;
    }
    uint8_t vector_byte() override { return 0; }  // a handler, not a bare IRET
    uint16_t reset() override {
        tty_learn_palette();
        if (!tty.has_mouse) return 0;
        tty_mouse.wheel = 0;
        tty_mouse.held = 0;
        tty_mouse.presses[0] = tty_mouse.presses[1] = 0;
        tty_mouse.releases[0] = tty_mouse.releases[1] = 0;
        tty_mouse_use();
        return 0xFFFF;
    }
    // The terminal draws its own pointer; showing it means using the mouse.
    void show() override { tty_mouse_use(); }
    void hide() override {}
    // A driver's state changes under the program, from the mouse interrupt;
    // here it changes with the reports read, so each read takes in what the
    // terminal has sent by now (keys it brings wait in the queue).
    uint16_t read(uint16_t *x, uint16_t *y) override {
        tty_mouse_use();
        if (tty.taken && !tty.noticing) tty_fill_keys(0);
        *x = static_cast<uint16_t>(tty_mouse.col * 8);
        *y = static_cast<uint16_t>(tty_mouse.row * 8);
        return tty_mouse.held;
    }
    void set_pos(uint16_t x, uint16_t y) override {  // a terminal's pointer cannot be moved
        tty_mouse.col = x / 8 < page_cols() ? x / 8 : page_cols() - 1;
        tty_mouse.row = y / 8 < page_rows() ? y / 8 : page_rows() - 1;
    }
    uint16_t presses(uint16_t index) override { return tty_mouse_count(tty_mouse.presses[index & 1]); }
    uint16_t releases(uint16_t index) override { return tty_mouse_count(tty_mouse.releases[index & 1]); }
    int wheel() override {
        int notches = tty_mouse.wheel;
        tty_mouse.wheel = 0;
        return notches;
    }
};

TtyMouse tty_mouse_driver_instance;

}  // namespace

MouseDriver *tty_mouse_driver() { return &tty_mouse_driver_instance; }

bool tty_install() {
    if (tty.installed) return true;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    int out_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    tty.in = fdopen(fd, "r");
    tty.out = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
    if (!tty.in || !tty.out) {
        if (tty.in) std::fclose(tty.in); else close(fd);
        if (tty.out) std::fclose(tty.out); else if (out_fd >= 0) close(out_fd);
        tty.in = tty.out = nullptr;
        return false;
    }
    if (pipe2(tty.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fclose(tty.in);
        std::fclose(tty.out);
        tty.in = tty.out = nullptr;
        return false;
    }
    tty.fd = fd;
    tty.installed = true;
    platform_set_backend(&tty_backend);
    return true;
}

void tty_release() {
    if (!tty.taken) return;
    tty_mouse_reporting(false);
    curs_set(1);
    endwin();
    tty.taken = false;
}

bool tty_active() { return tty.taken; }

void tty_plain_glyphs() {
    tty.plain = true;
    if (tty.screen) tty_make_glyphs();
    tty.shown_valid = false;
}

void tty_page_follows_terminal() {
    tty.follow = true;
    tty_follow_page();
    tty.page_changed = false;  // the program sets its page up after this
}
