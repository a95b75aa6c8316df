// Link graph of a deck: which cards each card links to, which cards no link,
// menu entry or keyword reaches, which cards have no link at all, the file
// data of the $FILE, $EXEC and $EXPT links, and the cards whose name repeats
// an earlier card's. Works on the checker's model; reads nothing itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "deckdump/deck_check.h"

// A link's file data and its target.
struct GraphFile {
    int16_t target;
    std::string data;
    bool operator==(const GraphFile &) const = default;
};

// A card whose name repeats the name of an earlier card (`first`).
struct GraphRepeat {
    uint16_t card;
    uint16_t first;
};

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
    // For each card, and for the menu: its links to targets with file data
    // ($FILE, $EXEC, $EXPT), each target and data once, in order of first
    // appearance.
    std::vector<std::vector<GraphFile>> files;
    std::vector<GraphFile> menu_files;
    // Cards whose name equals an earlier card's (the case of a-z ignored, as
    // links compare): no link reaches them, since links resolve to the first.
    std::vector<GraphRepeat> repeated_names;
};

LinkGraph graph_build(const Deck &deck);
