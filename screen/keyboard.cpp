// Key reader over the mouse module and the keyboard of the platform layer,
// and the key words of a US layout for the characters a program types.
#include "screen/keyboard.h"

#include <cstring>

#include "screen/mouse.h"
#include "screen/platform.h"

namespace {

// Scan codes of the US layout, by key: the unshifted and shifted character of
// each key that types one.
struct KeyScan {
    uint8_t scan;
    const char *chars;  // characters the key gives, unshifted and shifted
};

constexpr KeyScan key_scans[] = {
    {0x02, "1!"}, {0x03, "2@"}, {0x04, "3#"}, {0x05, "4$"}, {0x06, "5%"}, {0x07, "6^"},
    {0x08, "7&"}, {0x09, "8*"}, {0x0A, "9("}, {0x0B, "0)"}, {0x0C, "-_"}, {0x0D, "=+"},
    {0x10, "qQ"}, {0x11, "wW"}, {0x12, "eE"}, {0x13, "rR"}, {0x14, "tT"}, {0x15, "yY"},
    {0x16, "uU"}, {0x17, "iI"}, {0x18, "oO"}, {0x19, "pP"}, {0x1A, "[{"}, {0x1B, "]}"},
    {0x1E, "aA"}, {0x1F, "sS"}, {0x20, "dD"}, {0x21, "fF"}, {0x22, "gG"}, {0x23, "hH"},
    {0x24, "jJ"}, {0x25, "kK"}, {0x26, "lL"}, {0x27, ";:"}, {0x28, "'\""}, {0x29, "`~"},
    {0x2B, "\\|"}, {0x2C, "zZ"}, {0x2D, "xX"}, {0x2E, "cC"}, {0x2F, "vV"}, {0x30, "bB"},
    {0x31, "nN"}, {0x32, "mM"}, {0x33, ",<"}, {0x34, ".>"}, {0x35, "/?"}, {0x39, " "},
    {0x01, "\x1b"}, {0x0E, "\x08"}, {0x0F, "\t"}, {0x1C, "\r"},
};

uint8_t key_scan_of(uint8_t ch) {
    if (ch == 0) return 0;
    for (const KeyScan &k : key_scans)
        if (std::strchr(k.chars, ch) != nullptr) return k.scan;
    return 0;
}

uint16_t key_upcase(uint16_t key) {
    uint8_t ch = key & 0xFF;
    if (ch >= 'a' && ch <= 'z') key = static_cast<uint16_t>((key & 0xFF00) | (ch - 'a' + 'A'));
    return key;
}

}  // namespace

uint16_t key_for_char(uint8_t ch) {
    uint8_t scan = key_scan_of(ch);
    return scan ? static_cast<uint16_t>(scan << 8 | ch) : 0;
}

uint16_t key_alt(uint8_t letter) {
    bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    return is_letter ? static_cast<uint16_t>(key_scan_of(letter) << 8) : 0;
}

uint16_t get_key(int upcase) {
    int col = 0, row = 0;
    return get_event(upcase, &col, &row);
}

uint16_t get_event(int upcase, int *col, int *row) {
    PlatformBackend &bios = platform_backend();
    platform_present();
    for (;;) {
        uint16_t event = mouse_event(col, row);
        if (event != 0) return event;
        // With the pointer off no mouse event can come, so the key read
        // itself waits instead of this loop.
        if (!mouse_is_on() || bios.key_waiting()) break;
    }
    uint16_t key = bios.key_read();
    return upcase ? key_upcase(key) : key;
}
