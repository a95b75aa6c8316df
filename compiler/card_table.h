// Card table of one compilation: the card names pass 1 found, in source order,
// the line of each card's card command, and each card's pass 1 measurements
// (widest plain line, line count, widest centred line), which pass 2 compiles
// the cards with.
// Calls: the Vstr arrays.
#pragma once

#include <cstdint>

#include "deckwrite/vstr.h"

struct CardTable {
    Vstr names;          // char *: heap copies of the names, owned here
    Vstr lines;          // int32_t: the source line of each card's card command
    Vstr widths;         // uint16_t: widest plain line
    Vstr line_counts;    // uint16_t: text lines, at most 256
    Vstr center_widths;  // uint16_t: widest centred line

    CardTable() = default;
    ~CardTable();
    CardTable(const CardTable &) = delete;
    CardTable &operator=(const CardTable &) = delete;
};

// Creates or empties the tables (start of pass 1).
void card_table_init(CardTable &table);
// Appends a heap copy of a card name and the line of its card command.
void card_table_add_name(CardTable &table, const char *name, int32_t line);
// Appends the measurements of the card last named (each kept as 16 bits).
void card_table_add_measurements(CardTable &table, long width, long line_count, long center_width);

int card_table_total(const CardTable &table);  // number of card names
const char *card_table_name(const CardTable &table, int card);
// card_table_total() names in card order; valid until the table changes.
const char *const *card_table_name_list(const CardTable &table);
int32_t card_table_line(const CardTable &table, int card);  // its card command's line; 0 for none
int card_table_measured_total(const CardTable &table);  // cards whose measurements pass 1 recorded
// Pass 1 measurements of a card; zeros for a card pass 1 never measured.
void card_table_measurements(const CardTable &table, int card, int *width, int *line_count, int *center_width);
