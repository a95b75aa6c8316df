// The style sheet of a deck's web site: the card window as the viewer draws it,
// in the 16 colours of the PC's text mode, from a configuration record's card
// window colours and border type.
//
// Pure functions; takes the ColorSet type and border types from the screen
// library and the style word layout from the viewer configuration.
#pragma once

#include <cstdint>
#include <string>

#include "screen/color_set.h"

// What the viewer's card window looks like: its seven attributes (border,
// text, title, hot link, cold link, scroll bar, arrow) and its style word, of
// which the border type (bits 0-3: 1 single, 2 double, 3 solid) shows here.
struct SiteLook {
    ColorSet colors{};
    uint16_t style = 0;
};

// "#RRGGBB" of a PC colour 0 to 15 (black, blue, green, cyan, red, magenta,
// brown, light grey, then their bright forms).
const char *site_pc_colour(int colour);

// The style sheet: the window's frame in the border attribute with the deck
// title in the title attribute, card text in the text attribute, links in the
// cold link attribute and the focused or hovered one in the hot link
// attribute. The text area is at least `columns` x `rows` cells, as the
// deck's window. Foreground is bits 0-3 of an attribute and background bits
// 4-6; the blink bit is not shown.
std::string site_style_sheet(const SiteLook &look, int columns, int rows);
