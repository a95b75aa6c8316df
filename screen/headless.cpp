// Headless backend: a platform backend whose keys are scripted and whose page
// is read back, and the test harness around it.
#include "screen/headless.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "screen/cp437.h"
#include "screen/keyboard.h"
#include "screen/window.h"

// Copies the whole page, so later drawing leaves `shown` as it was at the last present.
void HeadlessBackend::present(const uint8_t *page_bytes, int cursor_col, int cursor_row) {
    presents++;
    shown.assign(page_bytes, page_bytes + page_rows() * page_row_bytes());
    shown_col = cursor_col;
    shown_row = cursor_row;
}

uint16_t HeadlessBackend::key_read() {
    // The test comes first because front() on an empty deque is undefined.
    if (keys.empty()) throw HeadlessOutOfKeys();
    uint16_t key = keys.front();
    keys.pop_front();
    return key;
}

int HeadlessBackend::input_wait(const int *fds, int count, int timeout_ms) {
    // A scripted key goes before any descriptor, and last_wait_ms keeps its old value.
    if (!keys.empty()) return -1;
    last_wait_ms = timeout_ms;
    pollfd polled[KEY_WATCH_MAX];
    // Keeps the loop within `polled`; descriptors past KEY_WATCH_MAX are not looked at.
    count = std::min(count, KEY_WATCH_MAX);
    for (int i = 0; i < count; i++) polled[i] = {fds[i], POLLIN, 0};
    // A negative timeout would make poll block without limit, so it becomes a single look. Any
    // event counts as ready, a hang-up or error included, and the lowest index wins.
    if (poll(polled, static_cast<nfds_t>(count), timeout_ms < 0 ? 0 : timeout_ms) > 0)
        for (int i = 0; i < count; i++)
            if (polled[i].revents != 0) return i;
    // Reached when poll found nothing or failed.
    if (timeout_ms < 0) throw HeadlessOutOfKeys();
    return -1;
}

HeadlessBackend &headless() {
    static HeadlessBackend backend;
    return backend;
}

void headless_reset(uint8_t mode, uint8_t page) {
    HeadlessBackend &h = headless();
    // Assigns into the one static object, so its address stays the same while keys, counters and
    // the recorded page go back to their defaults.
    h = HeadlessBackend{};
    h.mode = mode;
    h.page = page;
    // Mode and page are already set here, so the backend answers with the test's values from the
    // moment it is installed.
    platform_set_backend(&h);
    platform_set_page_size(SCREEN_COLS, SCREEN_ROWS);
    win_reset();
}

void headless_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) headless().keys.push_back(k);
}

void headless_type(const char *text) {
    // Goes byte by byte, one key word for each; the cast keeps bytes from 80h up from turning
    // negative where char is signed.
    for (const char *p = text; *p != '\0'; p++)
        headless().keys.push_back(key_for_char(static_cast<uint8_t>(*p)));
}

namespace {

// A cell is two bytes, character then attribute. With 160 bytes a row, column 5 of row 2 lies at
// 320 + 10 = 330. Both count from 0 and must lie on the page, as nothing here checks them.
const uint8_t *headless_cell(int col, int row) {
    return platform_page() + page_row_bytes() * row + 2 * col;
}

// Code page 437's box drawing, shade and block characters.
constexpr uint8_t HEADLESS_BOX_FIRST = 0xB0;
constexpr uint8_t HEADLESS_BOX_LAST = 0xDF;

void headless_append_glyph(std::string &out, uint8_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) {
        out += static_cast<char>(ch);
        return;
    }
    if (ch >= HEADLESS_BOX_FIRST && ch <= HEADLESS_BOX_LAST) {
        out += cp437_to_utf8(ch);
        return;
    }
    // Other bytes, 7Fh among them, become four characters such as <7F>, so a row of glyphs can be
    // longer than its count of cells.
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", ch);
    out += hex;
}

}  // namespace

uint8_t headless_char(int col, int row) { return headless_cell(col, row)[0]; }

uint8_t headless_attr(int col, int row) { return headless_cell(col, row)[1]; }

// Gives one byte per cell, so the string's size equals `count` and a 00h cell is kept inside it.
std::string headless_chars(int col, int row, int count) {
    std::string out;
    for (int i = 0; i < count; i++) out += static_cast<char>(headless_char(col + i, row));
    return out;
}

std::string headless_glyphs(int col, int row, int count) {
    std::string out;
    for (int i = 0; i < count; i++) headless_append_glyph(out, headless_char(col + i, row));
    return out;
}

std::string headless_attrs(int col, int row, int count) {
    std::string out;
    for (int i = 0; i < count; i++) {
        // Room for two digits and the closing NUL.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", headless_attr(col + i, row));
        if (i > 0) out += ' ';
        out += hex;
    }
    return out;
}

std::vector<std::string> headless_text_rows(int col, int row, int width, int height) {
    std::vector<std::string> rows;
    // The rectangle ends before row + height, so a height of 0 gives an empty list.
    for (int r = row; r < row + height; r++) rows.push_back(headless_glyphs(col, r, width));
    return rows;
}

std::vector<std::string> headless_attr_rows(int col, int row, int width, int height) {
    std::vector<std::string> rows;
    for (int r = row; r < row + height; r++) rows.push_back(headless_attrs(col, r, width));
    return rows;
}

std::vector<uint8_t> headless_page() {
    const uint8_t *page = platform_page();
    // A copy, which later drawing does not change.
    return std::vector<uint8_t>(page, page + page_rows() * page_row_bytes());
}

void headless_fill_pattern() {
    uint8_t *page = platform_page();
    for (int row = 0; row < page_rows(); row++) {
        for (int col = 0; col < page_cols(); col++) {
            uint8_t *cell = page + page_row_bytes() * row + 2 * col;
            // Characters run from 21h to 7Ah. One column on adds 1 and one row down adds 7,
            // neither a multiple of 90, so neighbours differ. Row 2, column 5: 19 past '!' is '4'.
            cell[0] = static_cast<uint8_t>('!' + (row * 7 + col) % 90);
            // Attributes run from 10h to 6Fh in steps of 1 and 3. Row 2, column 5: 10h + 11 = 1Bh.
            cell[1] = static_cast<uint8_t>(0x10 + (row * 3 + col) % 0x60);  // never the shadow 08h
        }
    }
}
