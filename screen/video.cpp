// Video access layer over the emulated video segments of the platform layer.
// Each primitive has a plain form and a retrace-synchronised form that makes
// one access per wait; both leave the same bytes in video memory.
#include "screen/video.h"

#include <cstdint>
#include <cstring>

uint8_t *video_base = platform_segment(SEGMENT_COLOR);
uint8_t video_page = 0;
uint8_t snow_check = 0;

namespace {

// Waits for the start of a display retrace before one access to video memory.
// The emulated adapter shows no snow and has no status port, so there is
// nothing to wait for; the synchronised loops keep their one-access-per-wait
// shape all the same.
void vid_retrace_wait() {}

uint8_t *vid_page_address(uint16_t segment, uint8_t page) {
    int pages = segment == SEGMENT_MONO ? 1 : VIDEO_PAGE_COUNT;
    if (page >= pages) page = 0;  // a page the segment does not hold
    return platform_segment(segment) + page * page_bytes();
}

bool vid_backwards(const uint8_t *src, const uint8_t *dest) {
    return reinterpret_cast<uintptr_t>(src) <= reinterpret_cast<uintptr_t>(dest);
}

}  // namespace

int video_init(uint8_t *base, uint8_t page) {
    if (base != nullptr) {
        video_base = base;
        video_page = page;
        return page;
    }
    PlatformBackend &bios = platform_backend();
    uint8_t mode = bios.video_mode();
    video_page = bios.active_page();
    video_base = vid_page_address(mode == 7 ? SEGMENT_MONO : SEGMENT_COLOR, video_page);
    return mode;
}

void video_reset() {
    video_base = platform_segment(SEGMENT_COLOR);
    video_page = 0;
    snow_check = 0;
}

void video_get_cursor(int *col, int *row) {
    int c = 0, r = 0;
    platform_get_cursor(video_page, &c, &r);
    *col = c & 0xFF;
    *row = r & 0xFF;
}

void video_set_cursor(int col, int row) {
    platform_set_cursor(video_page, col & 0xFF, row & 0xFF);
    platform_present();
}

uint8_t *video_cell(int col, int row) { return video_base + page_row_bytes() * row + 2 * col; }

void vid_swap(uint8_t *save, uint8_t *cell, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        // Direction cannot matter: a save area never overlaps the screen.
        int k = vid_backwards(cell, save) ? count - 1 - i : i;
        uint8_t *s = save + 2 * k;
        uint8_t *c = cell + 2 * k;
        uint8_t old_ch = c[0], old_attr = c[1];
        if (snow_check) vid_retrace_wait();
        c[0] = s[0];
        c[1] = s[1];
        if (snow_check) vid_retrace_wait();
        s[0] = old_ch;
        s[1] = old_attr;
    }
}

void vid_move(uint8_t *dest, const uint8_t *src, uint16_t count) {
    if (count == 0) return;
    if (!snow_check) {
        std::memmove(dest, src, 2 * size_t{count});
        return;
    }
    bool backwards = vid_backwards(src, dest);
    for (uint16_t i = 0; i < count; i++) {
        int k = backwards ? count - 1 - i : i;
        vid_retrace_wait();
        uint8_t ch = src[2 * k], attr = src[2 * k + 1];
        dest[2 * k] = ch;
        dest[2 * k + 1] = attr;
    }
}

void vid_write_attr(uint8_t *cell, const char *text, uint8_t attr, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        uint8_t ch = static_cast<uint8_t>(text[i]);
        if (snow_check) vid_retrace_wait();
        cell[2 * i] = ch;
        cell[2 * i + 1] = attr;
    }
}

void vid_write_chars(uint8_t *cell, const char *text, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        uint8_t ch = static_cast<uint8_t>(text[i]);
        if (snow_check) vid_retrace_wait();
        cell[2 * i] = ch;
    }
}

void vid_fill(uint8_t *cell, uint8_t ch, uint8_t attr, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        if (snow_check) vid_retrace_wait();
        cell[2 * i] = ch;
        cell[2 * i + 1] = attr;
    }
}

void vid_fill_bytes(uint8_t *cell, uint8_t value, int attr_bytes, uint16_t count) {
    uint8_t *p = cell + (attr_bytes ? 1 : 0);
    for (uint16_t i = 0; i < count; i++) {
        if (snow_check) vid_retrace_wait();
        p[2 * i] = value;
    }
}

void vid_fill_down(uint8_t *cell, uint8_t ch, uint8_t attr, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
        uint8_t *c = cell + static_cast<size_t>(page_row_bytes()) * i;
        if (snow_check) vid_retrace_wait();
        c[0] = ch;
        c[1] = attr;
    }
}
