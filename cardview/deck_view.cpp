// The deck as the viewer reads it: headers, tree, menu, and cards one at a time.
// Calls: the deck read side and decklib's layout constants.
#include "cardview/deck_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decklib/deck_reader.h"
#include "decklib/deck_records.h"
#include "deckpath/path.h"

struct ViewDeckState {
    DeckFile file;  // the viewer comes back to records: blocks are not claimed
    // For the search and the names: the text reader (its decoding table and
    // its window of the file), made at the first use, and the card record
    // positions of the leaf pages read so far.
    std::unique_ptr<DeckTextReader> reader;
    bool top_read = false;
    std::vector<uint32_t> leaves;            // the top page's entries
    std::vector<bool> leaf_read;             // per leaf page
    std::vector<uint32_t> positions;         // per card; 0 unknown or unreadable
};

ViewDeck::ViewDeck() = default;
ViewDeck::~ViewDeck() { deck_view_close(*this); }
ViewDeck::ViewDeck(ViewDeck &&) noexcept = default;
ViewDeck &ViewDeck::operator=(ViewDeck &&) noexcept = default;

namespace {

std::string deck_view_first(const DeckFaults &faults, const char *otherwise) {
    return faults.empty() ? otherwise : faults.front().text;
}

// A decoded line as the viewer shows it; links append to `links` with `row`.
void deck_view_layout(const DeckLine &line, int row, std::string &text, std::vector<ViewLink> &links) {
    for (const LineItem &item : line.items) {
        if (item.link) {
            ViewLink link;
            link.target = item.target;
            link.file_data = item.file_data;
            link.row = row;
            link.col = static_cast<int>(text.size());
            link.len = static_cast<int>(item.text.size());
            links.push_back(link);
        }
        text += item.text;
    }
}

// The menu line, when the deck has one that reads whole; a menu that does not
// is no reason to turn the deck away: it then has none.
void deck_view_menu(ViewDeck &deck, std::string *menu_fault) {
    DeckFile &file = deck.state->file;
    if (file.deck_header.menu_pos == 0) return;
    DeckFaults faults;
    DeckMenu menu;
    if (!reader_read_menu(file, deck.card_count, menu, faults)) {
        if (menu_fault) *menu_fault = deck_view_first(faults, "the menu record cannot be read");
        return;
    }
    if (!menu.has_line) return;  // a menu without text
    ViewMenu view;
    deck_view_layout(menu.line, 0, view.line, view.links);
    view.hot_keys = menu.hot_keys;
    view.hot_keys.resize(view.links.size(), 0);
    deck.menu = std::move(view);
}

void deck_view_header(ViewDeck &deck) {
    const DeckHeader &h = deck.state->file.deck_header;
    deck.card_count = h.card_count;
    deck.menu_default_link = h.menu_default_link;
    deck.win_width = h.win_width;
    deck.win_height = h.win_height;
    deck.win_x = h.win_x;
    deck.win_y = h.win_y;
    deck.title.assign(h.deck_title, strnlen(h.deck_title, sizeof h.deck_title));
}

}  // namespace

bool deck_view_open(ViewDeck &deck, const std::string &path, std::string &reason,
                    std::string *menu_fault) {
    deck_view_close(deck);
    deck = ViewDeck{};
    deck.path = path;
    deck.state = std::make_unique<ViewDeckState>();
    DeckFile &file = deck.state->file;
    errno = 0;
    if (reader_open(file, path) != 0) {
        reason = std::string("cannot open: ") + (errno != 0 ? std::strerror(errno) : "not a regular file");
        deck.state.reset();
        return false;
    }
    DeckFaults faults;
    reader_check_fixed(file, faults);
    if (!reader_fixed_whole(file) || !file.tree_ok || deck_check_format(file.store_header) != 0) {
        reason = "not a deck: " + deck_view_first(faults, "its code tree is damaged");
        deck_view_close(deck);
        return false;
    }
    deck_view_header(deck);
    faults.clear();
    if (deck.card_count == 0 || reader_card_position(file, 0, faults) == 0) {
        reason = "not a deck: " + deck_view_first(faults, "it holds no cards");
        deck_view_close(deck);
        return false;
    }
    deck_view_menu(deck, menu_fault);
    return true;
}

bool deck_view_card(ViewDeck &deck, uint16_t n, ViewCard &card, std::string &reason) {
    if (!deck.state || n >= deck.card_count) {
        reason = reader_format("card %u: there is no such card", n);
        return false;
    }
    DeckFaults faults;
    DeckCard read;
    // A link whose target is no card is a fault of the read, but the card
    // still shows; following that link says so.
    if (!reader_load_card(deck.state->file, n, read, faults)) {
        reason = deck_view_first(faults, "the card cannot be read");
        return false;
    }
    ViewCard loaded;
    loaded.number = n;
    loaded.default_link = read.default_link;
    loaded.name = read.name;
    for (const DeckLine &line : read.lines) {
        std::string text;
        deck_view_layout(line, static_cast<int>(loaded.lines.size()), text, loaded.links);
        loaded.width = std::max(loaded.width, static_cast<int>(text.size()));
        loaded.lines.push_back(std::move(text));
    }
    card = std::move(loaded);
    return true;
}

namespace {

// The position of card n's record through the index pages kept; 0 when the
// index does not lead to it.
uint32_t deck_view_position(ViewDeck &deck, uint16_t n) {
    ViewDeckState &s = *deck.state;
    DeckFaults faults;
    if (!s.top_read) {
        s.top_read = true;
        reader_read_index_page(s.file, s.file.store_header.index_root, "card index top page", s.leaves, faults);
        s.leaf_read.assign(s.leaves.size(), false);
        s.positions.assign(deck.card_count, 0);
    }
    const size_t leaf = n / INDEX_PAGE_ENTRIES;
    if (n >= s.positions.size() || leaf >= s.leaves.size()) return 0;
    if (!s.leaf_read[leaf]) {
        s.leaf_read[leaf] = true;
        std::vector<uint32_t> entries;
        reader_read_index_page(s.file, s.leaves[leaf], "card index leaf page", entries, faults);
        for (size_t i = 0; i < entries.size() && leaf * INDEX_PAGE_ENTRIES + i < s.positions.size(); ++i)
            s.positions[leaf * INDEX_PAGE_ENTRIES + i] = entries[i];
    }
    return s.positions[n];
}

}  // namespace

bool deck_view_card_text(ViewDeck &deck, uint16_t n, std::string &text) {
    text.clear();
    if (!deck.state) return false;
    ViewDeckState &s = *deck.state;
    if (!s.reader) s.reader = std::make_unique<DeckTextReader>();
    const uint32_t position = deck_view_position(deck, n);
    return position != 0 && reader_card_text(s.file, position, *s.reader, text);
}

uint32_t deck_view_card_position(ViewDeck &deck, uint16_t n) {
    return deck.state ? deck_view_position(deck, n) : 0;
}

bool deck_view_card_name(ViewDeck &deck, uint16_t n, std::string &name) {
    name.clear();
    if (!deck.state) return false;
    const uint32_t position = deck_view_position(deck, n);
    return position != 0 && reader_card_name(deck.state->file, position, name);
}

bool deck_view_keyword_root(ViewDeck &deck, std::vector<DeckKeyword> &entries, std::string &fault) {
    entries.clear();
    fault.clear();
    if (!deck.state || deck.state->file.store_header.keyword_root == 0) return false;
    DeckFaults faults;
    DeckKeywordPage page;
    bool ok = reader_keyword_root(deck.state->file, deck.card_count, page, entries, faults);
    if (!ok) fault = deck_view_first(faults, "the keyword root page cannot be read");
    return ok;
}

bool deck_view_keyword_page(ViewDeck &deck, const DeckKeyword &separator, std::vector<DeckKeyword> &entries,
                            std::string &fault) {
    entries.clear();
    fault.clear();
    if (!deck.state || separator.child == 0) return false;
    DeckFaults faults;
    DeckKeywordPage page;
    bool ok = reader_keyword_child(deck.state->file, separator, deck.card_count, page, entries, faults);
    if (!ok) fault = deck_view_first(faults, "the keyword page cannot be read");
    return ok;
}

std::string deck_view_dir(const ViewDeck &deck) {
    std::string full;
    path_normalize(full, deck.path);
    if (full.empty()) full = deck.path;
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : full.substr(0, slash);
}

void deck_view_close(ViewDeck &deck) {
    if (!deck.state) return;
    reader_close(deck.state->file);
    deck.state.reset();
}
