// Drawing the viewer onto the 80 x 25 page: the card window with the deck
// title, its text rows and links in their cold and hot colours, the search
// matches in the text colour reversed, the menu line under its separator, the
// bars, then the window open over the card (drawn by its module); on the last
// row the window's prompt, the status line, the window's keys, or else the
// key hints when the card window leaves the row free. The card window is
// drawn by the card look viewcfg's sample card uses.
// Calls: the viewer (state only), the window table, the key table, the shared
// drawing, the card look, and the window, region and video layers.
#pragma once

#include "cardview/viewer.h"
#include "cardview/view_paint.h"

// The attribute of a search match: the text colour with foreground and
// background exchanged (and the foreground's intensity changed when that
// gives the hot link's colour).
uint8_t view_match_attr(const ColorSet &colors);

// Draws the whole page from the viewer's state and shows it once, with the
// cursor after a prompt, else off the page.
void view_draw(const Viewer &v);

// The drawing itself, into the page video_base points at (the window layer
// moves the cursor, which shows the page, as it goes).
void view_draw_page(const Viewer &v);

// Closes the windows view_draw keeps (before the screen is released).
void view_close();
