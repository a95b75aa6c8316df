// Keyword table of a deck: keywords collected from the card lines in pass 2,
// sorted without regard to the case of a-z, checked for duplicates and written as
// pages of at most 1024 bytes (one page, or leaf pages under one root page).
// Calls: the record store, the diagnostics reporter, the source reader's source_first_word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decklib/deck_records.h"  // the keyword page and its limits

struct Diagnostics;
struct RecordStore;

// In memory an entry's text offset is 32-bit, so the pool is not bound to the
// 16-bit offsets of a page; a page's offsets are worked out when it is written.
struct KeywordEntry {
    uint32_t text_offset;
    uint16_t card;
    uint32_t child;
    int32_t line;  // the source line of the card line it comes from, for messages
};

// The keywords of one compilation.
struct KeywordTable {
    std::vector<KeywordEntry> entries;
    std::string pool;            // each text followed by its zero byte
    uint32_t keyword_count = 0;  // keywords collected in pass 2
    size_t fitted = 0;           // of a table too big for two levels: the sorted keywords they hold (0 otherwise)
};

// Empties the collected keywords (start of pass 2).
void keyword_table_reset(KeywordTable &table);

// Splits `text` at white space and at link codes (01h to 03h) and collects
// each word for card `card`, from source line `line`; keyword_count goes up by
// one per word.
void keyword_table_add(KeywordTable &table, const char *text, int card, int32_t line);

// Collects the keywords of a card line (converted, command character first):
// the name when it starts with "@", and every word after the name. The line is
// changed in place (source_first_word ends the name with a zero byte). `line` is the
// card line's number in the source.
void keyword_table_collect(KeywordTable &table, char *card_line, int card, int32_t line);

// Sorts, reports duplicates and writes the pages into the store. Returns the
// root page's position, 0 when there is no keyword, or a negative result code,
// reported as "Error building keyword table": a failure of the store, or
// RC_BOUNDS for a keyword too long for a page or a table that needs a third
// level; for that the message says what the two levels hold of keywords of
// this deck's lengths and which keyword is the first left out, about its line.
int32_t keyword_table_write(KeywordTable &table, RecordStore &store, Diagnostics &diag);

// Bytes of keyword text collected (each text with its zero byte), for the
// statistics: keyword_count * 8 + this.
uint32_t keyword_table_text_bytes(const KeywordTable &table);
