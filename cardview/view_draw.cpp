// Drawing the viewer's page.
// Calls: the viewer (state only), the card look, and the window, region and
// video layers.
#include "cardview/view_draw.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "screen/platform.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"
#include "viewerconf/card_look.h"

const char *const VIEW_HINTS = " F1 keys  Tab link  Enter follow  l back  i index  / search  q quit";
const char *const VIEW_INDEX_HINTS = " Type to find  Up Down PgUp PgDn Home End move  Enter go  Esc close";
const char *const VIEW_FILE_HINTS = " Up Down PgUp PgDn Home End Left Right scroll  Esc or q close";

const char *const VIEW_KEY_LINES[] = {
    "Tab, Shift-Tab       next / previous link",
    "Enter                follow the selected link",
    "Alt + menu letter    follow that menu link",
    "Backspace, l         back (also Alt-Left)",
    "r                    forward (also Alt-Right)",
    "Up, Down             scroll a line",
    "PgUp b, PgDn Space   scroll a page",
    "Home g, End G        top, bottom of the card",
    "Left, Right          scroll sideways",
    "t                    the home card",
    "i                    the keyword index (type to find)",
    ",                    the next keyword with the same text",
    "/, n, N              search; next, previous match",
    "F1, ?                this list",
    "q, Esc, F10          quit",
    "Mouse: click a link or a bar; Shift-drag selects",
};
const int VIEW_KEY_LINE_COUNT = static_cast<int>(sizeof VIEW_KEY_LINES / sizeof VIEW_KEY_LINES[0]);

namespace {

constexpr uint8_t PAGE_ATTR = 0x07;   // the page around the window
constexpr uint8_t HINT_ATTR = 0x70;

Window *card_window = nullptr;
Window *over_window = nullptr;
constexpr int PROMPT_ROW = SCREEN_ROWS - 1;

// The page is drawn into a page of its own and copied onto the shown page in
// one piece: every cursor move of the window layer shows the page, and the
// terminal would otherwise be sent each step of the drawing. The back page
// uses the cursor of a display page that is never shown.
constexpr uint8_t BACK_CURSOR_PAGE = 1;
constexpr int PAGE_BYTES = SCREEN_ROWS * SCREEN_ROW_BYTES;
uint8_t back_page[PAGE_BYTES];

void view_close_window(Window *&w) {
    if (w) win_remove(w, 0);
    w = nullptr;
}

// count cells of text at client (col, row) of the current region, exactly
// (card text may hold any byte, NUL included).
void view_put(int col, int row, const char *text, int count, uint8_t attr) {
    if (count <= 0) return;
    vid_write_attr(video_cell(region.left + col, region.top + row), text, attr, static_cast<uint16_t>(count));
}

// One card line from column `left`, cut at the window's edge.
void view_line(const std::string &line, int row, int left, int cols, uint8_t attr) {
    if (left >= static_cast<int>(line.size())) return;
    const int count = std::min(cols, static_cast<int>(line.size()) - left);
    view_put(0, row, line.data() + left, count, attr);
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
        view_line(v.card.lines[line], r, p.left, l.text_cols, c[COLOR_TEXT]);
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
    view_line(v.deck->menu.line, row, 0, l.text_cols, c[COLOR_TEXT]);
    const int base = static_cast<int>(v.card.links.size());
    const std::vector<ViewLink> &links = v.deck->menu.links;
    for (size_t i = 0; i < links.size(); ++i) {
        const uint8_t attr = base + static_cast<int>(i) == viewer_place(v).selected ? c[COLOR_HOT] : c[COLOR_COLD];
        view_link(links[i], 0, 0, 1, l.text_cols, row, attr);
    }
}

// A window over the card with the lines given, centred, in the card's look.
void view_over(const Viewer &v, const char *title, const std::vector<std::string> &lines) {
    int width = static_cast<int>(std::string(title).size()) + 6;
    for (const std::string &line : lines) width = std::max(width, static_cast<int>(line.size()) + 4);
    width = std::min(width, SCREEN_COLS);
    const int height = std::min(static_cast<int>(lines.size()) + 2, SCREEN_ROWS);
    over_window = win_open(CENTERED, CENTERED, width, height, title, viewer_style(v), &viewer_colors(v));
    if (!over_window) return;
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < height - 2; ++i)
        view_put(1, static_cast<int>(i), lines[i].data(),
                 std::min(static_cast<int>(lines[i].size()), width - 3), viewer_colors(v)[COLOR_TEXT]);
}

std::vector<std::string> view_split(const std::string &text, size_t width) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (line.size() > width) {
            size_t cut = line.rfind(' ', width);
            if (cut == std::string::npos || cut == 0) cut = width;
            lines.push_back(line.substr(0, cut));
            line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// The keyword index: the list with the selected row in the hot colour, the
// bar beside it, the separator and the typed text.
void view_index(const Viewer &v) {
    const ColorSet &c = viewer_colors(v);
    over_window = win_open(INDEX_X, INDEX_Y, INDEX_WIDTH, INDEX_HEIGHT, " Keyword index ", viewer_style(v), &c);
    if (!over_window) return;
    const IndexWindow &w = v.index;
    const int cols = INDEX_WIDTH - 2;
    for (size_t r = 0; r < w.rows.size(); ++r) {
        const IndexRow &row = w.rows[r];
        std::string text = " " + row.keyword.substr(0, INDEX_KEYWORD_COLS - 2);
        text.resize(INDEX_KEYWORD_COLS, ' ');
        text += row.card;
        text.resize(static_cast<size_t>(cols) - 1, ' ');
        const bool selected = row.place == w.selected;
        view_put(0, static_cast<int>(r), text.data(), cols - 1, selected ? c[COLOR_HOT] : c[COLOR_TEXT]);
    }
    look_draw_separator(over_window, INDEX_LIST_ROWS);
    std::string find = " Find: " + w.typed;
    if (!w.typed_found) find += "   (no keyword begins so)";
    view_put(0, INDEX_LIST_ROWS + 1, find.data(), std::min(static_cast<int>(find.size()), cols), c[COLOR_TEXT]);
    LookBars bars;
    const int type = (v.settings.style & STYLE_BARS_MASK) >> STYLE_BARS_SHIFT;
    bars.vertical = type == 2 || (type == 1 && !w.fits);
    bars.v_rows = INDEX_LIST_ROWS;
    bars.v_thumb = w.thumb;
    look_draw_bars(over_window, bars);
}

// The file: its lines from the scroll position, the bars by the style.
void view_file(const Viewer &v) {
    const ColorSet &c = viewer_colors(v);
    const FileWindow &f = v.file;
    std::string title = " " + f.title.substr(0, FILE_WIDTH - 12) + " ";
    over_window = win_open(FILE_X, FILE_Y, FILE_WIDTH, FILE_HEIGHT, title.c_str(), viewer_style(v), &c);
    if (!over_window) return;
    for (int r = 0; r < FILE_ROWS; ++r)
        view_line(file_window_line(f, f.top + r), r, f.left, FILE_COLS, c[COLOR_TEXT]);
    LookBars bars;
    const int type = (v.settings.style & STYLE_BARS_MASK) >> STYLE_BARS_SHIFT;
    const int max_top = std::max(0, file_window_lines(f) - FILE_ROWS), max_left = std::max(0, f.width - FILE_COLS);
    bars.vertical = type == 2 || (type == 1 && max_top > 0);
    bars.horizontal = type == 2 || (type == 1 && max_left > 0);
    bars.v_thumb = look_thumb(f.top, max_top, FILE_ROWS - 2);
    bars.h_thumb = look_thumb(f.left, max_left, FILE_WIDTH - 4);
    look_draw_bars(over_window, bars);
}

void view_confirm(const Viewer &v) {
    view_over(v, v.confirm.title.c_str(), v.confirm.lines);
}

void view_overlay(const Viewer &v) {
    if (v.overlay == ViewOverlay::INDEX) view_index(v);
    else if (v.overlay == ViewOverlay::FILE) view_file(v);
    else if (v.overlay == ViewOverlay::CONFIRM) view_confirm(v);
    else if (v.overlay == ViewOverlay::KEYS) {
        std::vector<std::string> lines(VIEW_KEY_LINES, VIEW_KEY_LINES + VIEW_KEY_LINE_COUNT);
        lines.push_back("");
        lines.push_back("Press any key to go back to the card.");
        view_over(v, " Keys ", lines);
    } else if (v.overlay == ViewOverlay::NOTICE) {
        std::vector<std::string> lines = view_split(v.notice, SCREEN_COLS - 8);
        lines.push_back("");
        lines.push_back("Press any key.");
        view_over(v, " Notice ", lines);
    }
}

void view_last_row(const std::string &text) {
    TextRect page;
    rect_set(&page, 0, 0, SCREEN_COLS, SCREEN_ROWS);
    region_set(&page);
    std::string row = text;
    row.resize(SCREEN_COLS, ' ');
    view_put(0, VIEW_HINT_ROW, row.data(), SCREEN_COLS, HINT_ATTR);
}

// The hints on the last row when the window (with its shadow) leaves it free.
void view_hints(const Viewer &v) {
    const ViewLayout &l = v.layout;
    const bool shadow = (viewer_style(v) & WIN_SHADOW) != 0;
    if (l.y + l.height + (shadow ? 1 : 0) > VIEW_HINT_ROW) return;
    view_last_row(VIEW_HINTS);
}

// Over everything on the last row: the prompt, the status line or the keys
// of an open window.
void view_bottom(const Viewer &v) {
    if (v.search.prompt) view_last_row("/" + v.search.typed);
    else if (!v.status.empty()) view_last_row(" " + v.status);
    else if (v.overlay == ViewOverlay::INDEX) view_last_row(VIEW_INDEX_HINTS);
    else if (v.overlay == ViewOverlay::FILE) view_last_row(VIEW_FILE_HINTS);
}

}  // namespace

void view_draw(const Viewer &v) {
    uint8_t *const front = video_base;
    const uint8_t front_page = video_page;
    std::memcpy(back_page, front, PAGE_BYTES);  // what the save areas saved is there
    video_init(back_page, BACK_CURSOR_PAGE);
    view_draw_page(v);
    video_init(front, front_page);
    std::memcpy(front, back_page, PAGE_BYTES);
    // The cursor after the prompt's text; else off the page: none shows.
    if (v.search.prompt)
        video_set_cursor(static_cast<int>(std::min<size_t>(1 + v.search.typed.size(), SCREEN_COLS - 1)), PROMPT_ROW);
    else
        video_set_cursor(0, SCREEN_ROWS);
}

void view_draw_page(const Viewer &v) {
    view_close_window(over_window);
    view_close_window(card_window);
    TextRect page;
    rect_set(&page, 0, 0, SCREEN_COLS, SCREEN_ROWS);
    rect_fill(&page, ' ', PAGE_ATTR);
    view_hints(v);
    const ViewLayout &l = v.layout;
    const ColorSet &colors = viewer_colors(v);
    card_window = win_open(l.x, l.y, l.width, l.height, v.deck->title.c_str(), viewer_style(v), &colors);
    if (card_window) {
        view_card_text(v, colors);
        view_menu(v, colors);
        look_draw_bars(card_window, viewer_bars(v));
        view_overlay(v);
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
    view_close_window(over_window);
    view_close_window(card_window);
}
