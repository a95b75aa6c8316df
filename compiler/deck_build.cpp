// The deck one compilation builds: its initial values (see deck_build.h).
// Calls: the record store, the card index, the diagnostics.
#include "compiler/deck_build.h"

#include "decklib/result_code.h"

DeckBuild::DeckBuild() {
    header.menu_default_link = 2;
    header.min_width = 7;
    header.min_height = 3;
    header.win_width = 256;
    header.win_height = 256;
    store_init(store, DECK_DATA_START, 0);
    index_init(card_index, store);
}

void deck_build_note_code(DeckBuild &deck, int32_t rc) {
    switch (rc) {
    case RC_NOT_OPEN:
    case RC_OPEN:
    case RC_CLOSE:
    case RC_SEEK:
    case RC_IO: deck.write_failed = true; break;
    default: break;
    }
}

void deck_build_store_error(DeckBuild &deck, Diagnostics &diag, int32_t line, int32_t rc, const char *doing) {
    diagnostics_error(diag, line, "%s; when %s\n", rc_text(rc), doing);
    deck_build_note_code(deck, rc);
}
