// Decoding of what a terminal sends for a key (UTF-8 characters and escape
// sequences, as the bytes come) into BIOS keyboard words: scan code of a US keyboard in the high
// byte, character code (code page 437) in the low byte; and of the mouse
// reports it sends among them. Pure; calls cp437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Key words the decoder produces (the same values as screen/keyboard.h). They
// have names of their own because the terminal backend includes curses.h,
// whose KEY_UP, KEY_HOME ... macros would clash with keyboard.h.
constexpr uint16_t KEYW_ESC = 0x011B;
constexpr uint16_t KEYW_ENTER = 0x1C0D;
constexpr uint16_t KEYW_TAB = 0x0F09;
constexpr uint16_t KEYW_SHIFT_TAB = 0x0F00;
constexpr uint16_t KEYW_BACKSPACE = 0x0E08;
constexpr uint16_t KEYW_UP = 0x4800;
constexpr uint16_t KEYW_DOWN = 0x5000;
constexpr uint16_t KEYW_LEFT = 0x4B00;
constexpr uint16_t KEYW_RIGHT = 0x4D00;
constexpr uint16_t KEYW_HOME = 0x4700;
constexpr uint16_t KEYW_END = 0x4F00;
constexpr uint16_t KEYW_PGUP = 0x4900;
constexpr uint16_t KEYW_PGDN = 0x5100;
constexpr uint16_t KEYW_INS = 0x5200;
constexpr uint16_t KEYW_DEL = 0x5300;
constexpr uint16_t KEYW_F1 = 0x3B00;  // F1..F10 are 3B00h..4400h
constexpr uint16_t KEYW_ALT_X = 0x2D00;
constexpr uint16_t KEYW_RESIZED = 0xFE01;  // not a key: the page changed its size

// What a mouse report says. The terminal reports a button going down or up,
// the pointer moving while a button is down, and wheel notches.
enum class TermMouseAction : uint8_t { NONE, PRESS, RELEASE, MOTION, WHEEL_UP, WHEEL_DOWN };

struct TermMouse {
    TermMouseAction action = TermMouseAction::NONE;
    int button = 0;    // PRESS, RELEASE, MOTION: 0 left, 1 middle, 2 right, -1 none known
    int col = 0;       // terminal cell of the pointer, 0-based; SGR reports have
    int row = 0;       // no upper limit, the older form ends at 222
};

struct KeyDecode {
    size_t used;   // bytes of the input taken; 0: the input is the start
                   // of a sequence that is not complete yet
    uint16_t key;  // the key word; 0 when what was taken is no key of the PC
                   // (an unknown sequence, a character outside code page 437,
                   // a mouse report)
    TermMouse mouse{};  // action NONE unless what was taken is a mouse report
};

// Decodes the first key at the start of `input`, the bytes as the terminal
// sent them (characters in UTF-8). `more_may_come` tells whether further
// bytes may still belong to it: while it is true an incomplete escape
// sequence or character gives used 0 (wait for more); once the escape delay
// has passed the caller passes false, and a lone ESC is the Esc key (an ESC
// and a key that arrive together are Alt and that key: a letter, a digit or
// any punctuation key of the PC keyboard gives that key's Alt word).
// Only a lone ESC, or one before "[" or "O" that nothing completes, is Esc:
// an ESC before any byte of 80h or above is never Esc. A byte that starts
// no UTF-8 character is taken alone and gives no key.
// Mouse reports come in the SGR form "ESC [ < b ; x ; y M" (release: final m),
// which the terminal backend asks for, or in the older "ESC [ M b x y" (each
// of b, x, y one raw byte, offset by 32, so past column or row 95 a byte of
// 80h or above) of terminals that cannot send SGR; an older report cut short
// is dropped once the delay has passed.
// An empty input gives {0, 0}.
KeyDecode key_decode(std::string_view input, bool more_may_come);
