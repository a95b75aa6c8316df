// The $FILE window.
// Calls: the window table, the viewer's host interface, the shared drawing,
// and the reading of a regular file.
#include "cardview/file_window.h"

#include <algorithm>
#include <memory>

#include "cardview/regular_file.h"
#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
#include "viewerconf/card_look.h"

// Loads a text file into memory, indexes its lines and shows them in a scrollable window. Loading
// records where each line starts and the widest line; drawing and the scroll limits work from
// these, expanding a line into cells only when it is asked for. Keys, wheel and scroll bars all
// move the view through one clamping function. FILE_WINDOW hands the handlers to the window table,
// and they find their FileWindow through the window passed to them.
const char *const FILE_HINTS = " Up Down PgUp PgDn Home End Left Right scroll  Esc or q close";

namespace {

int file_clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// With 100 lines and 22 rows the last top is 78, which puts the final line on the bottom row; a
// file that fits gives 0.
int file_max_top(const FileWindow &f) { return std::max(0, file_window_lines(f) - file_window_rows()); }
int file_max_left(const FileWindow &f) { return std::max(0, f.width - file_window_cols()); }

// Callers may pass positions beyond either end, such as top - 1 at the first line; the clamping
// here is what stops them.
void file_scroll(FileWindow &f, int top, int left) {
    f.top = file_clamp(top, 0, file_max_top(f));
    f.left = file_clamp(left, 0, file_max_left(f));
}

void file_split(FileWindow &f) {
    f.starts.clear();
    f.width = 0;
    size_t at = 0;
    while (at < f.bytes.size()) {
        // Only a position with bytes after it starts a line: "a\nb\n" gives starts 0 and 2, with
        // no empty third line, and an empty file has no lines.
        f.starts.push_back(static_cast<uint32_t>(at));
        const size_t nl = f.bytes.find('\n', at);
        at = nl == std::string::npos ? f.bytes.size() : nl + 1;
    }
    // Runs after the index is complete, because file_window_line takes a line's end from the next
    // line's start.
    for (int n = 0; n < file_window_lines(f); ++n)
        f.width = std::max(f.width, static_cast<int>(file_window_line(f, n).size()));
}

}  // namespace

bool file_window_load(FileWindow &file, const std::string &path, std::string &error) {
    // Built aside and moved in at the end, so a failed read leaves the caller's window as it was.
    FileWindow f;
    if (regular_file_read(path, FILE_VIEW_MAX, f.bytes, f.cut, error) != RegularRead::READ) return false;
    file_split(f);
    file = std::move(f);
    return true;
}

int file_window_lines(const FileWindow &file) { return static_cast<int>(file.starts.size()); }

std::string file_window_line(const FileWindow &file, int n) {
    // An empty answer past the end lets file_draw ask for rows below the last line.
    if (n < 0 || n >= file_window_lines(file)) return "";
    const size_t from = file.starts[static_cast<size_t>(n)];
    size_t to = static_cast<size_t>(n) + 1 < file.starts.size() ? file.starts[static_cast<size_t>(n) + 1]
                                                                : file.bytes.size();
    // The line feed goes first, which exposes the carriage return of a CR LF pair; a carriage
    // return elsewhere in the line stays as a cell.
    if (to > from && file.bytes[to - 1] == '\n') --to;
    if (to > from && file.bytes[to - 1] == '\r') --to;
    std::string cells;
    for (size_t i = from; i < to; ++i) {
        const char c = file.bytes[i];
        // The fill depends on the cells so far, not the bytes: after 3 cells a tab adds 5, after 8
        // it adds a full 8.
        if (c == '\t') cells.append(FILE_TAB - cells.size() % FILE_TAB, ' ');
        else cells.push_back(c);
    }
    return cells;
}

namespace {

// Dereferenced without a test, so it may be used only on a window whose mode is FILE_WINDOW;
// file_window_of is the form for an unknown window.
FileWindow &file_state(const ViewWindow &window) { return *view_window_state<FileWindow>(window, FILE_WINDOW); }

void file_key(ViewWindow &window, ViewHost &host, uint16_t key) {
    FileWindow &f = file_state(window);
    switch (key) {
    case KEY_ESC: host.close(); return;
    case KEY_UP: file_scroll(f, f.top - 1, f.left); return;
    case KEY_DOWN: file_scroll(f, f.top + 1, f.left); return;
    case KEY_PGUP: file_scroll(f, f.top - file_window_rows(), f.left); return;
    case KEY_PGDN: case KEY_SPACE: file_scroll(f, f.top + file_window_rows(), f.left); return;
    case KEY_HOME: file_scroll(f, 0, 0); return;
    // End keeps the column, whereas Home returns to the first one as well.
    case KEY_END: file_scroll(f, file_max_top(f), f.left); return;
    case KEY_LEFT: file_scroll(f, f.top, f.left - 1); return;
    case KEY_RIGHT: file_scroll(f, f.top, f.left + 1); return;
    default: break;
    }
    // Letters are matched by the low byte alone, after the full codes above had their turn.
    switch (key & 0xFF) {
    case 'q': host.close(); return;
    case 'b': file_scroll(f, f.top - file_window_rows(), f.left); return;
    case 'g': file_scroll(f, 0, 0); return;
    case 'G': file_scroll(f, file_max_top(f), f.left); return;
    default: return;
    }
}

// The bars as the look draws them.
LookBars file_bars(const FileWindow &f, const ViewLook &look) {
    LookBars bars;
    const int type = paint_bar_type(look);
    // Type 2 shows a bar even with nothing to scroll, type 1 only when the text exceeds the window
    // in that direction.
    bars.vertical = type == 2 || (type == 1 && file_max_top(f) > 0);
    bars.horizontal = type == 2 || (type == 1 && file_max_left(f) > 0);
    // Each track is two cells shorter than the text area beside it: on a page of 80 by 25 there
    // are 22 rows and 78 columns of text, giving lengths of 20 and 76.
    bars.v_thumb = look_thumb(f.top, file_max_top(f), file_window_rows() - 2);
    bars.h_thumb = look_thumb(f.left, file_max_left(f), file_window_width() - 4);
    return bars;
}

// A bar's arrow scrolls a line or a column, its track a page; held, only an
// arrow repeats.
void file_bar_click(FileWindow &f, const ViewLook &look, uint16_t event, int col, int row) {
    // Uses the same bars and frame geometry as file_draw, so a click is tested against what is on
    // the page; change both together.
    const LookBarHit hit =
        look_bar_at(file_bars(f, look), FILE_X, FILE_Y, file_window_width(), file_window_height(), col, row);
    if (event == MOUSE_LEFT_HELD && !look_bar_arrow(hit)) return;
    if (hit.vertical) file_scroll(f, f.top + look_bar_step(hit, file_window_rows()), f.left);
    else file_scroll(f, f.top, f.left + look_bar_step(hit, file_window_cols()));
}

void file_mouse(ViewWindow &window, ViewHost &host, uint16_t event, int col, int row) {
    FileWindow &f = file_state(window);
    if (event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN) {
        file_scroll(f, f.top + (event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES), f.left);
        return;
    }
    // The second cell of the top border closes the window on a press; other events are tried on
    // the bars.
    if (event == MOUSE_LEFT_DOWN && row == FILE_Y && col == FILE_X + 1) host.close();
    else file_bar_click(f, host.look(), event, col, row);
}

// The file's lines from the scroll position, the bars by the style.
void file_draw(const ViewWindow &window, const ViewLook &look) {
    const ColorSet &c = *look.colors;
    const FileWindow &f = file_state(window);
    // At 80 columns the name is cut to 68 characters, and the two blanks make 70, leaving room in
    // the top border.
    std::string title = " " + f.title.substr(0, file_window_width() - 12) + " ";
    Window *win = paint_window(FILE_X, FILE_Y, file_window_width(), file_window_height(), title.c_str(), look);
    if (!win) return;
    const int rows = file_window_rows(), cols = file_window_cols();
    for (int r = 0; r < rows; ++r) paint_line(file_window_line(f, f.top + r), r, f.left, cols, c[COLOR_TEXT]);
    look_draw_bars(win, file_bars(f, look));
}

ViewRow file_last_row(const ViewWindow &) { return {FILE_HINTS, false}; }

}  // namespace

int file_window_width() { return page_cols(); }
int file_window_height() { return page_rows() - 1; }
int file_window_cols() { return file_window_width() - 2; }
int file_window_rows() { return file_window_height() - 2; }

const ViewWindowMode FILE_WINDOW = {
    .name = "file",
    .takes_text = false,
    .key = file_key,
    .mouse = file_mouse,
    .draw = file_draw,
    .last_row = file_last_row,
    .close = view_window_no_close,
};

void file_window_open(ViewHost &host, const std::string &name, const std::string &path) {
    // Shared ownership keeps the state alive in the opened window after this function returns.
    auto f = std::make_shared<FileWindow>();
    std::string error;
    if (!file_window_load(*f, path, error)) {
        host.notice("The file \"" + path + "\" cannot be read: " + error + ".");
        return;
    }
    f->title = name;
    const bool cut = f->cut;
    host.open({&FILE_WINDOW, f});
    if (cut) host.status("Only the first " + std::to_string(FILE_VIEW_MAX >> 10) + " KiB of the file are shown");
}

const FileWindow *file_window_of(const ViewWindow &window) {
    return view_window_state<FileWindow>(window, FILE_WINDOW);
}
