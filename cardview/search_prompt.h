// The search prompt: "/" opens a one-line prompt on the last row; while
// typing, the matches in the card shown are highlighted (letter case ignored)
// and the card scrolls to the first one at or after where the search started;
// Enter keeps the search (going on to the following cards when the card has
// no match there; an empty prompt repeats the search kept), Esc (or Backspace
// on an empty prompt) goes back to where the search started.
// Calls: the window table, the viewer's host interface, the search kept and
// the text search.
#pragma once

#include <string>

#include "cardview/history.h"
#include "cardview/text_search.h"
#include "cardview/view_window.h"

struct SearchPrompt {
    std::string typed;           // the prompt's text
    // Where the prompt opened, and the search kept before it, for Esc.
    ViewPlace start;
    std::string old_pattern;
    bool old_have_match = false;
    SearchMatch old_match;
};

extern const ViewWindowMode SEARCH_PROMPT;

void search_prompt_open(ViewHost &host);

// The prompt open, else null.
const SearchPrompt *search_prompt_of(const ViewWindow &window);
