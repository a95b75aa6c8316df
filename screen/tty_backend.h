// Terminal backend of the platform layer: shows the video page on the
// controlling terminal (ncursesw) and turns the terminal's keys into BIOS key
// words and its mouse reports into a mouse driver's state. Sits under
// screen/platform.h and screen/mouse.h; calls cp437 and key_decode.
//
// The terminal is taken over (raw keys, the alternate screen where the
// terminal has one, cursor placed by the page) only when the program first
// shows the page or reads a key, and it is handed back by tty_release(), so
// that what the program prints on standard output before or after its
// full-screen part stays on the normal screen. It is also handed back at exit,
// on every signal whose default ends the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGPIPE, SIGABRT, the faults ...) and around a stop (SIGTSTP,
// SIGCONT); a resize, and a continue after a stop the program could not catch
// (SIGSTOP), draw the page again.
//
// The page is 80x25 (the run's page size, platform.h) unless the program asks
// for the terminal's size (tty_page_follows_terminal). On a terminal larger
// than the page the page is centred; the mouse driver's cells are page cells
// all the same. A terminal smaller than the page (than 80x25 for a page that
// follows it) shows a notice with its size and the size needed instead of the
// page; the program waits there until the terminal is enlarged. Esc on the
// notice hands the terminal back and ends the program with status 1.
//
// A program sets it up with tty_install() and, to use the mouse, with
// mouse_set_driver(tty_mouse_driver()) before mouse_init(). Mouse reporting
// (button presses and releases, motion while a button is held, the wheel, in
// the SGR form that has no column limit) is switched on at the terminal from
// the driver's first use and only while the terminal is taken.
#pragma once

// Message for a run with no terminal at all.
constexpr const char *TTY_NO_TERMINAL = "No terminal: the full-screen display needs one (/dev/tty cannot be opened)";

// Installs the terminal backend as the platform's backend. The terminal is not
// changed yet. Returns false, and installs nothing, when there is no
// controlling terminal; the caller reports TTY_NO_TERMINAL and ends non-zero.
// Calling it again after success does nothing and returns true.
bool tty_install();

// Hands the terminal back: normal screen, normal keys, cursor shown. The next
// present or key read takes it over again and draws the whole page. Does
// nothing when the terminal is not taken. Call it before printing to standard
// output.
void tty_release();

// True while the terminal is taken over.
bool tty_active();

// From now on the page has the terminal's size (at least 80x25, at most the
// page's limit), set at once (call before win_init) and again at every change
// of the terminal's size, including one while the terminal was handed back.
// After a change the video memory is blank and the next key word is
// KEY_RESIZED (screen/keyboard.h): the program sets its screen up again
// (win_init) and draws it anew.
void tty_page_follows_terminal();

// From now on the line drawing, shade and block glyphs (frames, bars, boxes)
// and the arrows are drawn in ASCII: "-", "|", "+", "#", ":", "^", "v", "<",
// ">", "=" (for screen readers that spell every box-drawing character out, and
// terminals without line drawing).
void tty_plain_glyphs();

struct MouseDriver;

// The terminal's mouse as a driver for the mouse module: present when the
// terminal's terminfo entry knows mouse reports (kmous). Valid with or
// without tty_install; it reports nothing until the terminal is taken.
MouseDriver *tty_mouse_driver();
