// The text search through a deck: a pattern found in the cards' visible text
// with letter case ignored (a to z taken as A to Z), card by card in deck
// order from a place, on through the following (or preceding) cards and
// around. Each card's text is decoded by the deck view's fast decoder and
// kept, folded, until the kept texts reach a bound; the cards beyond it are
// decoded again at each search. A search takes time in proportion to the
// deck's text: cards that share a record share its text.
// Calls: the deck view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cardview/deck_view.h"

constexpr size_t SEARCH_KEPT_BYTES = 8u << 20;  // folded card text kept between searches
constexpr size_t SEARCH_PATTERN_MAX = 70;       // characters of a pattern

// A match: the card, the card line and the column where it starts.
struct SearchMatch {
    uint16_t card = 0;
    int line = 0;
    int col = 0;
};
bool operator==(const SearchMatch &a, const SearchMatch &b);

struct SearchCache {
    std::vector<std::string> folded;  // per card, once read and kept
    std::vector<uint8_t> known;       // per card: 0 not read, 1 kept, 2 cannot be shown
    // The first card of each record position read: a damaged index can name
    // one record for many cards, whose text is then decoded once, not once a
    // card.
    std::unordered_map<uint32_t, uint16_t> first_of;
    size_t kept = 0;                  // bytes kept
    size_t limit = SEARCH_KEPT_BYTES;
    std::string scratch;              // the text of a card that is not kept
    size_t decoded = 0;               // cards decoded so far (kept or not)
};

// Letters a to z become A to Z.
void search_fold(std::string &text);

// Every match of `pattern` (folded) in the lines, in order; matches of one
// line do not overlap.
std::vector<std::pair<int, int>> search_lines(const std::vector<std::string> &lines, const std::string &pattern);

enum class SearchOutcome { FOUND, WRAPPED, NOT_FOUND };

// From a place on card `from.card`, the next match (forward) or the previous
// one: after (before) `from`, or at it too with `at_from`; then the following
// cards to the last and on from the first (the preceding cards to the first
// and on from the last), the card of `from` last again, whole. WRAPPED when
// the match lies beyond the turn. Cards that cannot be shown are passed by.
SearchOutcome search_step(SearchCache &cache, ViewDeck &deck, const std::string &pattern,
                          const SearchMatch &from, bool forward, bool at_from, SearchMatch &found);
