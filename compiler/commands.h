// Deck and card commands of mkdeck: pass 1 over the whole card file (card names
// and measurements, deck title, menu text, command character, link marker) and
// pass 2 card by card (the commands between cards, the keywords and the card
// compiler), with the argument parsers of the commands.
// Calls: the source reader, the card compiler, the keyword table, the Huffman
// coder, the card index, the record store and the diagnostics (through the driver).
#pragma once

#include <cstdint>

#include "decklib/deck_records.h"

// Default link value that stands for "last".
constexpr int LAST_LINK = 127;
// Cards per deck: what the card index holds (64 leaf pages of 64 cards).
constexpr int CARD_LIMIT = INDEX_MAX_CARDS;

// ---- Tables of pass 1, indexed by card number (source order).
int card_total();                        // number of card names
const char *card_name(int card);
const char *const *card_name_list();     // card_total() names in card order
int card_measured_total();               // cards whose measurements pass 1 recorded
// Pass 1 measurements of a card; zeros for a card pass 1 never measured.
void card_measurements(int card, int *width, int *line_count, int *center_width);

// ---- Menu text from pass 1, for the global menu.
extern bool menu_given;
extern char *menu_text;       // converted text after "menu", line feed included (heap)
extern int menu_length;       // its visible length
extern bool title_given;

// ---- Pass 2 state.
extern int default_global_link;      // 0, or LAST_LINK; for the cards that follow
extern bool menu_default_link_given;

// ---- Passes.
void run_pass1();
void run_pass2();

// ---- Argument parsers, each given the converted command line. A command's
// argument starts after 1 + the length of its keyword.
void parse_size(char *line);
bool parse_location(char *line);      // true when both coordinates were in range
int parse_default_menu_link(char *line);    // 0-based index, or RC_BOUNDS / RC_SYNTAX
int parse_default_global_link(char *line);  // 0, LAST_LINK, or RC_SYNTAX
int parse_default_card_link(char *line);    // 0, LAST_LINK, n - 1, or RC_SYNTAX

// Frees the tables (end of a run, and before a new run in tests).
void commands_reset();
