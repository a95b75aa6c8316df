// The start card by context.
// Calls: the deck view, the keyword index and the start card.
#include "cardview/start_context.h"

#include "cardview/start_card.h"
#include "decklib/deck_records.h"

namespace {

// The first card whose name equals the word.
bool start_card_named(ViewDeck &deck, const std::string &word, uint16_t &card) {
    std::string name;
    // A card whose name cannot be read is passed over before the compare, so what `name` holds
    // from an earlier card is never matched.
    for (uint16_t n = 0; n < deck.card_count; ++n)
        if (deck_view_card_name(deck, n, name) && deck_keyword_compare(name, word) == 0) {
            card = n;
            return true;
        }
    return false;
}

// Fills `start` only after the lookup, the entry's reading and the range check have all succeeded,
// so a failed exact try leaves nothing behind for the prefix try or the fallback.
bool start_keyword(ViewDeck &deck, KeywordIndex &index, const std::string &word, bool prefix, ContextStart &start) {
    KeywordPlace place;
    DeckKeyword k;
    if (!keyword_lookup(index, deck, word, prefix, place) || !keyword_at(index, deck, place, k) ||
        k.card >= deck.card_count)
        return false;
    start.card = k.card;
    start.by_keyword = true;
    start.place = place;
    start.keyword = k.text;
    return true;
}

}  // namespace

ContextStart start_by_context(ViewDeck &deck, KeywordIndex &index, const std::string &word,
                              int16_t card_number, const std::string &state_path,
                              const std::string &deck_key) {
    ContextStart start;
    if (!word.empty()) {
        if (start_card_named(deck, word, start.card)) return start;
        // The exact try must come first: a prefix lookup alone could stop at a longer keyword.
        if (start_keyword(deck, index, word, false, start) || start_keyword(deck, index, word, true, start))
            return start;
        start.notice = "No card for '" + word + "'";
    }
    // Reached with the notice set or with an empty word; an empty deck gives card 0 here, though
    // it has no such card.
    start.card = start_card(card_number, deck.card_count, state_path, deck_key);
    return start;
}
