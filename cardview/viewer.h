// The viewer's model: the deck, the card shown with its layout in the window,
// the selected link, the history, the window's size, the notice, key list,
// keyword index, file window or question over the card, the search and the
// status line, and what every key, mouse event and link target does to them.
// Drawing is view_draw's; this module only changes the state, so that the rules
// can be tested without a screen.
// Calls: the deck view, the history, the outside targets, the keyword window,
// the search, the file window, the hot key, the configuration record, the
// card look (for the bar positions) and the key and mouse codes.
#pragma once

#include <cstdint>
#include <string>

#include "cardview/deck_view.h"
#include "cardview/history.h"
#include "cardview/keyword_index.h"
#include "cardview/outside.h"
#include "cardview/view_file.h"
#include "cardview/view_index.h"
#include "cardview/view_search.h"
#include "viewerconf/card_look.h"
#include "viewerconf/config_record.h"

// The window on the 80 x 25 page.
struct ViewLayout {
    int x = 0, y = 0;            // top left corner of the frame
    int width = 0, height = 0;   // the frame included
    int text_cols = 0;           // client columns
    int text_rows = 0;           // client rows that show card lines
    bool menu = false;           // a separator and the menu line below them
};

// What lies over the card: the key list and a notice close at the next key;
// the keyword index, a file and a question take the keys until they close.
enum class ViewOverlay { NONE, KEYS, NOTICE, INDEX, FILE, CONFIRM };

struct Viewer {
    ViewDeck *deck = nullptr;
    ConfigRecord settings{};
    bool colour_screen = true;   // the screen shows colours (not BIOS mode 7)
    ViewCard card;               // the card shown
    History history;             // history_current is where the reader is
    bool full = false;           // $FWIN: the window fills the page
    bool quit = false;
    ViewOverlay overlay = ViewOverlay::NONE;
    std::string notice;          // the notice's text (lines split at '\n')
    ViewLayout layout;           // follows the deck, the card and `full`
    std::string status;          // the status line's text until the next key
    KeywordIndex keywords;       // the deck's keyword table as read so far
    IndexWindow index;           // the keyword index window
    KeywordLookup lookup;        // the last keyword gone to (for ",")
    ViewSearch search;           // the search prompt and the search kept
    FileWindow file;             // the $FILE window
    Confirm confirm;             // the question before a program or a replace
    bool no_exec = false;        // --no-exec: $EXEC links only say so
    ProgramRunner runner;        // runs $EXEC programs; none: they cannot run
    CardWriter writer;           // writes $EXPT files; none: they cannot be written
};

// Keys the viewer compares beyond those of screen/keyboard.h.
constexpr uint16_t VKEY_PGUP = 0x4900;
constexpr uint16_t VKEY_PGDN = 0x5100;
constexpr uint16_t VKEY_ALT_LEFT = 0x9B00;
constexpr uint16_t VKEY_ALT_RIGHT = 0x9D00;

// Lines the mouse wheel scrolls.
constexpr int VIEW_WHEEL_LINES = 3;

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
// A mouse event code with the page cell it happened at. Wheel events come as
// MOUSE_WHEEL_UP / MOUSE_WHEEL_DOWN.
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

// Scrolls just enough to show the card cells from (line, col) on, `len` of
// them (a search match); the selection is fixed as after a scroll.
void viewer_show(Viewer &v, int line, int col, int len);

// Back and forward in the history, restoring each card's place.
bool viewer_back(Viewer &v);
bool viewer_forward(Viewer &v);

// Recomputes the layout after the deck, the card or `full` changed.
void viewer_relayout(Viewer &v);
