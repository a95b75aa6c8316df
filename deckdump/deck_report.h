// Deck report: the readable forms deckdump prints from the checker's model:
// the full dump, one card, the link graph report and the fault list. Text of
// the deck is shown in UTF-8 (code page 437 glyphs for bytes of 80h and up,
// \xNN for control bytes), links as [target|shown text].
#pragma once

#include <ostream>
#include <string>

#include "deckdump/deck_check.h"

// Text of a deck as it is printed.
std::string report_text(const std::string &bytes);

// A file name, or a word of the command line, as reports and messages show
// it: its bytes as they are, but C0, DEL and C1 controls as \xNN (a name is
// the file system's, not code page 437 text).
std::string report_name(const std::string &name);

// One decoded line: text, and each link as [target|shown text] with the card
// name, or the special target's name and file data, as the target.
std::string report_line(const Deck &deck, const DeckLine &line);

// Headers, global menu, every card and the keyword table.
void report_dump(const Deck &deck, std::ostream &out);

// One card: number, name, default link, width, line count and its lines.
void report_card(const Deck &deck, const DeckCard &card, std::ostream &out);

// Cards no link or keyword reaches, cards without links, each card's targets,
// the file data of the menu's and each card's $FILE, $EXEC and $EXPT links
// with whether each file exists relative to the deck's directory, and the
// cards whose name repeats an earlier card's.
void report_links(const Deck &deck, std::ostream &out);

// One line per fault, "at <position>: <text>".
void report_faults(const Deck &deck, std::ostream &out);

// The check report: the faults, then "<deck>: sound" or "<deck>: <n> faults".
void report_check(const Deck &deck, std::ostream &out);

// The card a --card argument names: a number of a card in the deck, else the
// first card of that name (case of a-z ignored). -1 when there is none.
int report_find_card(const Deck &deck, const std::string &which);
