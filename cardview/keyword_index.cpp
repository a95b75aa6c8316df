// The keyword table walked a page at a time, and the lookup of a word.
// Calls: the deck view.
#include "cardview/keyword_index.h"

#include <algorithm>

#include "decklib/deck_records.h"

namespace {

// Walks the two-level keyword table place by place and finds words in it. Only the lookup opens
// the index by itself; the stepping and reading functions take the root entries as they stand, so
// before keyword_open they treat the table as empty. They reach the lower pages through
// keyword_page, which keeps a small cache in the index and notes the first fault there.
const std::vector<DeckKeyword> no_entries;

// The root entry counts as item 0, so the size is at least 1: a page of 5 entries gives 6.
size_t keyword_group_size(KeywordIndex &index, ViewDeck &deck, size_t group) {
    return 1 + keyword_page(index, deck, group).size();
}

}  // namespace

bool operator==(const KeywordPlace &a, const KeywordPlace &b) { return a.group == b.group && a.item == b.item; }

bool operator<(const KeywordPlace &a, const KeywordPlace &b) {
    return a.group != b.group ? a.group < b.group : a.item < b.item;
}

bool keyword_open(KeywordIndex &index, ViewDeck &deck) {
    if (!index.opened) {
        // Set before the read, so a root page that failed is not read again.
        index.opened = true;
        std::string fault;
        if (!deck_view_keyword_root(deck, index.root, fault) && index.fault.empty()) index.fault = fault;
    }
    return !index.root.empty();
}

const std::vector<DeckKeyword> &keyword_page(KeywordIndex &index, ViewDeck &deck, size_t group) {
    if (group >= index.root.size() || index.root[group].child == 0) return no_entries;
    auto kept = std::find_if(index.pages.begin(), index.pages.end(),
                             [group](const auto &page) { return page.first == group; });
    if (kept != index.pages.end()) {
        std::rotate(kept, kept + 1, index.pages.end());  // now the most recently used
        return index.pages.back().second;
    }
    // Hits move to the back, so the front is the page unused longest; with 8 kept, a ninth drops
    // it.
    if (index.pages.size() >= KEYWORD_PAGES_KEPT) index.pages.erase(index.pages.begin());
    std::vector<DeckKeyword> entries;
    std::string fault;
    ++index.pages_read;
    if (!deck_view_keyword_page(deck, index.root[group], entries, fault) && index.fault.empty())
        index.fault = fault;
    // A page that failed is kept as well, so stepping over it does not read the deck each time.
    index.pages.emplace_back(group, std::move(entries));
    return index.pages.back().second;
}

bool keyword_at(KeywordIndex &index, ViewDeck &deck, const KeywordPlace &place, DeckKeyword &keyword) {
    if (place.group >= index.root.size()) return false;
    if (place.item == 0) {
        keyword = index.root[place.group];
        return true;
    }
    const std::vector<DeckKeyword> &page = keyword_page(index, deck, place.group);
    if (place.item > page.size()) return false;
    keyword = page[place.item - 1];
    return true;
}

bool keyword_next(KeywordIndex &index, ViewDeck &deck, KeywordPlace &place) {
    if (place.group >= index.root.size()) return false;
    // In a group of size 6, item 4 moves to item 5, and item 5 goes on to the next group's item 0.
    if (place.item + 1 < keyword_group_size(index, deck, place.group)) {
        ++place.item;
        return true;
    }
    if (place.group + 1 >= index.root.size()) return false;
    place = {place.group + 1, 0};
    return true;
}

bool keyword_prev(KeywordIndex &index, ViewDeck &deck, KeywordPlace &place) {
    if (place.group >= index.root.size()) return false;
    if (place.item > 0) {
        --place.item;
        return true;
    }
    if (place.group == 0) return false;
    place.group -= 1;
    // A group without a page has size 1, which gives item 0, its root entry.
    place.item = keyword_group_size(index, deck, place.group) - 1;
    return true;
}

KeywordPlace keyword_last(KeywordIndex &index, ViewDeck &deck) {
    if (index.root.empty()) return {};
    const size_t group = index.root.size() - 1;
    return {group, keyword_group_size(index, deck, group) - 1};
}

bool keyword_lookup(KeywordIndex &index, ViewDeck &deck, const std::string &text, bool prefix,
                    KeywordPlace &found) {
    if (!keyword_open(index, deck)) return false;
    // The return type is spelled out because a lambda would otherwise return a copy of the page.
    auto page_below = [&](size_t group) -> const std::vector<DeckKeyword> & {
        return keyword_page(index, deck, group);
    };
    return reader_find_keyword(index.root, page_below, text, prefix, found.group, found.item);
}

int keyword_position(const KeywordIndex &index, const KeywordPlace &place, int scale) {
    // One group would make the divisor below 0.
    if (index.root.size() <= 1) return 0;
    const size_t last = index.root.size() - 1;
    // Group 3 of 11 at scale 100 gives 3 * 100 / 10 = 30.
    return static_cast<int>(std::min(place.group, last) * static_cast<size_t>(scale) / last);
}
