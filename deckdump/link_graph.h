// Link graph of a deck: which cards each card links to, which cards no link,
// menu entry or keyword reaches, and which cards have no link at all. Works on
// the checker's model; reads nothing itself.
#pragma once

#include <cstdint>
#include <vector>

#include "deckdump/deck_check.h"

struct LinkGraph {
    // For each card: the cards its links go to, in order of first appearance
    // (a link to the card itself included), and the special targets it uses.
    std::vector<std::vector<uint16_t>> targets;
    std::vector<std::vector<int16_t>> specials;
    // Cards other than card 0 that no link of another card, no menu link and
    // no keyword reaches.
    std::vector<uint16_t> unreached;
    // Cards without any link.
    std::vector<uint16_t> no_links;
};

LinkGraph graph_build(const Deck &deck);
