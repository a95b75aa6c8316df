// Drawing the viewer onto the 80 x 25 page: the card window with the deck
// title, its text rows and links in their cold and hot colours, the search
// matches in the text colour reversed, the menu line under its separator, the
// bars, and the notice, key list, keyword index, file or question over it;
// on the last row the search prompt, the status line, the keys of an open
// window, or else the key hints when the window leaves the row free. The
// windows are drawn by the card look viewcfg's sample card uses.
// Calls: the viewer (state only), the card look, and the window, region and
// video layers.
#pragma once

#include "cardview/viewer.h"

// The page row of the key hints (the last row), shown when the window's
// shadow and frame leave it free.
constexpr int VIEW_HINT_ROW = 24;
extern const char *const VIEW_HINTS;
extern const char *const VIEW_INDEX_HINTS;
extern const char *const VIEW_FILE_HINTS;

// The attribute of a search match: the text colour with foreground and
// background exchanged (and the foreground's intensity changed when that
// gives the hot link's colour).
uint8_t view_match_attr(const ColorSet &colors);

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
