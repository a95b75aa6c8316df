// The search kept on the card: the pattern, the match gone to last, and the
// highlight of the card shown; "n" and "N" go to the next and previous match,
// through the following or preceding cards in deck order and around, with
// "Search wrapped" or "Not found" on the status line. The prompt that sets
// the pattern is the search prompt window.
// Calls: the viewer's host interface and the text search.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "cardview/text_search.h"

struct ViewHost;

// The status line after a search step.
extern const char *const SEARCH_WRAPPED;      // "Search wrapped"
extern const char *const SEARCH_NOT_FOUND;    // "Not found"

struct ViewSearch {
    std::string pattern;         // the search kept, folded (empty: none)
    bool have_match = false;     // `match` is the match gone to last
    SearchMatch match;
    // The pattern the highlight shows, folded: the search kept, or the
    // prompt's text while it is typed.
    std::string shown;
    // The matches of `shown` on the card shown (line, column), and their length.
    std::vector<std::pair<int, int>> marks;
    size_t mark_len = 0;
    SearchCache cache;
};

// "n" (forward) and "N".
void view_search_step(ViewHost &host, bool forward);

// The search kept from a place, with the status line for its outcome: the
// match after (before) it, or at it too with `at_from`.
void view_search_from(ViewHost &host, const SearchMatch &from, bool forward, bool at_from);

// The highlight of the card's lines, after the card or `shown` changed.
void view_search_mark(ViewSearch &search, const std::vector<std::string> &lines);
