// The viewer's deck read again in place (see deck_reload.h).
// Calls: the viewer, the deck view, the search kept and the keyword index.
#include "cardview/deck_reload.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "cardview/deck_view.h"
#include "cardview/view_search.h"

const char *const DECK_RELOADED = "Deck reloaded";

namespace {

using CardNames = std::unordered_map<std::string, uint16_t>;

// The deck's card numbers by name (the first card of a name); a card whose
// name cannot be read is left out.
CardNames deck_reload_names(ViewDeck &deck) {
    CardNames names;
    std::string name;
    for (uint16_t n = 0; n < deck.card_count; ++n)
        if (deck_view_card_name(deck, n, name) && !name.empty()) names.emplace(name, n);
    return names;
}

// Where a card of the old deck is in the new one: the card of its name, else
// the card of its number, else the first.
uint16_t deck_reload_find(const CardNames &names, const std::string &name, uint16_t number, uint16_t count) {
    const auto found = name.empty() ? names.end() : names.find(name);
    if (found != names.end()) return found->second;
    return number < count ? number : 0;
}

// The card to show on the new deck: `n`, else the first that loads; an empty
// card when none does.
ViewCard deck_reload_card(ViewDeck &deck, uint16_t n) {
    ViewCard card;
    std::string reason;
    if (deck_view_card(deck, n, card, reason)) return card;
    for (uint16_t i = 0; i < deck.card_count; ++i)
        if (deck_view_card(deck, i, card, reason)) return card;
    return ViewCard{};
}

// The selected link on the new card: the same card link or menu link while
// it exists, else the first link (which a scroll fixes as any scroll does).
int deck_reload_selection(const Viewer &v, int selected, int card_links_before) {
    const int card_links = static_cast<int>(v.card.links.size());
    const int menu_links = static_cast<int>(v.deck->menu.links.size());
    if (selected >= 0 && selected < card_links_before && selected < card_links) return selected;
    const int menu = selected - card_links_before;
    if (selected >= card_links_before && menu < menu_links) return card_links + menu;
    return card_links + menu_links > 0 ? 0 : -1;
}

}  // namespace

int deck_reload_changed(ViewDeck &old, ViewDeck &fresh) {
    const CardNames old_names = deck_reload_names(old);
    std::string name, text, before;
    for (uint16_t n = 0; n < fresh.card_count; ++n) {
        if (!deck_view_card_name(fresh, n, name)) continue;
        const auto found = old_names.find(name);
        if (found == old_names.end()) return n;
        deck_view_card_text(fresh, n, text);
        deck_view_card_text(old, found->second, before);
        if (text != before) return n;
    }
    return -1;
}

bool deck_reload(Viewer &v, bool follow) {
    ViewDeck fresh;
    std::string reason, menu_fault;
    if (!deck_view_open(fresh, v.deck->path, reason, &menu_fault)) {
        v.status = "Deck not reloaded: " + reason;
        return false;
    }
    const int changed = follow ? deck_reload_changed(*v.deck, fresh) : -1;
    // Each place of the history on the card of its name in the new deck.
    const CardNames names = deck_reload_names(fresh);
    std::string name;
    for (size_t i = 0; i < v.history.places.size(); ++i) {
        ViewPlace &place = v.history.places[i];
        if (i == v.history.at) name = v.card.name;
        else if (!deck_view_card_name(*v.deck, place.card, name)) name.clear();
        place.card = deck_reload_find(names, name, place.card, fresh.card_count);
    }
    // The selection as a card link or a menu link, which it stays.
    const int card_links = static_cast<int>(v.card.links.size());
    const int selected = viewer_place(v).selected;
    viewer_close(v);
    deck_view_close(*v.deck);
    *v.deck = std::move(fresh);
    v.keywords = KeywordIndex{};
    v.lookup = KeywordLookup{};
    v.search.cache = SearchCache{};
    v.search.have_match = false;

    ViewPlace &place = viewer_place(v);
    v.card = deck_reload_card(*v.deck, place.card);
    place.card = v.card.number;
    viewer_relayout(v);
    place.selected = deck_reload_selection(v, selected, card_links);
    viewer_scroll(v, place.top, place.left);  // within the card's limits, the selection shown
    view_search_mark(v.search, v.card.lines);
    if (changed >= 0 && changed != v.card.number) viewer_goto(v, static_cast<uint16_t>(changed));
    v.status = DECK_RELOADED;
    if (!menu_fault.empty()) viewer_notice(v, "The deck's menu line cannot be shown:\n" + menu_fault);
    return true;
}
