// A window over the card: the keyword index, the search prompt, a file, a
// question, a notice, the key list. Each kind is a module that owns its state,
// its keys, its mouse and its drawing, reached through one table of functions
// (ViewWindowMode); the viewer holds the one window open and calls the table.
// A module's <prefix>_open makes the state and hands the window to the viewer
// (ViewHost::open); what a window asks of the viewer goes through ViewHost.
// A new kind of window is a module with its state, its table and its open;
// the viewer changes only where a key or a link is to open it.
// Calls: the card look's colour set (for the look a window is drawn in).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "screen/color_set.h"

struct ViewHost;
struct ViewWindowMode;

// Lines (list rows) the mouse wheel scrolls.
constexpr int VIEW_WHEEL_LINES = 3;

// An open window: its kind and its state (the mode's own struct).
struct ViewWindow {
    const ViewWindowMode *mode = nullptr;  // none: the card has the keys
    std::shared_ptr<void> state;
};

// What a window is drawn with: the viewer's colours and its style word (with
// a border and WIN_SAVE; its bar type is the configuration's).
struct ViewLook {
    const ColorSet *colors = nullptr;
    uint16_t style = 0;
};

// The last row while a window is open: a prompt stands over the status line
// (and the cursor after it); hints give way to the status line.
struct ViewRow {
    std::string text;     // empty: the row is left to the status line or the card's hints
    bool prompt = false;
};

struct ViewWindowMode {
    const char *name;
    // Typed characters are text: the pop-up hot key does not close the viewer.
    bool takes_text;
    // A key word (the status line was cleared before).
    void (*key)(ViewWindow &window, ViewHost &host, uint16_t key);
    // A left button press, a wheel event, or the left button held on the cell
    // it was pressed on (MOUSE_LEFT_HELD, repeating: a scroll arrow scrolls
    // again) at a page cell.
    void (*mouse)(ViewWindow &window, ViewHost &host, uint16_t event, int col, int row);
    // Over the card, after it was drawn.
    void (*draw)(const ViewWindow &window, const ViewLook &look);
    // The last row (drawn after the window).
    ViewRow (*last_row)(const ViewWindow &window);
    // The window closes (closed by itself, or another took its place).
    void (*close)(ViewWindow &window, ViewHost &host);
};

// For the table of a window with nothing on the last row, and nothing to do
// when it closes.
inline ViewRow view_window_no_row(const ViewWindow &) { return {}; }
inline void view_window_no_close(ViewWindow &, ViewHost &) {}

// The state of a window of a mode, or null when the window is of another.
template <typename State> State *view_window_state(const ViewWindow &window, const ViewWindowMode &mode) {
    return window.mode == &mode ? static_cast<State *>(window.state.get()) : nullptr;
}
