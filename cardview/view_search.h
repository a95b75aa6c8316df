// The viewer's text search: "/" opens a one-line prompt on the status line;
// while typing, the matches in the card shown are highlighted (letter case
// ignored) and the card scrolls to the first one at or after where the
// search started; Enter keeps the search (going on to the following cards
// when the card has no match there), Esc goes back to where the search
// started. "n" and "N" go to the next and previous match, through the
// following or preceding cards in deck order and around, with "Search
// wrapped" or "Not found" on the status line.
// Calls: the viewer and the text search.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardview/history.h"
#include "cardview/text_search.h"

struct Viewer;

// The status line after a search step.
extern const char *const SEARCH_WRAPPED;      // "Search wrapped"
extern const char *const SEARCH_NOT_FOUND;    // "Not found"

struct ViewSearch {
    bool prompt = false;         // the prompt is open
    std::string typed;           // the prompt's text
    std::string pattern;         // the search kept, folded (empty: none)
    bool have_match = false;     // `match` is the match gone to last
    SearchMatch match;
    // Where the prompt opened, and the search kept before it, for Esc.
    ViewPlace start;
    std::string old_pattern;
    bool old_have_match = false;
    SearchMatch old_match;
    // The matches of the card shown (line, column) for the highlight, and
    // their length.
    std::vector<std::pair<int, int>> marks;
    size_t mark_len = 0;
    SearchCache cache;
};

// "/": opens the prompt.
void view_search_open(Viewer &v);
// A key while the prompt is open.
void view_search_key(Viewer &v, uint16_t key);
// "n" (forward) and "N".
void view_search_step(Viewer &v, bool forward);
// The highlight of the card shown, after it or the pattern changed.
void view_search_mark(Viewer &v);
