// Key reader: waits for a mouse event or a key and returns either as one
// 16-bit code. Keys are BIOS keyboard words (scan code high, character low);
// mouse events have the high byte FFh. Calls the mouse module and the platform
// layer's keyboard.
#pragma once

#include <cstdint>

// Key words that the programs compare.
constexpr uint16_t KEY_ESC = 0x011B;
constexpr uint16_t KEY_ENTER = 0x1C0D;
constexpr uint16_t KEY_TAB = 0x0F09;
constexpr uint16_t KEY_SHIFT_TAB = 0x0F00;
constexpr uint16_t KEY_BACKSPACE = 0x0E08;
constexpr uint16_t KEY_SPACE = 0x3920;
constexpr uint16_t KEY_ALT_X = 0x2D00;
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_LEFT = 0x4B00;
constexpr uint16_t KEY_RIGHT = 0x4D00;
constexpr uint16_t KEY_HOME = 0x4700;
constexpr uint16_t KEY_END = 0x4F00;
constexpr uint16_t KEY_PGUP = 0x4900;
constexpr uint16_t KEY_PGDN = 0x5100;
constexpr uint16_t KEY_ALT_LEFT = 0x9B00;
constexpr uint16_t KEY_ALT_RIGHT = 0x9D00;
constexpr uint16_t KEY_INS = 0x5200;
constexpr uint16_t KEY_DEL = 0x5300;
constexpr uint16_t KEY_F1 = 0x3B00;  // F1 to F10 are 3B00h to 4400h
constexpr uint16_t KEY_F10 = 0x4400;

// F1 to F10 by number (1 to 10).
constexpr uint16_t key_function(int n) { return static_cast<uint16_t>((0x3A + n) << 8); }

// The BIOS key word of a printable ASCII character (20h to 7Eh) on a US
// layout, for example 'a' -> 1E61h, 'A' -> 1E41h; Enter (0Dh), Tab (09h),
// Backspace (08h) and Esc (1Bh) too. 0 for any other byte.
uint16_t key_for_char(uint8_t ch);

// The key word of Alt with a letter (either case), for example 'x' -> 2D00h;
// 0 for anything but a letter.
uint16_t key_alt(uint8_t letter);

// Event codes that are no keys (high byte FEh, no key word has it): a
// watched descriptor is readable; the page changed its size (a page that
// follows the terminal, screen/tty_backend.h).
constexpr uint16_t KEY_WATCHED = 0xFE00;
constexpr uint16_t KEY_RESIZED = 0xFE01;

// Descriptors that get_key and get_event wait on beside the keyboard and the
// mouse (a file system watch, a pipe): while one is readable they return
// KEY_WATCHED (get_event with the descriptor in col, row 0) instead of
// waiting. The program then reads it; until it does, the event comes again.
// At most KEY_WATCH_MAX at once; false when that many are watched already.
// Watching a descriptor twice, or ending a watch it has not, does nothing.
constexpr int KEY_WATCH_MAX = 8;
bool key_watch_fd(int fd);
void key_unwatch_fd(int fd);

// While a mouse button is held, get_event gives the held event at most this
// often (a scroll arrow repeats at this pace); the only timer of the wait.
constexpr int MOUSE_REPEAT_MS = 60;

// The next key word, with the mouse event codes in the same space. With upcase
// not 0, a character byte a-z becomes A-Z and the scan code stays. It sleeps
// until something arrives: nothing wakes the program while nothing happens.
uint16_t get_key(int upcase);

// As get_key, and for a mouse event the pointer cell in col, row (0, 0 for a
// key while the mouse is off). Shows the page before it waits.
uint16_t get_event(int upcase, int *col, int *row);
