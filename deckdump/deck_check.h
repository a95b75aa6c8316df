// Deck checker: reads a whole deck through decklib's deck reader into a plain
// model (global menu, card index, cards with their decoded lines, keyword
// pages) and checks what ties the structures together: counts, ranges, hot
// keys, the order of the keywords and the header fields derived from the menu
// and the cards. Every fault found on the way is kept with its file position.
//
// Calls the deck reader, the record layouts and decklib's result codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decklib/deck_reader.h"

// Decoded text runs and links the model keeps at most. A real deck stays far
// below it (4096 cards of at most 4096 bytes); a file made to hold nothing but
// links would otherwise take a hundred times its size in memory.
constexpr size_t DECK_DECODE_BUDGET = size_t{4} << 20;

struct Deck {
    std::string path;
    DeckFile file;
    DeckFaults faults;
    DeckMenu menu;
    std::vector<uint32_t> top_page;                 // leaf page positions
    std::vector<std::vector<uint32_t>> leaf_pages;  // card record positions
    std::vector<DeckCard> cards;                    // in card number order
    std::vector<DeckKeywordPage> keyword_pages;     // the root first
    std::vector<DeckKeyword> keywords;              // in table order
    DecodeBudget budget{DECK_DECODE_BUDGET};
};

// Loads and checks the deck at the path: RC_OK (the faults, if any, are in
// deck.faults), or RC_OPEN / RC_IO when the file cannot be read at all.
int16_t deck_load(const std::string &path, Deck &deck);

// The message for a deck that deck_load could not read: the result code's text
// and, for RC_OPEN, the reason in the system's words ("Error opening file: No
// such file or directory", "Error opening file: not a regular file").
std::string deck_load_error(const std::string &path, int16_t rc);
