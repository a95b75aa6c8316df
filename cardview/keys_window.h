// The key list of F1 and "?" over the card: the lines of the key list it is
// opened with and "Press any key to go back to the card."; any key closes it,
// Esc included, and so does a click.
// Calls: the window table, the viewer's host interface and the shared drawing.
#pragma once

#include <string>
#include <vector>

#include "cardview/view_window.h"

extern const ViewWindowMode KEYS_WINDOW;

// Opens the list on the lines given (the key table's key list).
void keys_window_open(ViewHost &host, std::vector<std::string> lines);
