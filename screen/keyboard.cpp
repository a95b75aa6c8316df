// Key reader over the mouse module and the keyboard of the platform layer,
// and the key words of a US layout for the characters a program types.
#include "screen/keyboard.h"

#include <time.h>

#include <algorithm>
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

// Looks the character up in key_scans whichever half of the key types it, so 'a' and 'A' both give
// 1Eh.
uint8_t key_scan_of(uint8_t ch) {
    // strchr also matches the terminating zero of a string, so without this test a 0 byte would be
    // found in the first entry and give scan code 02h.
    if (ch == 0) return 0;
    for (const KeyScan &k : key_scans)
        if (std::strchr(k.chars, ch) != nullptr) return k.scan;
    return 0;
}

// Changes only the low byte, so 1E61h becomes 1E41h; words with character 0, such as the arrows,
// pass unchanged.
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

// The letter test is needed because key_scan_of also knows digits, punctuation and Enter.
uint16_t key_alt(uint8_t letter) {
    bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
    return is_letter ? static_cast<uint16_t>(key_scan_of(letter) << 8) : 0;
}

// The cell is dropped here, so on KEY_WATCHED the caller does not learn which descriptor is
// readable; get_event tells it.
uint16_t get_key(int upcase) {
    int col = 0, row = 0;
    return get_event(upcase, &col, &row);
}

namespace {

// The first watched_count entries are in use, without duplicates or negative descriptors.
int watched[KEY_WATCH_MAX];
int watched_count = 0;

// The monotonic clock keeps the repeat pace steady when the system time is set.
int64_t key_now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

bool key_held(uint16_t event) { return event == MOUSE_LEFT_HELD || event == MOUSE_RIGHT_HELD; }

}  // namespace

bool key_watch_fd(int fd) {
    for (int i = 0; i < watched_count; i++)
        if (watched[i] == fd) return true;
    // Tested after the search, so watching a descriptor again still succeeds when the table is
    // full.
    if (fd < 0 || watched_count == KEY_WATCH_MAX) return false;
    watched[watched_count++] = fd;
    return true;
}

void key_unwatch_fd(int fd) {
    for (int i = 0; i < watched_count; i++) {
        if (watched[i] != fd) continue;
        // The last entry fills the gap, which keeps the used part contiguous but not in order.
        watched[i] = watched[--watched_count];
        return;
    }
}

uint16_t get_event(int upcase, int *col, int *row) {
    PlatformBackend &bios = platform_backend();
    platform_present();
    int64_t repeat_at = -1;  // while a button is held: when the held event is due
    for (;;) {
        uint16_t event = mouse_event(col, row);
        if (key_held(event)) {
            // The first held reading only sets the deadline; the event goes out once a later pass
            // finds it reached. The deadline is local, so each call waits its own MOUSE_REPEAT_MS.
            if (repeat_at < 0) repeat_at = key_now_ms() + MOUSE_REPEAT_MS;
            else if (key_now_ms() >= repeat_at) return event;
        } else if (event != 0) {
            return event;
        } else {
            repeat_at = -1;
        }
        if (bios.key_waiting()) break;
        // The deadline may pass between the two clock readings; a difference of -1 would mean no
        // time limit, so it is raised to 0.
        int timeout = repeat_at < 0 ? -1 : static_cast<int>(std::max<int64_t>(repeat_at - key_now_ms(), 0));
        int ready = bios.input_wait(watched, watched_count, timeout);
        // Nothing can be waited on, so key_read below has to wait or give up.
        if (ready == INPUT_WAIT_NONE) break;
        if (ready >= 0) {
            *col = watched[ready];
            *row = 0;
            return KEY_WATCHED;
        }
    }
    uint16_t key = bios.key_read();
    return upcase ? key_upcase(key) : key;
}
