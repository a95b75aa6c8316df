// The look of a card window: frame, bars, glyphs, separator and link spans.
// Calls: the window, region and video layers and the mouse guards of the screen
// library.
#include "viewerconf/card_look.h"

#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/video.h"
#include "viewerconf/config_record.h"

namespace {

// The junctions of a separator with the left and right border: single, double.
constexpr uint8_t LOOK_TEE_SINGLE[2] = {0xC3, 0xB4};
constexpr uint8_t LOOK_TEE_DOUBLE[2] = {0xCC, 0xB9};

int look_border_type(const Window *win) { return win->flags & WIN_BORDER; }

// Both corners and both arrow cells come off the width, so a 20-column frame has a 16-cell track
// from left + 2 to left + 17. The thumb goes on last because it replaces a track cell. It isn't
// clamped here: the caller must keep it within 0 to track - 1.
void look_bottom_bar(const TextRect &r, const BarGlyphs &g, uint8_t bar, uint8_t arrow, int thumb) {
    const int track = r.width - 4;
    if (track > 0) vid_fill(video_cell(r.left + 2, r.bottom), g.track, bar, static_cast<uint16_t>(track));
    vid_fill(video_cell(r.left + 1, r.bottom), g.left, arrow, 1);
    vid_fill(video_cell(r.right - 1, r.bottom), g.right, arrow, 1);
    if (track > 0) vid_fill(video_cell(r.left + 2 + thumb, r.bottom), g.thumb, bar, 1);
}

// `rows` counts the two arrow cells as well as the track, starting just below the top border; with
// 10 rows the arrows are at top + 1 and top + 10 and the track has 8 cells.
void look_right_bar(const TextRect &r, int rows, const BarGlyphs &g, uint8_t bar, uint8_t arrow,
                    int thumb) {
    const int track = rows - 2;
    if (track > 0)
        vid_fill_down(video_cell(r.right, r.top + 2), g.track, bar, static_cast<uint16_t>(track));
    vid_fill(video_cell(r.right, r.top + 1), g.up, arrow, 1);
    vid_fill(video_cell(r.right, r.top + rows), g.down, arrow, 1);
    if (track > 0) vid_fill(video_cell(r.right, r.top + 2 + thumb), g.thumb, bar, 1);
}

}  // namespace

const BarGlyphs &look_bar_glyphs(int border_type) {
    return border_type == BORDER_SOLID ? LOOK_BARS_SOLID : LOOK_BARS_LINE;
}

// Thumb 6 lands on left + 2 + 6 and thumb 2 on top + 2 + 2. v_rows stays 0, so the vertical bar
// runs beside all client rows.
LookBars look_sample_bars(uint16_t style) {
    LookBars bars;
    bars.horizontal = bars.vertical = (style & STYLE_BARS_MASK) != 0;
    bars.h_thumb = 6;
    bars.v_thumb = 2;
    return bars;
}

// Rounds pos * (track - 1) / max to the nearest cell by adding half of max first: pos 50 of 100 on
// 10 cells gives (450 + 50) / 100 = 5. An empty track or nothing to scroll gives 0.
int look_thumb(int pos, int max, int track) {
    if (track <= 1 || max <= 0 || pos <= 0) return 0;
    if (pos >= max) return track - 1;
    // The nearest cell; with room for it, the end cells are kept for the ends,
    // so that a thumb on an end cell always means there is no more that way.
    int cell = static_cast<int>((static_cast<long>(pos) * (track - 1) + max / 2) / max);
    // Pos 1 of 100 on 10 cells rounds to 0 and is moved to 1; pos 99 rounds to 9 and is moved to
    // 8. A two-cell track has no middle cell, so there rounding alone decides.
    if (track >= 3 && cell < 1) cell = 1;
    if (track >= 3 && cell > track - 2) cell = track - 2;
    return cell;
}

void look_draw_bars(const Window *win, const LookBars &bars) {
    const TextRect &r = win->rect;
    const BarGlyphs &g = look_bar_glyphs(look_border_type(win));
    const uint8_t bar = win->colors[COLOR_BAR], arrow = win->colors[COLOR_ARROW];
    const int client_rows = r.height - 2;
    // look_bar_at repeats this choice of rows; the two must change together, or clicks would miss
    // the bar as drawn.
    const int rows = bars.v_rows > 0 && bars.v_rows < client_rows ? bars.v_rows : client_rows;
    mouse_hide();
    if (bars.horizontal) look_bottom_bar(r, g, bar, arrow, bars.h_thumb);
    if (bars.vertical && rows > 0) look_right_bar(r, rows, g, bar, arrow, bars.v_thumb);
    vid_fill_bytes(video_cell(r.left + 1, r.top), LOOK_CLOSE_GLYPH, 0, 1);
    vid_fill_bytes(video_cell(r.right - 1, r.top), LOOK_SIZE_GLYPH, 0, 1);
    if (look_border_type(win) == BORDER_SOLID)
        vid_fill_bytes(video_cell(r.right, r.bottom), LOOK_CORNER_GLYPH, 0, 1);
    mouse_show();
}

namespace {

// A cell `at` of a bar of `cells` cells (from 1: the back arrow, `cells` the
// other), its thumb at `thumb` on the track between.
LookBarPart look_bar_part(int at, int cells, int thumb) {
    if (at < 1 || at > cells) return LookBarPart::NONE;
    if (at == 1) return LookBarPart::ARROW_BACK;
    if (at == cells) return LookBarPart::ARROW_ON;
    // Cell 2 is track cell 0, hence the - 2. With 10 cells and thumb 3, cell 4 is before the
    // thumb, 5 on it and 6 after it.
    if (at - 2 < thumb) return LookBarPart::TRACK_BACK;
    return at - 2 > thumb ? LookBarPart::TRACK_ON : LookBarPart::THUMB;
}

}  // namespace

LookBarHit look_bar_at(const LookBars &bars, int x, int y, int width, int height, int col, int row) {
    const int client_rows = height - 2;
    const int rows = bars.v_rows > 0 && bars.v_rows < client_rows ? bars.v_rows : client_rows;
    if (bars.vertical && col == x + width - 1) {
        const LookBarPart part = look_bar_part(row - y, rows, bars.v_thumb);
        // Off the vertical bar the test falls through to the bottom row; the bottom right corner
        // belongs to neither bar and ends as NONE.
        if (part != LookBarPart::NONE) return {part, true};
    }
    if (bars.horizontal && row == y + height - 1) return {look_bar_part(col - x, width - 2, bars.h_thumb), false};
    return {};
}

bool look_bar_arrow(const LookBarHit &hit) {
    return hit.part == LookBarPart::ARROW_BACK || hit.part == LookBarPart::ARROW_ON;
}

int look_bar_step(const LookBarHit &hit, int page) {
    switch (hit.part) {
    case LookBarPart::ARROW_BACK: return -1;
    case LookBarPart::ARROW_ON: return 1;
    case LookBarPart::TRACK_BACK: return -page;
    case LookBarPart::TRACK_ON: return page;
    default: return 0;
    }
}

void look_draw_frame(Window *win, const LookBars &bars) {
    // The frame must come first, since the bars and glyphs overwrite cells of its border.
    win_draw_frame(win, 0, 0, 0xFF, 0);
    look_draw_bars(win, bars);
}

void look_draw_separator(const Window *win, int row) {
    const int type = look_border_type(win);
    if (type == BORDER_NONE) return;
    const TextRect &r = win->rect;
    const int y = win->client.top + row;
    const uint8_t attr = win->colors[COLOR_BORDER];
    // The table starts at type 1, so the index is type - 1; types above BORDER_ASCII borrow the
    // single-line set.
    const uint8_t *set = border_sets[(type > BORDER_ASCII ? BORDER_SINGLE : type) - 1];
    // The solid border keeps this vertical glyph at both ends, as neither branch below applies to
    // it.
    uint8_t left = set[BORDER_VERTICAL], right = set[BORDER_VERTICAL];
    if (type == BORDER_DOUBLE) left = LOOK_TEE_DOUBLE[0], right = LOOK_TEE_DOUBLE[1];
    else if (type != BORDER_SOLID) left = LOOK_TEE_SINGLE[0], right = LOOK_TEE_SINGLE[1];
    mouse_hide();
    vid_fill(video_cell(r.left, y), left, attr, 1);
    vid_fill(video_cell(r.left + 1, y), set[BORDER_HORIZONTAL], attr, static_cast<uint16_t>(r.width - 2));
    vid_fill(video_cell(r.right, y), right, attr, 1);
    mouse_show();
}

void look_paint_span(int col, int row, int len, uint8_t attr) {
    // The length is passed negated, so a len of zero or less must not get through: it would arrive
    // as zero or a positive count.
    if (len > 0) region_print(col, row, "", attr, -len, 0);
}
