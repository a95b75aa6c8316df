// Link graph of a deck, from the decoded lines of its cards and its menu.
#include "deckdump/link_graph.h"

#include <algorithm>
#include <unordered_map>

#include "decklib/deck_records.h"

namespace {

template <typename T>
void graph_add_once(std::vector<T> &list, T value) {
    // Appending only when the search fails keeps the list in order of first appearance.
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Marks the cards a line's links reach, except `self`.
void graph_mark_line(const DeckLine &line, size_t card_count, int self,
                     std::vector<bool> &reached) {
    // A negative target is tested before the cast, which would turn it into a huge index. With
    // `self` as -1, as for the menu, no card is excluded.
    for (const LineItem &item : line.items)
        if (item.link && item.target >= 0 && static_cast<size_t>(item.target) < card_count &&
            item.target != self)
            reached[static_cast<size_t>(item.target)] = true;
}

// Adds the file data of a line's links to targets that carry it.
void graph_add_files(const DeckLine &line, std::vector<GraphFile> &files) {
    // Equality covers target and data together, so one name used by both a $FILE and an $EXEC link
    // gives two entries.
    for (const LineItem &item : line.items)
        if (item.link && deck_target_has_file(item.target)) graph_add_once(files, GraphFile{item.target, item.file_data});
}

// A card name as links compare it: a to z folded to upper case.
std::string graph_folded(const std::string &name) {
    std::string s = name;
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// emplace leaves an existing entry alone, so every repeat points to the earliest card: "Intro" on
// cards 0, 3 and 5 gives {3, 0} and {5, 0}.
void graph_repeated_names(const Deck &deck, LinkGraph &g) {
    std::unordered_map<std::string, uint16_t> first;
    for (const DeckCard &card : deck.cards) {
        if (!card.read) continue;
        auto [at, added] = first.emplace(graph_folded(card.name), card.number);
        if (!added) g.repeated_names.push_back(GraphRepeat{card.number, at->second});
    }
}

}  // namespace

// Card numbers index the vectors sized here, so each must be below the number of cards.
LinkGraph graph_build(const Deck &deck) {
    LinkGraph g;
    size_t n = deck.cards.size();
    g.targets.resize(n);
    g.specials.resize(n);
    g.files.resize(n);
    std::vector<bool> reached(n, false);
    std::vector<bool> any_link(n, false);
    for (const DeckCard &card : deck.cards) {
        for (const DeckLine &line : card.lines) {
            for (const LineItem &item : line.items) {
                if (!item.link) continue;
                // Set before the target is looked at, so a card whose only link has an
                // out-of-range target still isn't listed in no_links.
                any_link[card.number] = true;
                if (item.target < 0)
                    graph_add_once(g.specials[card.number], item.target);
                else if (static_cast<size_t>(item.target) < n)
                    graph_add_once(g.targets[card.number], static_cast<uint16_t>(item.target));
            }
            graph_mark_line(line, n, card.number, reached);
            graph_add_files(line, g.files[card.number]);
        }
    }
    if (deck.menu.has_line) {
        graph_mark_line(deck.menu.line, n, -1, reached);
        graph_add_files(deck.menu.line, g.menu_files);
    }
    graph_repeated_names(deck, g);
    for (const DeckKeyword &k : deck.keywords)
        if (k.card < n) reached[k.card] = true;
    // All marks from cards, menu and keywords must be in place by now. Reaching means one direct
    // step, not a path from card 0: two cards that link only to each other both count as reached.
    for (size_t i = 1; i < n; ++i)
        if (!reached[i]) g.unreached.push_back(static_cast<uint16_t>(i));
    for (size_t i = 0; i < n; ++i)
        if (!any_link[i]) g.no_links.push_back(static_cast<uint16_t>(i));
    return g;
}
