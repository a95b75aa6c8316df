// The deck one compilation builds: its initial values (see deck_build.h).
// Calls: the record store, the card index.
#include "compiler/deck_build.h"

DeckBuild::DeckBuild() {
    header.menu_default_link = 2;
    header.min_width = 7;
    header.min_height = 3;
    header.win_width = 256;
    header.win_height = 256;
    store_init(store, DECK_DATA_START, 0);
    index_init(card_index, store);
}
