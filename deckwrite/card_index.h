// Card index: maps a card number to the position of its card record through
// two levels of pages stored as records of the deck's store: leaf pages of up
// to 64 card record positions and one top page of up to 64 leaf page
// positions (at most 4096 cards). Calls the record store only.
//
// A page record is a run of u32 positions; its entry count is the record's
// data length divided by 4 (the page layout and its limits: deck_records.h).
#pragma once

#include <cstdint>

#include "decklib/deck_records.h"
#include "deckwrite/store.h"

struct IndexPage {
    uint16_t entry_count = 0;
    int16_t page_number = 0;        // which leaf page a lookup holds; -1 for none
    RecordStore *store = nullptr;
    uint32_t entries[INDEX_PAGE_ENTRIES] = {};
};

struct CardIndex {
    uint16_t card_count = 0;        // cards added so far
    IndexPage top;
    IndexPage leaf;
};

// Entry count 0, page number 0, store set.
void page_init(IndexPage &page, RecordStore &store);

// Adds a value; a full page is written first (and emptied even when that
// fails). Returns 0, or the flush's result when the page was flushed.
int32_t page_add(IndexPage &page, uint32_t value);

// Stores the page's entries as a record: its position, or a code.
int32_t page_flush(IndexPage &page);

// The entry, or RC_BOUNDS for an entry number not below the entry count.
int32_t page_get(const IndexPage &page, uint16_t entry);

// Loads the page record at the position: 0 or a code. A record of more than
// 256 data bytes is refused with RC_MISMATCH before anything is copied; a
// length that is not a multiple of 4 keeps the whole entries and gives
// RC_MISMATCH.
int16_t page_load(IndexPage &page, uint32_t position);

// Both pages bound to the store, no leaf page loaded, no cards.
void index_init(CardIndex &index, RecordStore &store);

// Enters a card record's position: 0; a positive position when the top page
// was full and has been written out (the index is full); or a code.
int32_t index_add(CardIndex &index, uint32_t position);

// Writes the last leaf page and the top page: the top page's position (for
// index_root), or a code.
int32_t index_finish(CardIndex &index);

// Position of card n's record, or a code (RC_BOUNDS for a card beyond the
// last). The top page must be in memory: after building it still is; a reader
// loads it with page_load from index_root first.
int32_t index_lookup(CardIndex &index, uint16_t card);
