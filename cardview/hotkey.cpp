// The configured hot key against the key words a terminal gives.
// Calls: nothing.
#include "cardview/hotkey.h"

#include <cstring>

namespace {

constexpr uint8_t SCAN_MAX = 83;
constexpr uint8_t LOCK_BITS = 0xF0;  // Ins, Caps Lock, Num Lock, Scroll Lock
constexpr uint8_t SHIFT_BITS = HOTKEY_LEFT_SHIFT | HOTKEY_RIGHT_SHIFT;

// Scan codes of the letter keys a to z.
constexpr uint8_t LETTER_SCANS[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The cursor block as plain scan codes and the key words' scan codes with
// Ctrl and with Alt, in the same order.
constexpr uint8_t CURSOR_PLAIN[10] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
constexpr uint8_t CURSOR_CTRL[10] = {0x8D, 0x91, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
constexpr uint8_t CURSOR_ALT[10] = {0x98, 0xA0, 0x9B, 0x9D, 0x97, 0x9F, 0x99, 0xA1, 0xA2, 0xA3};

constexpr uint8_t F1 = 0x3B, F10 = 0x44, SHIFT_F1 = 0x54, CTRL_F1 = 0x5E, ALT_F1 = 0x68;
constexpr uint8_t ALT_1 = 0x78, ALT_EQUALS = 0x83;  // Alt 1..9, 0, -, = (keys 02h..0Dh)

// Scan codes of the punctuation keys a terminal reports with Alt (as ESC and
// the key): [ ] ; ' ` \\ , . / ("-" and "=" have Alt codes of their own).
constexpr uint8_t PUNCT_SCANS[9] = {0x1A, 0x1B, 0x27, 0x28, 0x29, 0x2B, 0x33, 0x34, 0x35};

bool hotkey_alt_scan(uint8_t scan) {
    return std::memchr(LETTER_SCANS, scan, sizeof LETTER_SCANS) != nullptr ||
           std::memchr(PUNCT_SCANS, scan, sizeof PUNCT_SCANS) != nullptr;
}

bool hotkey_set(uint8_t scan, uint8_t bits, uint8_t &s, uint8_t &m) {
    s = scan;
    m = bits;
    return scan <= SCAN_MAX;
}

bool hotkey_table(const uint8_t *table, uint8_t code, uint8_t bits, uint8_t &s, uint8_t &m) {
    for (int i = 0; i < 10; ++i)
        if (table[i] == code) return hotkey_set(CURSOR_PLAIN[i], bits, s, m);
    return false;
}

// A key word without a character: Alt and the other extended keys.
bool hotkey_extended(uint8_t code, uint8_t &s, uint8_t &m) {
    if (hotkey_alt_scan(code)) return hotkey_set(code, HOTKEY_ALT, s, m);
    if (code >= ALT_1 && code <= ALT_EQUALS) return hotkey_set(static_cast<uint8_t>(code - ALT_1 + 2), HOTKEY_ALT, s, m);
    if (code >= F1 && code <= F10) return hotkey_set(code, 0, s, m);
    if (code >= SHIFT_F1 && code < SHIFT_F1 + 10) return hotkey_set(static_cast<uint8_t>(code - SHIFT_F1 + F1), HOTKEY_LEFT_SHIFT, s, m);
    if (code >= CTRL_F1 && code < CTRL_F1 + 10) return hotkey_set(static_cast<uint8_t>(code - CTRL_F1 + F1), HOTKEY_CTRL, s, m);
    if (code >= ALT_F1 && code < ALT_F1 + 10) return hotkey_set(static_cast<uint8_t>(code - ALT_F1 + F1), HOTKEY_ALT, s, m);
    switch (code) {
    case 0x03: return hotkey_set(0x03, HOTKEY_CTRL, s, m);  // Ctrl-2
    case 0x0E: return hotkey_set(0x0E, HOTKEY_ALT, s, m);   // Alt-Backspace
    case 0x0F: return hotkey_set(0x0F, HOTKEY_LEFT_SHIFT, s, m);  // Shift-Tab
    case 0x1C: return hotkey_set(0x1C, HOTKEY_ALT, s, m);   // Alt-Enter
    default: break;
    }
    return hotkey_table(CURSOR_PLAIN, code, 0, s, m) || hotkey_table(CURSOR_CTRL, code, HOTKEY_CTRL, s, m) ||
           hotkey_table(CURSOR_ALT, code, HOTKEY_ALT, s, m);
}

// Characters a US keyboard types with Shift.
bool hotkey_shifted(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || std::strchr("~!@#$%^&*()_+{}|:\"<>?", c) != nullptr;
}

}  // namespace

bool hotkey_of(uint16_t key, uint8_t &scan, uint8_t &mask) {
    const uint8_t code = static_cast<uint8_t>(key >> 8), c = static_cast<uint8_t>(key & 0xFF);
    if (key == 0) return false;
    if (c == 0) return hotkey_extended(code, scan, mask);
    if (code == 0) return false;  // a character no key of the PC types
    if (c < 0x20 && c >= 0x01 && c <= 0x1A && code == LETTER_SCANS[c - 1])
        return hotkey_set(code, HOTKEY_CTRL, scan, mask);  // Ctrl and a letter
    if (c < 0x20 || c == 0x7F) return hotkey_set(code, 0, scan, mask);  // Esc, Tab, Enter ...
    return hotkey_set(code, hotkey_shifted(c) ? HOTKEY_LEFT_SHIFT : 0, scan, mask);
}

bool hotkey_matches(uint16_t key, int16_t hotkey_scan, uint16_t hotkey_mask) {
    const uint8_t wanted = static_cast<uint8_t>(hotkey_mask & 0xFF);
    if ((wanted & LOCK_BITS) != 0 || hotkey_scan < 0 || hotkey_scan > SCAN_MAX) return false;
    const uint8_t bits = static_cast<uint8_t>((wanted & SHIFT_BITS ? HOTKEY_LEFT_SHIFT : 0) |
                                              (wanted & (HOTKEY_CTRL | HOTKEY_ALT)));
    uint8_t scan = 0, mask = 0;
    return hotkey_of(key, scan, mask) && scan == hotkey_scan && mask == bits;
}

bool hotkey_reportable(int16_t hotkey_scan, uint16_t hotkey_mask) {
    for (uint32_t key = 1; key <= 0xFFFF; ++key)
        if (hotkey_matches(static_cast<uint16_t>(key), hotkey_scan, hotkey_mask)) return true;
    return false;
}
