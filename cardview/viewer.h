// The viewer's model: the deck, the card shown with its layout in the window,
// the selected link, the history, the window's size, the status line, the
// search kept and the one window open over the card (ViewWindow: the keyword
// index, the search prompt, a file, a question, a notice, the key list), and
// what every key, mouse event and link target does to them. The card's keys
// come from the key table; a window's keys go to its module, which reaches
// back through the ViewHost the viewer gives it. Drawing is view_draw's; this
// module only changes the state, so that the rules can be tested without a
// screen.
// Calls: the deck view, the history, the key table, the window modules and
// the outside targets, the search kept, the hot key, the configuration
// record, the card look (for the bar positions) and the key and mouse codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "cardview/deck_view.h"
#include "cardview/history.h"
#include "cardview/index_window.h"
#include "cardview/key_table.h"
#include "cardview/keyword_index.h"
#include "cardview/outside.h"
#include "cardview/view_host.h"
#include "cardview/view_search.h"
#include "cardview/view_window.h"
#include "viewerconf/card_look.h"
#include "viewerconf/config_record.h"

// The card window on the page: the deck's size and place (on the PC's 80 x 25
// page, centred on a larger one), or with `full` the whole page but its last
// row.
struct ViewLayout {
    int x = 0, y = 0;            // top left corner of the frame
    int width = 0, height = 0;   // the frame included
    int text_cols = 0;           // client columns
    int text_rows = 0;           // client rows that show card lines
    bool menu = false;           // a separator and the menu line below them
};

// The left button while it is held: the cell it was pressed on and the window
// open then (none: the card), and the held events since the press.
struct ViewHold {
    bool down = false;
    int col = 0, row = 0;
    const ViewWindowMode *mode = nullptr;
    int held = 0;
};

// A held button repeats an arrow's scroll from this many held events after
// the press on (about 300 ms), so that a click scrolls once.
constexpr int VIEW_HOLD_DELAY = 5;

struct Viewer {
    ViewDeck *deck = nullptr;
    ConfigRecord settings{};
    bool colour_screen = true;   // the screen shows colours (not BIOS mode 7)
    ViewCard card;               // the card shown
    History history;             // history_current is where the reader is
    bool full = false;           // $FWIN, f, --full: the window fills the page
    bool quit = false;
    ViewLayout layout;           // follows the deck, the card and `full`
    std::string status;          // the status line's text until the next key
    KeywordIndex keywords;       // the deck's keyword table as read so far
    KeywordLookup lookup;        // the last keyword gone to (for ",")
    ViewSearch search;           // the search kept and the card's highlight
    ViewWindow window;           // the window over the card; none: the card has the keys
    OutsideTools tools;          // --no-exec, the program runner, the card writer
    ViewHold hold;               // the left button held
};

// Binds the viewer to an open deck with its settings; shows no card yet.
void viewer_init(Viewer &v, ViewDeck &deck, const ConfigRecord &settings, bool colour_screen);

// Shows the start card. When it does not load, the notice says why and the
// first card that loads (from card 0 on) is shown; when none does, an empty
// card. False when no card loads.
bool viewer_start(Viewer &v, uint16_t card);

// Where the reader is: card, scroll position and selected link.
ViewPlace &viewer_place(Viewer &v);
const ViewPlace &viewer_place(const Viewer &v);

// The links in Tab order: the card's in reading order, then the menu's.
int viewer_link_count(const Viewer &v);
const ViewLink &viewer_link(const Viewer &v, int index);
bool viewer_link_in_menu(const Viewer &v, int index);

// The colours by color_mode: 0 and 1 `colors` on a colour screen and
// `mono_colors` on one without; 2 always `mono_colors`; 3 always `colors`.
const ColorSet &viewer_colors(const Viewer &v);
// The style word of the window: the record's, with a border (single when it
// names none) and WIN_SAVE so that the shadow shows.
uint16_t viewer_style(const Viewer &v);

// Scroll limits of the card in the window.
int viewer_max_top(const Viewer &v);
int viewer_max_left(const Viewer &v);

// The bars by the style's bar type (none; smart: only where the card does not
// fit; always) with their thumbs at the scroll position.
LookBars viewer_bars(const Viewer &v);

// A key word (get_key's, the character not upper-cased).
void viewer_key(Viewer &v, uint16_t key);
// The card's keys: the table viewer_key carries out while no window is open,
// the key list of F1 and the hint row are made of.
KeyTable viewer_keys();
// A mouse event code with the page cell it happened at. Wheel events come as
// MOUSE_WHEEL_UP / MOUSE_WHEEL_DOWN. While the left button stays down on the
// cell it was pressed on, its held events (MOUSE_LEFT_HELD) repeat a scroll
// arrow's step, of the card's bars or of the window's that took the press,
// from the VIEW_HOLD_DELAY-th on.
void viewer_mouse(Viewer &v, uint16_t event, int col, int row);

// Goes to card n as a link does (history as for a link). False, with the
// notice naming the card and the fault, when it does not load: the viewer
// stays where it was.
bool viewer_goto(Viewer &v, uint16_t card);
// Follows the link with the given Tab-order index.
void viewer_follow(Viewer &v, int index);
// Does what a link's target says.
void viewer_target(Viewer &v, const ViewLink &link);

// Scrolls to (top, left), kept within the limits; a selected card link that
// leaves the window gives the selection to the first link shown.
void viewer_scroll(Viewer &v, int top, int left);

// Puts a notice over the card (closed by the next key).
void viewer_notice(Viewer &v, const std::string &text);

// Opens a window over the card, in the place of the one open; closes the
// window open.
void viewer_open(Viewer &v, ViewWindow window);
void viewer_close(Viewer &v);

// The look the windows are drawn in.
ViewLook viewer_look(const Viewer &v);

// The viewer as its windows reach it, for opening a window from outside a
// key (the fuzz target, tests); it must not outlive the viewer.
std::unique_ptr<ViewHost> viewer_host(Viewer &v);

// Scrolls just enough to show the card cells from (line, col) on, `len` of
// them (a search match); the selection is fixed as after a scroll.
void viewer_show(Viewer &v, int line, int col, int len);

// Back and forward in the history, restoring each card's place.
bool viewer_back(Viewer &v);
bool viewer_forward(Viewer &v);

// Recomputes the layout after the deck, the card or `full` changed.
void viewer_relayout(Viewer &v);

// $FWIN, f: the window between the deck's size and the whole page.
void viewer_toggle_full(Viewer &v);

// The page changed its size: the layout follows, the first line shown and
// the selected link stay (the scroll position only as far as the card needs).
void viewer_resized(Viewer &v);
