// The drawing the viewer's windows share.
// Calls: the card look, and the window, region and video layers.
#include "cardview/view_paint.h"

#include <algorithm>

#include "screen/platform.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"
#include "viewerconf/card_look.h"
#include "viewerconf/config_record.h"

namespace {

// Puts text into the current region for the viewer's windows and keeps two things between calls:
// the one window open over the card, and the page cell for the cursor. Opening a window closes the
// one before it. Client cells are turned into page cells through the global region, so the right
// region must be set before anything is put or focused.
constexpr uint8_t HINT_ATTR = 0x70;

// Owned here: paint_close removes it, so callers must not keep the pointer past the next
// paint_window or paint_close.
Window *over_window = nullptr;
// A negative column means no focus is set.
int focus_col = -1, focus_row = -1;

}  // namespace

void paint_focus(int col, int row) {
    focus_col = region.left + col;
    focus_row = region.top + row;
}

void paint_focus_clear() { focus_col = focus_row = -1; }

bool paint_focus_cell(int *col, int *row) {
    if (focus_col < 0) return false;
    *col = focus_col;
    *row = focus_row;
    return true;
}

void paint_put(int col, int row, const char *text, int count, uint8_t attr) {
    if (count <= 0) return;
    vid_write_attr(video_cell(region.left + col, region.top + row), text, attr, static_cast<uint16_t>(count));
}

void paint_line(const std::string &line, int row, int left, int cols, uint8_t attr) {
    // A line scrolled wholly out to the left draws nothing; the count below would otherwise be
    // zero or negative.
    if (left >= static_cast<int>(line.size())) return;
    const int count = std::min(cols, static_cast<int>(line.size()) - left);
    paint_put(0, row, line.data() + left, count, attr);
}

Window *paint_window(int x, int y, int width, int height, const char *title, const ViewLook &look) {
    paint_close();
    over_window = win_open(x, y, width, height, title, look.style, look.colors);
    return over_window;
}

void paint_close() {
    if (over_window) win_remove(over_window, 0);
    over_window = nullptr;
}

void paint_box(const ViewLook &look, const char *title, const std::vector<std::string> &lines) {
    int width = static_cast<int>(std::string(title).size()) + 6;
    // Two border cells and a blank on each side: a line of 10 cells asks for a width of 14.
    for (const std::string &line : lines) width = std::max(width, static_cast<int>(line.size()) + 4);
    width = std::min(width, page_cols());
    const int height = std::min(static_cast<int>(lines.size()) + 2, page_rows());
    if (!paint_window(CENTERED, CENTERED, width, height, title, look)) return;
    paint_focus(1, 0);
    // Lines beyond the client height are dropped, and each is cut at width - 3, since the text
    // starts one cell inside the borders.
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < height - 2; ++i)
        paint_put(1, static_cast<int>(i), lines[i].data(), std::min(static_cast<int>(lines[i].size()), width - 3),
                  (*look.colors)[COLOR_TEXT]);
}

std::vector<std::string> paint_split(const std::string &text, size_t width) {
    std::vector<std::string> lines;
    size_t at = 0;
    // The <= gives empty text one empty line, and text ending in a newline an empty last one.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        while (line.size() > width) {
            // The search includes the cell just past the width, so a word that fits exactly stays
            // whole: "hello world" at width 5 gives "hello" and "world", the blank dropped.
            // Without a usable blank the word is cut at the width.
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

int paint_bottom_row() { return page_rows() - 1; }

void paint_last_row(const std::string &text) {
    // Leaves the whole page as the current region, so a window's client cells cannot be drawn
    // after this without setting its region again.
    TextRect page;
    rect_set(&page, 0, 0, page_cols(), page_rows());
    region_set(&page);
    std::string row = text;
    row.resize(static_cast<size_t>(page_cols()), ' ');
    paint_put(0, paint_bottom_row(), row.data(), page_cols(), HINT_ATTR);
}

int paint_bar_type(const ViewLook &look) { return (look.style & STYLE_BARS_MASK) >> STYLE_BARS_SHIFT; }
