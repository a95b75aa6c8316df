// The viewer's deck read again from its file after the file was replaced, the
// reader kept where they were: the same card (found by its name, else by its
// number, else the first), the same first line in the window and the same
// selected link while the card still has them, the history kept (each place's
// card found again by name). The keyword index and the search's cache belong
// to the old deck and are dropped; a window open over the card is closed.
// With `follow` the viewer then goes, as a link goes, to the first card whose
// text changed. A file that does not open as a deck leaves the old deck shown.
// Calls: the viewer, the deck view, the search kept and the keyword index.
#pragma once

#include <string>

#include "cardview/viewer.h"

// The status line after a reload.
extern const char *const DECK_RELOADED;  // "Deck reloaded"

// Reads the deck again from v.deck->path. True with the status line
// DECK_RELOADED; false, the viewer unchanged, with the status line naming the
// reason.
bool deck_reload(Viewer &v, bool follow);

// The first card of `fresh` whose visible text is not that of the card of
// its name in `old` (a card whose name is new counts); -1 when none changed.
int deck_reload_changed(ViewDeck &old, ViewDeck &fresh);
