// The drawing the viewer's windows share: cells put into the current region
// exactly as they are (card text may hold any byte), a line cut at the window's
// edge, the window over the card (one at a time, closed before the next page
// is drawn), a centred window of lines in the card's look, and the last row.
// Calls: the card look, and the window, region and video layers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cardview/view_window.h"

struct Window;

// The page row of the key hints, the status line and the prompt: the last.
int paint_bottom_row();

// count cells of text at client (col, row) of the current region.
void paint_put(int col, int row, const char *text, int count, uint8_t attr);
// A line from column `left`, at most `cols` cells of it, at client row `row`.
void paint_line(const std::string &line, int row, int left, int cols, uint8_t attr);

// Opens the window over the card (the one before it closed); its client area
// is then the current region. Null when it cannot be opened.
Window *paint_window(int x, int y, int width, int height, const char *title, const ViewLook &look);
// Closes the window over the card.
void paint_close();

// A window over the card with the lines given, centred, in the card's look;
// the focus on its first line.
void paint_box(const ViewLook &look, const char *title, const std::vector<std::string> &lines);

// The text cut into lines at '\n' and wrapped at blanks to `width`.
std::vector<std::string> paint_split(const std::string &text, size_t width);

// The last row of the page: the text, padded, in the hint colour.
void paint_last_row(const std::string &text);

// The focus: the page cell the terminal's cursor is to stand on, where a
// screen reader looks (the first cell of the selected item). The drawing of
// a page starts with none; whoever draws the focused item sets it, at a
// client cell of the current region.
void paint_focus(int col, int row);
void paint_focus_clear();
// The focus set since the last clear, as a page cell; false when none was.
bool paint_focus_cell(int *col, int *row);

// The bar type of the style word: 0 none, 1 smart, 2 always.
int paint_bar_type(const ViewLook &look);
