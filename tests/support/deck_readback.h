// A compiled deck read back the way a viewer reads it (store header, deck
// header, code tree, menu record, card index, card records, keyword pages),
// each step checked as it goes, for the tests that run the built mkdeck.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "decklib/deck_format.h"

namespace deck_readback {

struct Card {
    int default_link = 0;
    int width = 0;
    int line_count = 0;
    std::string name;
    std::vector<std::string> lines;  // decoded compiled lines, line feed included
};

struct Keyword {
    std::string text;
    int card;
    uint32_t child;
};

struct Deck {
    StoreHeader store;
    DeckHeader header;
    std::vector<Card> cards;
    std::vector<uint8_t> menu;           // the menu record
    std::string menu_line;               // its decoded line
    std::vector<Keyword> keyword_root;   // the root page's entries
    std::vector<std::vector<Keyword>> keyword_pages;  // child pages, in root order
};

// Opens the deck read-only and reads all of it into `deck`, adding a test
// failure for each part that does not read back; false when the deck cannot
// be opened at all.
bool load_deck(const std::string &path, Deck &deck);

}  // namespace deck_readback
