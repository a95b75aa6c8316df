// Headless backend: the platform's built-in backend and the test helpers that
// script keys and read the active page back as characters and attributes.
#include "screen/headless.h"

#include <cstdio>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"

void HeadlessBackend::present(const uint8_t *page_bytes, int cursor_col, int cursor_row) {
    presents++;
    shown.assign(page_bytes, page_bytes + SCREEN_ROWS * SCREEN_ROW_BYTES);
    shown_col = cursor_col;
    shown_row = cursor_row;
}

bool HeadlessBackend::key_waiting() {
    if (!keys.empty()) {
        idle_polls = 0;
        return true;
    }
    if (++idle_polls >= HEADLESS_IDLE_POLLS) {
        idle_polls = 0;
        throw HeadlessOutOfKeys();
    }
    return false;
}

uint16_t HeadlessBackend::key_read() {
    if (keys.empty()) throw HeadlessOutOfKeys();
    uint16_t key = keys.front();
    keys.pop_front();
    idle_polls = 0;
    return key;
}

HeadlessBackend &headless() {
    static HeadlessBackend backend;
    return backend;
}

void headless_reset(uint8_t mode, uint8_t page) {
    win_release_all();
    win_restore_colors();
    HeadlessBackend &h = headless();
    h = HeadlessBackend{};
    h.mode = mode;
    h.page = page;
    platform_set_backend(&h);
    platform_reset();
    video_base = platform_segment(SEGMENT_COLOR);
    video_page = 0;
    snow_check = 0;
    rect_set(&region, 0, 0, SCREEN_COLS, SCREEN_ROWS);
    mouse_reset();
}

void headless_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) headless().keys.push_back(k);
}

void headless_type(const char *text) {
    for (const char *p = text; *p != '\0'; p++)
        headless().keys.push_back(key_for_char(static_cast<uint8_t>(*p)));
}

namespace {

const uint8_t *headless_cell(int col, int row) {
    return platform_page() + SCREEN_ROW_BYTES * row + 2 * col;
}

// Unicode of the code page 437 box drawing, shade and block characters.
struct Glyph {
    uint8_t code;
    const char *utf8;
};
constexpr Glyph headless_box_glyphs[] = {
    {0xB0, "░"}, {0xB1, "▒"}, {0xB2, "▓"}, {0xB3, "│"}, {0xB4, "┤"}, {0xB5, "╡"},
    {0xB6, "╢"}, {0xB7, "╖"}, {0xB8, "╕"}, {0xB9, "╣"}, {0xBA, "║"}, {0xBB, "╗"},
    {0xBC, "╝"}, {0xBD, "╜"}, {0xBE, "╛"}, {0xBF, "┐"}, {0xC0, "└"}, {0xC1, "┴"},
    {0xC2, "┬"}, {0xC3, "├"}, {0xC4, "─"}, {0xC5, "┼"}, {0xC6, "╞"}, {0xC7, "╟"},
    {0xC8, "╚"}, {0xC9, "╔"}, {0xCA, "╩"}, {0xCB, "╦"}, {0xCC, "╠"}, {0xCD, "═"},
    {0xCE, "╬"}, {0xCF, "╧"}, {0xD0, "╨"}, {0xD1, "╤"}, {0xD2, "╥"}, {0xD3, "╙"},
    {0xD4, "╘"}, {0xD5, "╒"}, {0xD6, "╓"}, {0xD7, "╫"}, {0xD8, "╪"}, {0xD9, "┘"},
    {0xDA, "┌"}, {0xDB, "█"}, {0xDC, "▄"}, {0xDD, "▌"}, {0xDE, "▐"}, {0xDF, "▀"},
};

void headless_append_glyph(std::string &out, uint8_t ch) {
    if (ch >= 0x20 && ch <= 0x7E) {
        out += static_cast<char>(ch);
        return;
    }
    for (const Glyph &g : headless_box_glyphs) {
        if (g.code == ch) {
            out += g.utf8;
            return;
        }
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "<%02X>", ch);
    out += hex;
}

}  // namespace

uint8_t headless_char(int col, int row) { return headless_cell(col, row)[0]; }

uint8_t headless_attr(int col, int row) { return headless_cell(col, row)[1]; }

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
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", headless_attr(col + i, row));
        if (i > 0) out += ' ';
        out += hex;
    }
    return out;
}

std::vector<std::string> headless_text_rows(int col, int row, int width, int height) {
    std::vector<std::string> rows;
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
    return std::vector<uint8_t>(page, page + SCREEN_ROWS * SCREEN_ROW_BYTES);
}

void headless_fill_pattern() {
    uint8_t *page = platform_page();
    for (int row = 0; row < SCREEN_ROWS; row++) {
        for (int col = 0; col < SCREEN_COLS; col++) {
            uint8_t *cell = page + SCREEN_ROW_BYTES * row + 2 * col;
            cell[0] = static_cast<uint8_t>('!' + (row * 7 + col) % 90);
            cell[1] = static_cast<uint8_t>(0x10 + (row * 3 + col) % 0x60);  // never the shadow 08h
        }
    }
}
