// Deck checker: reads a whole deck through the deck reader into a plain model
// (global menu, card index, cards with their decoded lines, keyword pages) and
// checks what ties the structures together: counts, ranges, hot keys, the
// order of the keywords and the header fields derived from the menu and the
// cards. Every fault found on the way is kept with its file position.
//
// Calls the deck reader and decklib's result codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deckdump/deck_reader.h"

struct DeckCard {
    uint16_t number = 0;
    uint32_t position = 0;
    bool read = false;          // the record was read whole and its header parsed
    uint32_t record_length = 0;
    uint8_t default_link = 0;
    uint8_t reserved = 0;
    uint16_t width = 0;
    uint16_t line_count = 0;
    std::string name;
    std::vector<DeckLine> lines;
};

struct DeckMenu {
    bool read = false;
    uint32_t position = 0;
    uint32_t record_length = 0;
    uint8_t link_count = 0;
    std::vector<uint8_t> hot_keys;
    bool has_line = false;
    DeckLine line;
};

struct DeckKeyword {
    std::string text;
    uint16_t card = 0;
    uint32_t child = 0;
    uint32_t position = 0;  // file position of the entry
    size_t page = 0;        // index into Deck::keyword_pages
};

struct DeckKeywordPage {
    uint32_t position = 0;
    bool root = false;
    uint32_t record_length = 0;
    size_t entries = 0;
};

// Decoded text runs and links the model keeps at most. A real deck stays far
// below it (4096 cards of at most 4096 bytes); a file made to hold nothing but
// links would otherwise take a hundred times its size in memory.
constexpr size_t DECK_DECODE_BUDGET = size_t{4} << 20;

struct Deck {
    std::string path;
    DeckFile file;
    std::vector<Fault> faults;
    DeckMenu menu;
    std::vector<uint32_t> top_page;                 // leaf page positions
    std::vector<std::vector<uint32_t>> leaf_pages;  // card record positions
    std::vector<DeckCard> cards;                    // in card number order
    std::vector<DeckKeywordPage> keyword_pages;     // the root first
    std::vector<DeckKeyword> keywords;              // in table order
    size_t decoded_items = 0;
    bool budget_spent = false;
};

// Loads and checks the deck at the path: RC_OK (the faults, if any, are in
// deck.faults), or RC_OPEN / RC_IO when the file cannot be read at all.
int16_t deck_load(const std::string &path, Deck &deck);

// The Alt scan code a menu link whose display text starts with `c` gets.
uint8_t check_hot_key(uint8_t c);

// Keyword comparison: bytes as unsigned values with a-z taken as A-Z.
int check_keyword_compare(const std::string &a, const std::string &b);
