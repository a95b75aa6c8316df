// The deck as the viewer reads it: headers, tree, menu, and cards one at a time.
#include "cardview/deck_view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decklib/deck_reader.h"
#include "decklib/deck_records.h"
#include "decklib/le.h"

struct ViewDeckState {
    DeckFile file;
    std::vector<uint32_t> top;        // leaf page positions
    int leaf_number = -1;             // which leaf page `leaf` holds
    std::vector<uint32_t> leaf;       // card record positions of that page
};

ViewDeck::ViewDeck() = default;
ViewDeck::~ViewDeck() { deck_view_close(*this); }
ViewDeck::ViewDeck(ViewDeck &&) noexcept = default;
ViewDeck &ViewDeck::operator=(ViewDeck &&) noexcept = default;

namespace {

std::string deck_view_first(const DeckFaults &faults, const char *otherwise) {
    return faults.empty() ? otherwise : faults.front().text;
}

// A record read whole, or false with the first fault found.
bool deck_view_record(ViewDeckState &s, uint32_t position, const std::string &what,
                      DeckRecord &record, std::string &reason) {
    DeckFaults faults;
    if (!reader_read_record(s.file, position, what, record, faults)) {
        reason = deck_view_first(faults, "the record cannot be read");
        return false;
    }
    return true;
}

// An index page: its u32 entries, at most INDEX_PAGE_ENTRIES of them.
bool deck_view_page(ViewDeckState &s, uint32_t position, const std::string &what,
                    std::vector<uint32_t> &entries, std::string &reason) {
    DeckRecord record;
    if (!deck_view_record(s, position, what, record, reason)) return false;
    const size_t length = record.data.size();
    if (length % INDEX_ENTRY_SIZE != 0 || length > INDEX_PAGE_MAX) {
        reason = reader_format("%s: data length %zu is not a whole page of positions", what.c_str(),
                               length);
        return false;
    }
    entries.clear();
    for (size_t i = 0; i < length; i += INDEX_ENTRY_SIZE)
        entries.push_back(get_u32(record.data.data() + i));
    return true;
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

// Decodes the lines of a record from `offset`: false with the reason of the
// first line that does not decode.
bool deck_view_lines(const ViewDeck &deck, const DeckRecord &record, size_t offset, uint16_t count,
                     const std::string &what, std::vector<std::string> &lines,
                     std::vector<ViewLink> &links, std::string &reason) {
    for (uint16_t i = 0; i < count; ++i) {
        if (offset >= record.data.size()) {
            reason = reader_format("%s: the record ends after %u of its %u lines", what.c_str(), i, count);
            return false;
        }
        DeckLine line;
        DeckFaults faults;
        std::string line_what = reader_format("%s line %u", what.c_str(), i + 1);
        // A link whose target is no card still shows; following it says so.
        if (!reader_decode_line(deck.state->file, record, offset, deck.card_count, line_what, line, faults)) {
            reason = deck_view_first(faults, "a line does not decode");
            return false;
        }
        std::string text;
        deck_view_layout(line, static_cast<int>(lines.size()), text, links);
        lines.push_back(std::move(text));
    }
    return true;
}

void deck_view_menu(ViewDeck &deck, std::string *menu_fault) {
    ViewDeckState &s = *deck.state;
    const uint32_t position = s.file.deck_header.menu_pos;
    std::string reason;
    DeckRecord record;
    ViewMenu menu;
    if (position == 0) return;
    if (!deck_view_record(s, position, "menu record", record, reason)) {
        if (menu_fault) *menu_fault = reason;
        return;
    }
    if (record.data.empty()) return;
    const uint8_t n = record.data[MENU_OFF_LINK_COUNT];
    if (n == 0 && record.data.size() == 1) return;  // a menu without text
    if (record.data.size() < MENU_OFF_HOT_KEYS + n) {
        if (menu_fault) *menu_fault = "menu record: shorter than its hot keys";
        return;
    }
    menu.hot_keys.assign(record.data.begin() + MENU_OFF_HOT_KEYS,
                         record.data.begin() + MENU_OFF_HOT_KEYS + n);
    std::vector<std::string> lines;
    if (!deck_view_lines(deck, record, MENU_OFF_HOT_KEYS + n, 1, "menu record", lines, menu.links,
                         reason)) {
        if (menu_fault) *menu_fault = reason;
        return;
    }
    menu.line = lines.front();
    menu.hot_keys.resize(menu.links.size(), 0);
    deck.menu = std::move(menu);
}

}  // namespace

bool deck_view_open(ViewDeck &deck, const std::string &path, std::string &reason,
                    std::string *menu_fault) {
    deck_view_close(deck);
    deck = ViewDeck{};
    deck.path = path;
    deck.state = std::make_unique<ViewDeckState>();
    ViewDeckState &s = *deck.state;
    errno = 0;
    int16_t rc = reader_open(s.file, path);
    if (rc != 0) {
        reason = std::string("cannot open: ") + (errno != 0 ? std::strerror(errno) : "not a regular file");
        deck.state.reset();
        return false;
    }
    DeckFaults faults;
    reader_check_fixed(s.file, faults);
    if (!faults.empty() || !s.file.tree_ok) {
        reason = "not a deck: " + deck_view_first(faults, "its code tree is damaged");
        deck_view_close(deck);
        return false;
    }
    const DeckHeader &h = s.file.deck_header;
    deck.card_count = h.card_count;
    deck.menu_default_link = h.menu_default_link;
    deck.win_width = h.win_width;
    deck.win_height = h.win_height;
    deck.win_x = h.win_x;
    deck.win_y = h.win_y;
    deck.title.assign(h.deck_title, strnlen(h.deck_title, sizeof h.deck_title));
    if (deck.card_count == 0) {
        reason = "not a deck: it holds no cards";
        deck_view_close(deck);
        return false;
    }
    if (!deck_view_page(s, s.file.store_header.index_root, "card index top page", s.top, reason) ||
        s.top.size() != (deck.card_count + INDEX_PAGE_ENTRIES - 1u) / INDEX_PAGE_ENTRIES) {
        if (reason.empty()) reason = "card index top page: it does not match the card count";
        reason = "not a deck: " + reason;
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
    ViewDeckState &s = *deck.state;
    const int page = n / INDEX_PAGE_ENTRIES;
    if (s.leaf_number != page) {
        s.leaf_number = -1;
        std::string what = reader_format("card index leaf page %d", page);
        if (!deck_view_page(s, s.top[static_cast<size_t>(page)], what, s.leaf, reason)) return false;
        s.leaf_number = page;
    }
    const size_t entry = n % INDEX_PAGE_ENTRIES;
    if (entry >= s.leaf.size()) {
        reason = reader_format("card %u: the card index has no entry for it", n);
        return false;
    }
    std::string what = reader_format("card %u", n);
    DeckRecord record;
    if (!deck_view_record(s, s.leaf[entry], what, record, reason)) return false;
    const std::vector<uint8_t> &data = record.data;
    if (data.size() < CARD_HEADER_SIZE) {
        reason = what + ": the record is shorter than its header";
        return false;
    }
    auto nul = std::find(data.begin() + CARD_OFF_NAME, data.end(), 0);
    if (nul == data.end()) {
        reason = what + ": the card name has no terminating NUL";
        return false;
    }
    CardHeader header;
    deck_get_card_header(data.data(), header);
    ViewCard loaded;
    loaded.number = n;
    loaded.default_link = header.default_link;
    loaded.name.assign(data.begin() + CARD_OFF_NAME, nul);
    const uint16_t count = std::min<uint16_t>(header.line_count, CARD_LINES_MAX);
    what += " \"" + loaded.name + "\"";
    if (!deck_view_lines(deck, record, static_cast<size_t>(nul - data.begin()) + 1, count, what,
                         loaded.lines, loaded.links, reason))
        return false;
    for (const std::string &line : loaded.lines)
        loaded.width = std::max(loaded.width, static_cast<int>(line.size()));
    card = std::move(loaded);
    return true;
}

void deck_view_close(ViewDeck &deck) {
    if (!deck.state) return;
    reader_close(deck.state->file);
    deck.state.reset();
}
