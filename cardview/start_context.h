// The start card by context (context_mode 1 and 2): a word is looked up as a
// card name (a to z without regard to case, the first card of that name),
// else as a keyword equal to it (the first in the table's order), else as the
// first keyword that begins with it; when nothing answers, the card of
// card_number (as context_mode 0 takes it) with the notice "No card for
// 'WORD'". Mode 1 takes the word of -c (the record's context); mode 2 the word
// given after the deck on the command line (an editor passes the word under
// its cursor), and without one goes by card_number without a notice.
// Calls: the deck view, the keyword index and the start card.
#pragma once

#include <cstdint>
#include <string>

#include "cardview/keyword_index.h"

struct ContextStart {
    uint16_t card = 0;
    bool by_keyword = false;  // found through the keyword table, at `place`
    KeywordPlace place;
    std::string keyword;      // that keyword's text
    std::string notice;       // "No card for 'WORD'" when nothing answered
};

// The start for `word`; an empty word goes by card_number.
ContextStart start_by_context(ViewDeck &deck, KeywordIndex &index, const std::string &word,
                              int16_t card_number, const std::string &state_path,
                              const std::string &deck_key);
