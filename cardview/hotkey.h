// The pop-up hot key of the configuration (hotkey_scan, a key's scan code 0
// to 83, and hotkey_mask, the PC's shift-state bits) on a terminal: the
// viewer closes when the key arrives with that combination. A terminal
// reports a key with Shift, Ctrl or Alt only as some key words: a letter with
// any one of them, a digit or punctuation key with Alt, a function key with
// any one of them, a cursor key alone or with Ctrl or Alt, and any key alone. The
// lock bits (Ins, Caps, Num, Scroll) and two modifiers at once never arrive,
// so a hot key that needs them never fires; either Shift bit stands for
// Shift, which the terminal does not tell apart.
// Calls: nothing.
#pragma once

#include <cstdint>

constexpr uint8_t HOTKEY_RIGHT_SHIFT = 0x01;
constexpr uint8_t HOTKEY_LEFT_SHIFT = 0x02;
constexpr uint8_t HOTKEY_CTRL = 0x04;
constexpr uint8_t HOTKEY_ALT = 0x08;

// The key a key word stands for: its scan code (0 to 83) and the shift bits
// it was typed with (HOTKEY_LEFT_SHIFT for Shift); false for a key word that
// names no such key.
bool hotkey_of(uint16_t key, uint8_t &scan, uint8_t &mask);

// Whether the key word is the configured hot key.
bool hotkey_matches(uint16_t key, int16_t hotkey_scan, uint16_t hotkey_mask);

// Whether a terminal can report the combination at all.
bool hotkey_reportable(int16_t hotkey_scan, uint16_t hotkey_mask);
