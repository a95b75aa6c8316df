// Drawing the viewer onto the 80 x 25 page: the card window with the deck
// title, its text rows and links in their cold and hot colours, the menu line
// under its separator, the bars, and the notice or key list over it, and a line
// of key hints below the window when the page has room. The window is drawn by
// the card look viewcfg's sample card uses.
// Calls: the viewer (state only), the card look, and the window, region and
// video layers.
#pragma once

#include "cardview/viewer.h"

// The page row of the key hints (the last row), shown when the window's
// shadow and frame leave it free.
constexpr int VIEW_HINT_ROW = 24;
extern const char *const VIEW_HINTS;

// The key list of F1 and "?", one line per entry.
extern const char *const VIEW_KEY_LINES[];
extern const int VIEW_KEY_LINE_COUNT;

// Draws the whole page from the viewer's state and shows it once, with the
// cursor off the page.
void view_draw(const Viewer &v);

// The drawing itself, into the page video_base points at (the window layer
// moves the cursor, which shows the page, as it goes).
void view_draw_page(const Viewer &v);

// Closes the windows view_draw keeps (before the screen is released).
void view_close();
