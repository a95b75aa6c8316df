// The keyword index window over the card ($SRCH and the key "i"): the deck's
// keyword table in its order, each keyword with its card's name. Typing
// narrows the list to the keywords and the card names that hold the typed
// text anywhere, those that begin with it first, each group in the table's
// (and the deck's) order; letter case of a to z is ignored and a blank typed
// matches a blank, "_" or "-", so any word of an entry of several words finds
// it. Up, Down, PgUp, PgDn, Home, End move (through the matches while there
// is typed text); Enter goes to the keyword's (or the named) card, as a link
// does; Backspace takes a character back; Esc closes. On the card, ","
// goes to the card of the next keyword with the same text as the one gone to
// last.
// Calls: the window table, the viewer's host interface, the keyword index,
// the deck view and the shared drawing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "cardview/keyword_index.h"
#include "cardview/view_window.h"

// The window: 64 x 20 on the page, the frame included; inside it 16 rows of
// the list with a scroll bar beside them, a separator and the typed text.
constexpr int INDEX_WIDTH = 64;
constexpr int INDEX_LIST_ROWS = 16;
constexpr int INDEX_HEIGHT = INDEX_LIST_ROWS + 4;
// Its place on the 80 x 25 page; on a larger page it is centred the same way
// (index_window_x, index_window_y).
constexpr int INDEX_X = (80 - INDEX_WIDTH) / 2;
constexpr int INDEX_Y = (25 - INDEX_HEIGHT) / 2;
int index_window_x();
int index_window_y();
constexpr int INDEX_KEYWORD_COLS = 30;  // the keyword's column; the card's name after it
constexpr size_t INDEX_TYPED_MAX = 40;
constexpr size_t INDEX_NAMES_KEPT = 512;

extern const char *const INDEX_HINTS;

struct IndexRow {
    KeywordPlace place;
    std::string keyword;
    std::string card;  // the card's name
    int match = -1;    // while there is typed text: the row's match
};

// What typing looks through: a keyword at its place, or a card's name.
struct IndexEntry {
    bool is_card = false;
    KeywordPlace place;   // a keyword's
    uint16_t card = 0;
    std::string text;
    std::string folded;   // a to z as A to Z
};

struct IndexWindow {
    KeywordPlace top, selected;
    std::string typed;
    bool typed_found = true;       // an entry holds the typed text
    std::vector<IndexEntry> entries;  // every keyword and card name, read at the first character typed
    bool entries_read = false;
    std::vector<size_t> matches;   // the entries that hold the typed text, in the list's order
    size_t match = 0, match_top = 0;  // the selected match and the first shown
    std::vector<IndexRow> rows;    // what the list shows, from `top`
    int thumb = 0;                 // the scroll bar's thumb: 0 to INDEX_LIST_ROWS - 3
    bool fits = true;              // the whole table is shown, so a smart bar is not drawn
    std::map<uint16_t, std::string> names;  // card names read for the list
};

// The keyword gone to last, for ",".
struct KeywordLookup {
    bool valid = false;
    KeywordPlace place;
    std::string text;
};

extern const ViewWindowMode INDEX_WINDOW;

// Opens the window on the keyword gone to last, else the first; a notice
// instead when the deck has no keywords or its table cannot be read.
void index_window_open(ViewHost &host);

// The window's state when the window is the index, else null.
const IndexWindow *index_window_of(const ViewWindow &window);

// Goes to the card of a keyword as a link does and remembers it for ",".
bool index_window_go(ViewHost &host, const KeywordPlace &place);

// ",": the card of the next keyword with the same text as the last one gone
// to; the status line says when there is none.
void index_window_next_equal(ViewHost &host);
