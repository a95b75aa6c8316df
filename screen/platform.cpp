// The emulated machine under the screen library: the colour video segment with
// its display pages, the monochrome segment, the video BIOS cursor of each page
// and the hand-over of the active page to the installed backend.
#include "screen/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int PAGE_BYTES_MAX = (PAGE_COLS_MAX * PAGE_ROWS_MAX * 2 + VIDEO_PAGE_BYTES - 1) / VIDEO_PAGE_BYTES * VIDEO_PAGE_BYTES;

// Room for the largest page; a page of the run's size lies at every
// page_bytes() in it.
uint8_t color_segment[VIDEO_PAGE_COUNT * PAGE_BYTES_MAX];
uint8_t mono_segment[PAGE_BYTES_MAX];
int cols = SCREEN_COLS, rows = SCREEN_ROWS, stride = VIDEO_PAGE_BYTES;

struct Cursor {
    int col = 0;
    int row = 0;
};
Cursor cursors[VIDEO_PAGE_COUNT];

// The machine before a backend is installed: a colour adapter whose page
// nobody sees and no keyboard. A program that reads a key without having
// installed a backend has a fault; it ends instead of waiting for ever.
struct NoDevice final : PlatformBackend {
    uint8_t video_mode() override { return 3; }
    uint8_t active_page() override { return 0; }
    void present(const uint8_t *, int, int) override {}
    bool key_waiting() override { return false; }
    uint16_t key_read() override {
        std::fputs("screen: a key was read, but no keyboard backend is installed\n", stderr);
        std::abort();
    }
};

NoDevice no_device;
PlatformBackend *installed = nullptr;

void platform_blank(uint8_t *bytes, int size) {
    for (int i = 0; i + 1 < size; i += 2) {
        bytes[i] = 0x20;
        bytes[i + 1] = 0x07;
    }
}

// Video memory of a freshly started machine shows blanks in light grey.
struct PlatformStart {
    PlatformStart() { platform_reset(); }
} platform_start;

}  // namespace

int page_cols() { return cols; }
int page_rows() { return rows; }
int page_row_bytes() { return cols * 2; }
int page_bytes() { return stride; }

void platform_set_page_size(int c, int r) {
    cols = std::clamp(c, SCREEN_COLS, PAGE_COLS_MAX);
    rows = std::clamp(r, SCREEN_ROWS, PAGE_ROWS_MAX);
    stride = (cols * rows * 2 + VIDEO_PAGE_BYTES - 1) / VIDEO_PAGE_BYTES * VIDEO_PAGE_BYTES;
    platform_reset();
}

int PlatformBackend::input_wait(const int *, int, int) { return INPUT_WAIT_NONE; }

void platform_set_backend(PlatformBackend *backend) { installed = backend; }

PlatformBackend &platform_backend() { return installed ? *installed : no_device; }

uint8_t *platform_segment(uint16_t segment) {
    if (segment == SEGMENT_COLOR) return color_segment;
    if (segment == SEGMENT_MONO) return mono_segment;
    return nullptr;
}

void platform_get_cursor(uint8_t page, int *col, int *row) {
    if (page >= VIDEO_PAGE_COUNT) {
        *col = 0;
        *row = 0;
        return;
    }
    *col = cursors[page].col;
    *row = cursors[page].row;
}

void platform_set_cursor(uint8_t page, int col, int row) {
    if (page >= VIDEO_PAGE_COUNT) return;
    cursors[page].col = col;
    cursors[page].row = row;
}

uint8_t *platform_page() {
    PlatformBackend &backend = platform_backend();
    if (backend.video_mode() == 7) return mono_segment;
    uint8_t page = backend.active_page();
    if (page >= VIDEO_PAGE_COUNT) page = 0;
    return color_segment + page * stride;
}

void platform_present() {
    PlatformBackend &backend = platform_backend();
    uint8_t page = backend.video_mode() == 7 ? 0 : backend.active_page();
    int col = 0, row = 0;
    platform_get_cursor(page, &col, &row);
    backend.present(platform_page(), col, row);
}

void platform_reset() {
    platform_blank(color_segment, VIDEO_PAGE_COUNT * stride);
    platform_blank(mono_segment, stride);
    for (Cursor &c : cursors) c = Cursor{};
}
