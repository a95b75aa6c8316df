// The viewer's history: the cards seen, newest last, each with the place the
// reader left it at (scroll position and selected link), at most `depth` of
// them, and the way forward again after going back.
// Calls: nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the reader is on a card.
struct ViewPlace {
    uint16_t card = 0;
    int top = 0;        // first card line in the window
    int left = 0;       // first column in the window
    int selected = -1;  // selected link (card links, then menu links); -1 none
};

struct History {
    std::vector<ViewPlace> places;  // oldest first; places[at] is the current card
    size_t at = 0;
    size_t depth = 25;
};

// Depth 2 to 100 as the configuration gives it; any other value is 25 (as the
// batch reader takes it). Starts with `first` as the only place.
void history_init(History &history, int depth, const ViewPlace &first);

// The current place (the card shown).
ViewPlace &history_current(History &history);

// A new card after the current one: the places ahead (gone back from) are
// dropped, and the oldest when more than `depth` would be kept.
void history_push(History &history, const ViewPlace &place);

// Back / forward one place; false (nothing changes) at the oldest / newest.
bool history_back(History &history);
bool history_forward(History &history);

bool history_can_back(const History &history);
bool history_can_forward(const History &history);
