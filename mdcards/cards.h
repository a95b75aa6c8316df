// The cards of a deck made from Markdown, and their card source: a contents
// card first (the files' titles and headings as links, nested by level), a
// card for each section, split into parts linked "Continued" and back where
// the section is longer than a card holds, and an index card of the headings
// in alphabetical order; then the card source an author may keep, every card
// after a comment naming the Markdown line it comes from, with the line of
// the Markdown each written line stands for.
// Calls: the Markdown sections, the layout, the text helpers, decklib's card
// limits and deckwrite's Huffman coder (to measure what a card's text codes to).
#pragma once

#include <string>
#include <vector>

#include "mdcards/markdown.h"

struct CardsOptions {
    std::string title;  // the deck's title; empty: the first level-1 heading
    size_t width = 76;
};

struct PlannedCard {
    std::string name;
    std::vector<std::string> keywords;
    std::vector<MdLine> lines;
    int file = 0;     // the Markdown line it comes from (file -1: the contents
    int md_line = 0;  // and the index, made by mdcards)
};

struct DeckPlan {
    std::string title;
    std::vector<PlannedCard> cards;
};

// Where a line of the written source comes from: a file and its line (line 0
// when it is about no line of the file, file -1 when about no file), and the
// card it is in (-1 before the first card).
struct SourceOrigin {
    int file = 0;
    int md_line = 0;
    int card = -1;
};

// A card of the source: its name and file (-1: made by mdcards).
struct SourceCard {
    std::string name;
    int file = -1;
};

struct CardSource {
    std::string text;
    std::vector<SourceOrigin> origins;  // one for each line of text
    std::vector<SourceCard> cards;      // the plan's, by SourceOrigin::card
};

// The names of the contents and the index card.
constexpr char CARDS_CONTENTS[] = "contents";
constexpr char CARDS_INDEX[] = "index";

// Plans the cards of the converted set (md_reserve_name has taken the two
// names above before md_convert). Continuation cards take new names from set.
DeckPlan cards_plan(MdSet &set, const CardsOptions &options);

// The card source of a plan.
CardSource cards_write(const MdSet &set, const DeckPlan &plan);

// The most cards a deck holds.
size_t cards_deck_limit();
