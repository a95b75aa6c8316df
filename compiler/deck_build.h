// The deck one compilation builds: the deck header image, the record store and
// the card index, the window size bounds and the size counters that the final
// header takes, and the menu line and title as pass 1 took them. Filled by the
// passes, the card compiler and the global menu; written out by the driver.
// Calls: the record store, the card index, the deck layout and the diagnostics.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/diagnostics.h"
#include "deckwrite/card_index.h"
#include "decklib/deck_format.h"
#include "deckwrite/store.h"

struct DeckBuild {
    // The deck header image, written once at the end (layout and field names
    // in decklib/deck_format.h); the constructor gives its initial values.
    DeckHeader header;
    // The deck's record store (records from DECK_DATA_START, no reserve) and
    // the card index bound to it.
    RecordStore store;
    CardIndex card_index;

    // Upper bounds of the window size; the global menu sets them (23, or 21
    // with a menu line).
    int16_t max_width = 78;
    int16_t max_height = 23;
    // Largest card width and line count stored in pass 2 (the card compiler
    // raises them).
    uint16_t biggest_card_width = 0;
    uint16_t biggest_card_lines = 0;
    bool location_valid = false;  // set from the last location command
    // Window sized to the biggest card: on unless -os; the size commands change it.
    bool size_to_biggest = true;

    uint32_t total_card_bytes = 0;  // sum of the lengths of all card records stored
    uint16_t max_card_size = 0;     // longest card record; goes into the header

    // The menu line and the title as pass 1 took them (the first of each).
    bool menu_given = false;
    std::string menu_text;  // converted text after "menu", line feed included
    int menu_length = 0;    // its visible length (the global menu may cut it)
    int32_t menu_line = 0;  // the menu command's line; 0 for the built-in menu
    bool title_given = false;

    // A write into the deck's file failed (a full disc, a file size limit):
    // the compilation fails for want of room, not for its source, and the
    // old deck under the deck's name stays as it was.
    bool write_failed = false;

    DeckBuild();
    DeckBuild(const DeckBuild &) = delete;
    DeckBuild &operator=(const DeckBuild &) = delete;
};

// Marks the deck unwritten (write_failed) when `rc` is a code of its file:
// it could not be opened, written, read back, sought or closed.
void deck_build_note_code(DeckBuild &deck, int32_t rc);

// Reports a failure of the deck's store as the error "<the code's text>;
// when <doing>" about `line`, and notes its code.
void deck_build_store_error(DeckBuild &deck, Diagnostics &diag, int32_t line, int32_t rc, const char *doing);
