// The deck's keyword table as the viewer walks it: the root page read once,
// the pages below its entries read when a place on them is needed and kept a
// few at a time, and the lookup of a word that reads the root page and at most
// one page below it. A place in the table is a root entry (a group) and an
// item of its group: item 0 the root entry itself, item i the (i-1)th entry of
// the page below it, which is the table's order.
// Calls: the deck view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cardview/deck_view.h"

constexpr size_t KEYWORD_PAGES_KEPT = 8;  // pages below the root kept in memory

struct KeywordPlace {
    size_t group = 0;
    size_t item = 0;
};
bool operator==(const KeywordPlace &a, const KeywordPlace &b);
bool operator<(const KeywordPlace &a, const KeywordPlace &b);

struct KeywordIndex {
    bool opened = false;  // keyword_open ran on the deck
    std::vector<DeckKeyword> root;
    // Pages below root entries: (group, entries), the most recently used last.
    std::vector<std::pair<size_t, std::vector<DeckKeyword>>> pages;
    size_t pages_read = 0;  // pages below the root read from the deck so far
    std::string fault;      // the first fault met in the table
};

// Reads the root page (once): false when the deck has no keywords or its
// root page cannot be used (`fault` then says why).
bool keyword_open(KeywordIndex &index, ViewDeck &deck);

// The entries of the page below a group's root entry (none when it names no
// page or the page cannot be used). The reference lasts until the next call.
const std::vector<DeckKeyword> &keyword_page(KeywordIndex &index, ViewDeck &deck, size_t group);

// The keyword at a place; false when there is none.
bool keyword_at(KeywordIndex &index, ViewDeck &deck, const KeywordPlace &place, DeckKeyword &keyword);

// The next and the previous place in the table's order; false at its end or
// start (the place stays).
bool keyword_next(KeywordIndex &index, ViewDeck &deck, KeywordPlace &place);
bool keyword_prev(KeywordIndex &index, ViewDeck &deck, KeywordPlace &place);
// The table's last place.
KeywordPlace keyword_last(KeywordIndex &index, ViewDeck &deck);

// Whether `keyword` begins with `text`, letters a to z taken as A to Z.
inline bool keyword_begins(const std::string &keyword, const std::string &text) {
    return deck_keyword_begins(keyword, text);
}

// The first keyword in the table's order equal to `text` (as the table
// compares), or with `prefix` the first that begins with it: the deck
// reader's lookup (reader_find_keyword) on the root page and the pages kept
// here, so at most the one page that can hold it is read.
bool keyword_lookup(KeywordIndex &index, ViewDeck &deck, const std::string &text, bool prefix,
                    KeywordPlace &found);

// A rough position of a place for a scroll bar: its group among the groups,
// 0 to `scale`.
int keyword_position(const KeywordIndex &index, const KeywordPlace &place, int scale);
