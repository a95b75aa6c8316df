// The colour editor of the sample card: a walk over the seven coloured elements,
// each shown in a small framed box, and a palette picker whose candidate shows on
// the card at once. Calls the editing screen (sample card, palette, elements,
// help line) and the window and text output layers.
#pragma once

#include <cstdint>

#include "viewcfg/session.h"

// The first and last colour element of the sample card.
constexpr int COLOUR_FIRST = 1;
constexpr int COLOUR_LAST = 7;

// Where each arrow key leads from a colour element, and the element that follows
// it once a colour has been picked.
struct ColourMoves {
    int up, right, down, left, next;
};
// Indexed by element 1 to 7 (entry 0 unused).
extern const ColourMoves colour_moves[COLOUR_LAST + 1];

// Runs the editor on the session's record: Enter or ALT-X copies the card's
// colours into record.colors, Esc puts record.colors back on the card. Returns
// KEY_ENTER, KEY_ESC or KEY_ALT_X.
uint16_t colour_edit(ConfigSession &session);

// The element walk from element e: returns an element number (1 to 7) when Tab
// is pressed on it, or KEY_ESC, KEY_ENTER or KEY_ALT_X.
uint16_t colour_select_element(ConfigSession &session, int e);

// The palette picker for element e starting at attribute attr; the card shows
// the candidate after every key, and the start again after Esc. Returns KEY_TAB,
// KEY_ESC or KEY_ALT_X.
uint16_t colour_pick(ConfigSession &session, int e, uint8_t attr);
