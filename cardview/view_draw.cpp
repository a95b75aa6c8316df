// Drawing the viewer's page.
// Calls: the viewer (state only), the window table, the key table, the shared
// drawing, the card look, and the window, region and video layers.
#include "cardview/view_draw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cardview/key_table.h"
#include "screen/platform.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"
#include "viewerconf/card_look.h"

namespace {

constexpr uint8_t PAGE_ATTR = 0x07;   // the page around the window

Window *card_window = nullptr;

// The page is drawn into a page of its own and copied onto the shown page in
// one piece: every cursor move of the window layer shows the page, and the
// terminal would otherwise be sent each step of the drawing. The back page
// uses the cursor of a display page that is never shown.
constexpr uint8_t BACK_CURSOR_PAGE = 1;
uint8_t back_page[PAGE_COLS_MAX * PAGE_ROWS_MAX * 2];

void view_close_card() {
    if (card_window) win_remove(card_window, 0);
    card_window = nullptr;
}

// A link's visible part in its colour: row and col are card coordinates.
void view_link(const ViewLink &link, int top, int left, int rows, int cols, int row_base, uint8_t attr) {
    const int r = link.row - top;
    if (r < 0 || r >= rows) return;
    const int from = std::max(link.col, left), to = std::min(link.col + link.len, left + cols);
    if (to > from) look_paint_span(from - left, row_base + r, to - from, attr);
}

void view_card_text(const Viewer &v, const ColorSet &c) {
    const ViewLayout &l = v.layout;
    const ViewPlace &p = viewer_place(v);
    for (int r = 0; r < l.text_rows; ++r) {
        const size_t line = static_cast<size_t>(p.top + r);
        if (line >= v.card.lines.size()) break;
        paint_line(v.card.lines[line], r, p.left, l.text_cols, c[COLOR_TEXT]);
    }
    for (size_t i = 0; i < v.card.links.size(); ++i) {
        const uint8_t attr = static_cast<int>(i) == p.selected ? c[COLOR_HOT] : c[COLOR_COLD];
        view_link(v.card.links[i], p.top, p.left, l.text_rows, l.text_cols, 0, attr);
    }
    ViewLink mark;  // a match painted as a span, the way a link is
    mark.len = static_cast<int>(v.search.mark_len);
    for (const auto &[line, col] : v.search.marks) {
        mark.row = line;
        mark.col = col;
        view_link(mark, p.top, p.left, l.text_rows, l.text_cols, 0, view_match_attr(c));
    }
}

void view_menu(const Viewer &v, const ColorSet &c) {
    const ViewLayout &l = v.layout;
    if (!l.menu) return;
    look_draw_separator(card_window, l.text_rows);
    const int row = l.text_rows + 1;
    paint_line(v.deck->menu.line, row, 0, l.text_cols, c[COLOR_TEXT]);
    const int base = static_cast<int>(v.card.links.size());
    const std::vector<ViewLink> &links = v.deck->menu.links;
    for (size_t i = 0; i < links.size(); ++i) {
        const uint8_t attr = base + static_cast<int>(i) == viewer_place(v).selected ? c[COLOR_HOT] : c[COLOR_COLD];
        view_link(links[i], 0, 0, 1, l.text_cols, row, attr);
    }
}

// The first cell of the selected link on the page, when it is in sight.
bool view_link_focus(const Viewer &v, int *col, int *row) {
    const ViewLayout &l = v.layout;
    const ViewPlace &p = viewer_place(v);
    if (p.selected < 0 || p.selected >= viewer_link_count(v)) return false;
    const ViewLink &link = viewer_link(v, p.selected);
    if (viewer_link_in_menu(v, p.selected)) {
        if (!l.menu || link.col >= l.text_cols) return false;
        *col = l.x + 1 + link.col;
        *row = l.y + 1 + l.text_rows + 1;
        return true;
    }
    if (link.row < p.top || link.row >= p.top + l.text_rows) return false;
    const int first = std::max(link.col, p.left);
    if (first >= std::min(link.col + link.len, p.left + l.text_cols)) return false;
    *col = l.x + 1 + first - p.left;
    *row = l.y + 1 + link.row - p.top;
    return true;
}

// Where the reader is: the card's name, its number of the deck's count and
// how far through the card the window reaches.
std::string view_where(const Viewer &v) {
    const int lines = static_cast<int>(v.card.lines.size());
    const int seen = viewer_place(v).top + v.layout.text_rows;
    const int percent = lines <= 0 || seen >= lines ? 100 : seen * 100 / lines;
    return v.card.name + "  card " + std::to_string(v.card.number + 1) + " of " +
           std::to_string(v.deck->card_count) + "  " + std::to_string(percent) + "%";
}

// The hints on the last row when the window (with its shadow) leaves it free,
// with where the reader is at its right (the hints give way to it); else
// that in the bottom border when no bar is there.
void view_hints(const Viewer &v) {
    const ViewLayout &l = v.layout;
    const bool shadow = (viewer_style(v) & WIN_SHADOW) != 0;
    const std::string where = view_where(v) + " ";
    if (l.y + l.height + (shadow ? 1 : 0) > paint_bottom_row()) {
        if (!card_window || viewer_bars(v).horizontal || l.width < 8) return;
        const std::string text = " " + where.substr(0, static_cast<size_t>(l.width - 4));
        TextRect page;
        rect_set(&page, 0, 0, page_cols(), page_rows());
        region_set(&page);
        const int at = l.x + l.width - 2 - static_cast<int>(text.size());
        paint_put(at, l.y + l.height - 1, text.data(), static_cast<int>(text.size()),
                  card_window->colors[COLOR_BORDER]);
        return;
    }
    const size_t cols = static_cast<size_t>(page_cols());
    std::string hints = key_table_hints(viewer_keys());
    // Whole hints only, as many as leave room for where the reader is.
    while (!hints.empty() && hints.size() + 2 + where.size() > cols) {
        const size_t cut = hints.rfind("  ");
        hints.resize(cut == std::string::npos ? 0 : cut);
    }
    std::string row = hints;
    if (where.size() < cols) row.resize(cols - where.size(), ' ');
    paint_last_row(row + where);
}

// The last row of the window open: empty when none is open.
ViewRow view_window_row(const Viewer &v) { return v.window.mode ? v.window.mode->last_row(v.window) : ViewRow{}; }

// Over everything on the last row: the window's prompt, the status line or
// the keys of the window open.
void view_bottom(const Viewer &v) {
    const ViewRow row = view_window_row(v);
    if (row.prompt) paint_last_row(row.text);
    else if (!v.status.empty()) paint_last_row(" " + v.status);
    else if (!row.text.empty()) paint_last_row(row.text);
}

}  // namespace

void view_draw(const Viewer &v) {
    uint8_t *const front = video_base;
    const uint8_t front_page = video_page;
    const size_t page_size = static_cast<size_t>(page_rows()) * page_row_bytes();
    std::memcpy(back_page, front, page_size);  // what the save areas saved is there
    video_init(back_page, BACK_CURSOR_PAGE);
    paint_focus_clear();
    view_draw_page(v);
    video_init(front, front_page);
    std::memcpy(front, back_page, page_size);
    // The cursor after a prompt's text; else on the focus a window drew, or
    // on the selected link; else off the page: none shows.
    const ViewRow row = view_window_row(v);
    int col = 0, line = 0;
    if (row.prompt)
        video_set_cursor(static_cast<int>(std::min<size_t>(row.text.size(), page_cols() - 1)), paint_bottom_row());
    else if (paint_focus_cell(&col, &line) || (!v.window.mode && view_link_focus(v, &col, &line)))
        video_set_cursor(col, line);
    else
        video_set_cursor(0, page_rows());
}

void view_draw_page(const Viewer &v) {
    paint_close();
    view_close_card();
    TextRect page;
    rect_set(&page, 0, 0, page_cols(), page_rows());
    rect_fill(&page, ' ', PAGE_ATTR);
    const ViewLayout &l = v.layout;
    const ColorSet &colors = viewer_colors(v);
    card_window = win_open(l.x, l.y, l.width, l.height, v.deck->title.c_str(), viewer_style(v), &colors);
    if (card_window) {
        view_card_text(v, colors);
        view_menu(v, colors);
        look_draw_bars(card_window, viewer_bars(v));
        view_hints(v);
        if (v.window.mode) v.window.mode->draw(v.window, viewer_look(v));
    }
    view_bottom(v);
}

uint8_t view_match_attr(const ColorSet &colors) {
    const uint8_t text = colors[COLOR_TEXT];
    uint8_t attr = static_cast<uint8_t>(((text & 0x07) << 4) | ((text >> 4) & 0x07));
    if (attr == colors[COLOR_HOT]) attr ^= 0x08;
    return attr;
}

void view_close() {
    paint_close();
    view_close_card();
}
