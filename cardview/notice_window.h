// The notice over the card: a text (lines split at '\n', wrapped to the page)
// and "Press any key."; any key closes it, Esc included, and so does a click.
// A second notice before the first was seen joins it.
// Calls: the window table, the viewer's host interface and the shared drawing.
#pragma once

#include <string>

#include "cardview/view_window.h"

extern const ViewWindowMode NOTICE_WINDOW;

// Shows the text: joined to the notice open (after a blank line), else in a
// notice of its own in the place of the window open.
void notice_window_open(ViewHost &host, ViewWindow &open, const std::string &text);

// The text of the notice open; empty when the window is no notice.
std::string notice_window_text(const ViewWindow &window);
