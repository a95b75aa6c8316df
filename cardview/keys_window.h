// The key list of F1 and "?" over the card: the key table's lines and "Press
// any key to go back to the card."; any key closes it, Esc included, and so
// does a click.
// Calls: the window table, the viewer's host interface, the key table and
// the shared drawing.
#pragma once

#include "cardview/view_window.h"

extern const ViewWindowMode KEYS_WINDOW;

void keys_window_open(ViewHost &host);
