// Windows over the drawing layer. Closing or raising a window repairs the
// screen only by exchanging save areas with the screen: every saving window
// above it that overlaps is taken off, top first, and put back, bottom first.
#include "screen/window.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "screen/mouse.h"
#include "screen/video.h"

namespace {

constexpr ColorSet WIN_NORMAL = {0x17, 0x1E, 0x3E, 0x5E, 0x1B, 0x17, 0x70};
constexpr ColorSet WIN_MONO_ALERT = {0x70, 0x70, 0x70, 0x0F, 0x70, 0x70, 0x07};
constexpr ColorSet WIN_MONO = {0x07, 0x0F, 0x0F, 0x70, 0x07, 0x07, 0x70};
constexpr ColorSet WIN_ALERT = {0x4F, 0x4F, 0x40, 0x04, 0x40, 0x4F, 0x70};

const char WIN_BASE_TITLE[] = "base";

WinAllocator win_allocator = std::malloc;

int win_border_type(const Window *win) { return win->flags & WIN_BORDER; }

bool win_saves(const Window *win) { return (win->flags & WIN_SAVE) != 0 && win->save != nullptr; }

char *win_copy_title(const char *title) {
    if (title == nullptr) title = "";
    size_t size = std::strlen(title) + 1;
    char *copy = static_cast<char *>(win_allocator(size));
    if (copy != nullptr) std::memcpy(copy, title, size);
    return copy;
}

// Size limits of win_open: at least 3 x 3 with a border, 1 x 1 without, at
// most the screen.
int win_limit(int size, int minimum, int maximum) {
    if (size < minimum) size = minimum;
    if (size > maximum) size = maximum;
    return size;
}

// Position of win_open on one axis: a position code, then onto the screen.
int win_place(int pos, int size, int cursor, int screen) {
    if (pos == CENTERED)
        pos = (screen - size) / 2;
    else if (pos == AT_CURSOR)
        pos = cursor;
    if (pos < 0) pos = 0;
    if (pos + size > screen) pos = screen - size;
    return pos;
}

// Copies the screen cells under rect into the first rect cells of the save area.
void win_save_screen(Window *win) {
    const TextRect &r = win->rect;
    for (int row = 0; row < r.height; row++)
        vid_move(win->save + 2 * row * r.width, video_cell(r.left, r.top + row), r.width);
}

void win_shadow_cells(uint8_t *slot, uint8_t *cell, int count, int on) {
    uint16_t n = static_cast<uint16_t>(count);
    if (on) {
        vid_move(slot, cell, n);
        vid_fill_bytes(cell, SHADOW_ATTR, 1, n);
    } else {
        vid_move(cell, slot, n);
    }
}

void win_draw_title(const Window *win, uint8_t title_attr) {
    const TextRect &r = win->rect;
    int span = r.width - 4;
    if (span < 0) span = 0;
    int n = static_cast<int>(std::strlen(win->title));
    int col = r.left + 2;
    if (n <= span)
        col += (span - n) / 2;
    else
        n = span;
    vid_write_attr(video_cell(col, r.top), win->title, title_attr, static_cast<uint16_t>(n));
}

// Step 3 of win_remove: takes win's image off the screen (closing) or out of
// the way of the windows above it (raising). Returns whether the saving
// windows above had to be peeled off, so that a raised window must be put
// back on the screen.
bool win_repair(Window *win, int to_top) {
    for (Window *w = win; w != nullptr; w = w->above) w->mark = 0;
    for (Window *w = win; w != nullptr; w = w->above) win_mark_overlaps(w);
    if (!win->mark) {
        if (!to_top) win_swap(win);
        return false;
    }
    for (Window *w = win_top;; w = w->below) {
        if (w->mark) win_swap(w);
        if (w == win) break;
    }
    for (Window *w = win->above; w != nullptr; w = w->above)
        if (w->mark) win_swap(w);
    return true;
}

void win_unlink(Window *win) {
    if (win->below != nullptr) win->below->above = win->above;
    if (win->above != nullptr) win->above->below = win->below;
    if (win == win_bottom) win_bottom = win->above;
    win->above = win->below = nullptr;
}

}  // namespace

ColorSet colors_normal = WIN_NORMAL;
ColorSet colors_mono_alert = WIN_MONO_ALERT;
ColorSet colors_mono = WIN_MONO;
ColorSet colors_alert = WIN_ALERT;

Window *win_root = nullptr;
Window *win_bottom = nullptr;
Window *win_top = nullptr;
Window *win_current = nullptr;

void win_restore_colors() {
    colors_normal = WIN_NORMAL;
    colors_mono_alert = WIN_MONO_ALERT;
    colors_mono = WIN_MONO;
    colors_alert = WIN_ALERT;
}

void win_reset() {
    win_release_all();
    win_restore_colors();
    win_set_allocator(nullptr);
    region_reset();
    mouse_reset();
    video_reset();
}

void win_set_allocator(WinAllocator allocator) {
    win_allocator = allocator != nullptr ? allocator : std::malloc;
}

Window *win_alloc() {
    void *memory = win_allocator(sizeof(Window));
    if (memory == nullptr) return nullptr;
    return new (memory) Window{};
}

void win_push(Window *win) {
    win->below = win_top;
    win->above = nullptr;
    if (win_top != nullptr) win_top->above = win;
    win_top = win;
    if (win_bottom == nullptr) win_bottom = win;
}

void win_free(Window *win) {
    std::free(win->save);
    if (win->title != WIN_BASE_TITLE) std::free(const_cast<char *>(win->title));
    win->~Window();
    std::free(win);
}

int win_save_alloc(Window *win) {
    win_save_free(win);
    size_t cells = size_t{win->outer.width} * win->outer.height;
    win->save = static_cast<uint8_t *>(win_allocator(2 * cells));
    if (win->save == nullptr) return 0;
    win_save_screen(win);
    win->shown = 1;
    return 1;
}

void win_save_free(Window *win) {
    std::free(win->save);
    win->save = nullptr;
}

void win_release_all() {
    Window *w = win_top;
    while (w != nullptr) {
        Window *below = w->below;
        win_free(w);
        w = below;
    }
    win_root = win_bottom = win_top = win_current = nullptr;
}

int win_init() {
    win_release_all();
    int mode = video_init(nullptr, 0);
    Window *base = win_alloc();
    if (base == nullptr) return mode;
    base->flags = 0;
    base->colors = colors_mono;
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    base->cur_col = static_cast<int16_t>(col);
    base->cur_row = static_cast<int16_t>(row);
    // The screen's attribute under the cursor becomes the base window's text
    // attribute (a cursor off the page leaves the set's own).
    if (col < page_cols() && row < page_rows()) base->colors[COLOR_TEXT] = video_cell(col, row)[1];
    win_set_rect(base, 0, 0, page_cols(), page_rows());
    base->title = WIN_BASE_TITLE;
    win_root = win_bottom = win_top = win_current = base;
    if (mode == 7) {
        colors_normal = colors_mono;
        colors_alert = colors_mono_alert;
    }
    return mode;
}

Window *win_open(int x, int y, int width, int height, const char *title, uint16_t flags,
                 const ColorSet *colors) {
    mouse_hide();
    // Everything the window needs is allocated before the stack, the region
    // or the screen changes, so that running out of memory leaves them as
    // they were.
    Window *win = win_alloc();
    if (win == nullptr) {
        mouse_show();
        return nullptr;
    }
    int minimum = (flags & WIN_BORDER) != 0 ? 3 : 1;
    width = win_limit(width, minimum, page_cols());
    height = win_limit(height, minimum, page_rows());
    int c = 0, r = 0;
    video_get_cursor(&c, &r);
    x = win_place(x, width, c, page_cols());
    y = win_place(y, height, r, page_rows());

    win->flags = flags;
    win->colors = *colors;
    win->cur_col = win->cur_row = 0;
    win->shown = 0;
    win->title = win_copy_title(title);
    win_set_rect(win, x, y, width, height);
    size_t save_bytes = 2 * size_t{win->outer.width} * win->outer.height;
    if (win->title != nullptr && (flags & WIN_SAVE) != 0)
        win->save = static_cast<uint8_t *>(win_allocator(save_bytes));
    if (win->title == nullptr || ((flags & WIN_SAVE) != 0 && win->save == nullptr)) {
        win_free(win);
        mouse_show();
        return nullptr;
    }

    win_push(win);
    win_activate(win);
    if (flags & WIN_SAVE) {
        win_save_screen(win);
        win->shown = 1;
        win_shadow(win, 1);
    }
    win_draw_frame(win, 0, 0, 0, 0);
    region_set_cursor(0, 0);
    mouse_show();
    return win;
}

void win_set_rect(Window *win, int x, int y, int width, int height) {
    rect_set(&win->rect, x, y, width, height);
    if (win->flags & WIN_SHADOW)
        rect_set(&win->outer, x, y, width + 2, height + 1);
    else
        win->outer = win->rect;
    if (win_border_type(win) != 0)
        rect_set(&win->client, x + 1, y + 1, width - 2, height - 2);
    else
        win->client = win->rect;
}

void win_draw_frame(Window *win, int type, uint8_t border_attr, uint8_t fill_attr,
                    uint8_t title_attr) {
    mouse_hide();
    bool clear = fill_attr != 0xFF;
    if (type == 0) type = win_border_type(win);
    if (border_attr == 0) border_attr = win->colors[COLOR_BORDER];
    if (fill_attr == 0) fill_attr = win->colors[COLOR_TEXT];
    if (title_attr == 0) title_attr = win->colors[COLOR_TITLE];
    if (win_border_type(win) != 0) {
        const TextRect &r = win->rect;
        draw_box(r.left, r.top, r.width, r.height, type, border_attr);
        if (win->title[0] != '\0') win_draw_title(win, title_attr);
    }
    if (clear) rect_fill(&win->client, 0x20, fill_attr);
    mouse_show();
}

void win_activate(Window *win) {
    int x = 0, y = 0;
    region_get_cursor(&x, &y);
    if (win_current != nullptr) {
        win_current->cur_col = static_cast<int16_t>(x);
        win_current->cur_row = static_cast<int16_t>(y);
    }
    region_set(&win->client);
    region_set_cursor(win->cur_col, win->cur_row);
    win_current = win;
}

void win_swap(Window *win) {
    mouse_hide();
    if (win_saves(win)) {
        const TextRect &r = win->rect;
        for (int row = 0; row < r.height; row++)
            vid_swap(win->save + 2 * row * r.width, video_cell(r.left, r.top + row), r.width);
        win->shown = static_cast<uint8_t>(1 - win->shown);
        win_shadow(win, win->shown);
    }
    mouse_show();
}

void win_shadow(Window *win, int on) {
    if ((win->flags & WIN_SHADOW) == 0 || !win_saves(win)) return;
    mouse_hide();
    const TextRect &r = win->rect;
    uint8_t *slot = win->save + 2 * r.width * r.height;
    // The right-hand shadow: two columns beside the window, one row down,
    // column by column; whatever falls off the screen is dropped.
    for (int col = r.right + 1; col <= r.right + 2 && col < page_cols(); col++) {
        for (int row = r.top + 1; row <= r.bottom && row < page_rows(); row++) {
            win_shadow_cells(slot, video_cell(col, row), 1, on);
            slot += 2;
        }
    }
    // The bottom shadow: one row below, two columns to the right.
    int row = r.bottom + 1;
    int first = r.left + 2;
    int last = r.right + 2 < page_cols() ? r.right + 2 : page_cols() - 1;
    if (row < page_rows() && last >= first)
        win_shadow_cells(slot, video_cell(first, row), last - first + 1, on);
    mouse_show();
}

int win_overlaps(const Window *a, const Window *b) {
    if (a == b) return 0;
    if (a->outer.left > b->outer.right || a->outer.right < b->outer.left) return 0;
    if (a->outer.top > b->outer.bottom || a->outer.bottom < b->outer.top) return 0;
    return 1;
}

void win_mark_overlaps(Window *win) {
    for (Window *r = win->above; r != nullptr; r = r->above) {
        if ((r->flags & WIN_SAVE) != 0 && win_overlaps(win, r)) {
            win->mark = 1;
            r->mark = 1;
        }
    }
}

void win_remove(Window *win, int to_top) {
    if (to_top && win == win_top) return;
    mouse_hide();
    bool peeled = (win->flags & WIN_SAVE) != 0 && win_repair(win, to_top);
    if (win == win_top && win == win_bottom) {
        // The only window stays linked.
    } else if (win == win_top) {
        win_top = win->below;
        win_top->above = nullptr;
        win_activate(win_top);
        win_free(win);
    } else {
        win_unlink(win);
        if (to_top) {
            win_push(win);
            if (peeled) win_swap(win);
            win_activate(win);
        } else {
            win_activate(win_top);
            if (win == win_root) win_root = win_bottom;  // never left pointing at freed memory
            win_free(win);
        }
    }
    mouse_show();
}
