// Deck checker: the whole deck read into a model, and the checks across it.
#include "deckdump/deck_check.h"

#include <algorithm>
#include <cstdio>

#include "decklib/card_index.h"
#include "decklib/le.h"
#include "decklib/result_code.h"

namespace {


void check_fault(Deck &deck, uint32_t position, std::string text) {
    deck.faults.push_back(Fault{position, std::move(text)});
}

// ---- card index ----------------------------------------------------------

// Reads an index page record into its entries: false when it cannot be used.
bool check_index_page(Deck &deck, uint32_t position, const std::string &what,
                      std::vector<uint32_t> &entries) {
    DeckRecord record;
    if (!reader_read_record(deck.file, position, what, record, deck.faults)) return false;
    size_t length = record.data.size();
    if (length % 4 != 0)
        check_fault(deck, position, reader_format("%s: data length %zu is not a multiple of 4",
                                                 what.c_str(), length));
    if (length > 4 * 64) {
        check_fault(deck, position, reader_format("%s: %zu entries, over the 64 a page holds",
                                                 what.c_str(), length / 4));
        return false;
    }
    for (size_t i = 0; i + 4 <= length; i += 4) entries.push_back(get_u32(record.data.data() + i));
    return true;
}

void check_index(Deck &deck) {
    uint32_t root = deck.file.store_header.index_root;
    if (root == 0) return;  // reported with the header
    if (!check_index_page(deck, root, "card index top page", deck.top_page)) return;
    uint32_t card_count = deck.file.deck_header.card_count;
    size_t leaves = (card_count + 63) / 64;
    if (deck.top_page.size() != leaves)
        check_fault(deck, root, reader_format("card index top page: %zu leaf pages, but card_count "
                                             "%u needs %zu", deck.top_page.size(), card_count,
                                             leaves));
    for (size_t i = 0; i < deck.top_page.size(); ++i) {
        std::vector<uint32_t> entries;
        std::string what = reader_format("card index leaf page %zu", i);
        check_index_page(deck, deck.top_page[i], what, entries);
        bool last = i + 1 == deck.top_page.size();
        if (!last && entries.size() != 64)
            check_fault(deck, deck.top_page[i], reader_format("%s: %zu entries; every leaf page "
                                                             "but the last holds 64", what.c_str(),
                                                             entries.size()));
        if (last && entries.empty())
            check_fault(deck, deck.top_page[i], what + ": no entries");
        deck.leaf_pages.push_back(entries);
    }
}

// ---- cards ---------------------------------------------------------------

void check_card_lines(Deck &deck, DeckCard &card, const DeckRecord &record, size_t offset,
                      const std::string &what) {
    uint16_t count = static_cast<uint16_t>(deck.cards.size());
    for (uint16_t i = 0; i < card.line_count; ++i) {
        if (offset >= record.data.size()) {
            check_fault(deck, reader_data_position(record, record.data.size() - 1),
                        reader_format("%s: the record ends after %u of its %u lines", what.c_str(),
                                     i, card.line_count));
            return;
        }
        DeckLine line;
        std::string line_what = reader_format("%s line %u", what.c_str(), i + 1);
        bool ok = reader_decode_line(deck.file, record, offset, count, line_what, line, deck.faults);
        deck.decoded_items += line.items.size();
        card.lines.push_back(std::move(line));
        if (!ok) return;
        if (deck.decoded_items > DECK_DECODE_BUDGET) {
            check_fault(deck, card.position,
                        reader_format("%s: the deck holds more than %zu text runs and links; lines "
                                     "from here on are not decoded", what.c_str(),
                                     DECK_DECODE_BUDGET));
            deck.budget_spent = true;
            return;
        }
    }
    if (offset < record.data.size())
        check_fault(deck, reader_data_position(record, offset),
                    reader_format("%s: %zu bytes after its last line (line count %u)", what.c_str(),
                                 record.data.size() - offset, card.line_count));
}

void check_card_default(Deck &deck, const DeckCard &card, const std::string &what) {
    size_t links = 0;
    for (const DeckLine &line : card.lines) links += reader_line_links(line);
    if (links > 0 && card.default_link >= links)
        check_fault(deck, card.position + BLOCK_HEADER_SIZE + 2,
                    reader_format("%s: default link %u, but the card has %zu links (0 to %zu)",
                                 what.c_str(), card.default_link, links, links - 1));
}

void check_card(Deck &deck, DeckCard &card) {
    std::string what = reader_format("card %u", card.number);
    DeckRecord record;
    if (!reader_read_record(deck.file, card.position, what, record, deck.faults)) return;
    const std::vector<uint8_t> &data = record.data;
    card.record_length = static_cast<uint32_t>(data.size());
    if (data.size() < CARD_HEADER_SIZE) {
        check_fault(deck, card.position, reader_format("%s: record of %zu bytes is shorter than "
                                                      "its 6-byte header", what.c_str(),
                                                      data.size()));
        return;
    }
    if (data.size() > CARD_RECORD_MAX)
        check_fault(deck, card.position, reader_format("%s: record of %zu bytes, over the 4096 a "
                                                      "card may take", what.c_str(), data.size()));
    card.default_link = data[0];
    card.reserved = data[1];
    card.width = get_u16(&data[2]);
    card.line_count = get_u16(&data[4]);
    if (card.reserved != 0)
        check_fault(deck, reader_data_position(record, 1),
                    reader_format("%s: reserved byte is 0x%02X, not 0", what.c_str(), card.reserved));
    if (card.line_count > CARD_LINES_MAX)
        check_fault(deck, reader_data_position(record, 4),
                    reader_format("%s: line count %u is over 256", what.c_str(), card.line_count));
    auto nul = std::find(data.begin() + CARD_HEADER_SIZE, data.end(), 0);
    if (nul == data.end()) {
        check_fault(deck, reader_data_position(record, CARD_HEADER_SIZE),
                    what + ": the card name has no terminating NUL");
        return;
    }
    card.name.assign(data.begin() + CARD_HEADER_SIZE, nul);
    if (card.name.empty())
        check_fault(deck, reader_data_position(record, CARD_HEADER_SIZE), what + ": empty name");
    card.read = true;
    if (!deck.file.tree_ok || deck.budget_spent) return;
    what += " \"" + card.name + "\"";
    check_card_lines(deck, card, record, static_cast<size_t>(nul - data.begin()) + 1, what);
    check_card_default(deck, card, what);
}

void check_cards(Deck &deck) {
    for (const std::vector<uint32_t> &leaf : deck.leaf_pages)
        for (uint32_t position : leaf) {
            if (deck.cards.size() >= INDEX_MAX_CARDS) return;
            DeckCard card;
            card.number = static_cast<uint16_t>(deck.cards.size());
            card.position = position;
            deck.cards.push_back(card);
        }
    uint16_t card_count = deck.file.deck_header.card_count;
    if (card_count != deck.cards.size())
        check_fault(deck, 32, reader_format("deck header: card_count is %u, the card index holds "
                                           "%zu cards", card_count, deck.cards.size()));
    for (DeckCard &card : deck.cards) check_card(deck, card);
    uint32_t biggest = 0;
    bool all_read = true;
    for (const DeckCard &card : deck.cards) {
        biggest = std::max(biggest, card.record_length);
        all_read = all_read && card.read;
    }
    uint16_t max_size = deck.file.deck_header.max_card_size;
    if (all_read && max_size != biggest)
        check_fault(deck, 48, reader_format("deck header: max_card_size is %u, the largest card "
                                           "record is %u bytes", max_size, biggest));
}

// ---- global menu ---------------------------------------------------------

void check_menu_keys(Deck &deck, const DeckRecord &record) {
    DeckMenu &menu = deck.menu;
    size_t links = reader_line_links(menu.line);
    if (links != menu.link_count)
        check_fault(deck, menu.position + BLOCK_HEADER_SIZE + 2,
                    reader_format("menu record: link count %u, but its line has %zu links",
                                 menu.link_count, links));
    size_t i = 0;
    for (const LineItem &item : menu.line.items) {
        if (!item.link) continue;
        if (i >= menu.hot_keys.size()) break;
        uint8_t want = check_hot_key(item.text.empty() ? 0 : static_cast<uint8_t>(item.text[0]));
        if (menu.hot_keys[i] != want)
            check_fault(deck, reader_data_position(record, 1 + i),
                        reader_format("menu record: hot key of link %zu is 0x%02X, its text "
                                     "\"%s\" gives 0x%02X", i, menu.hot_keys[i], item.text.c_str(),
                                     want));
        ++i;
    }
}

void check_menu(Deck &deck) {
    DeckMenu &menu = deck.menu;
    menu.position = deck.file.deck_header.menu_pos;
    if (menu.position == 0) return;  // reported with the header
    DeckRecord record;
    if (!reader_read_record(deck.file, menu.position, "menu record", record, deck.faults)) return;
    const std::vector<uint8_t> &data = record.data;
    menu.record_length = static_cast<uint32_t>(data.size());
    if (data.empty()) {
        check_fault(deck, menu.position, "menu record: no data (an empty menu is the byte 0)");
        return;
    }
    menu.link_count = data[0];
    menu.read = true;
    if (data.size() == 1) {
        if (menu.link_count != 0)
            check_fault(deck, menu.position, reader_format("menu record: %u links but no line",
                                                          menu.link_count));
        return;
    }
    if (1u + menu.link_count >= data.size()) {
        check_fault(deck, menu.position, reader_format("menu record of %zu bytes has no room for "
                                                      "%u hot keys and its line", data.size(),
                                                      menu.link_count));
        return;
    }
    menu.hot_keys.assign(data.begin() + 1, data.begin() + 1 + menu.link_count);
    if (!deck.file.tree_ok) return;
    size_t offset = 1u + menu.link_count;
    menu.has_line = true;
    uint16_t count = static_cast<uint16_t>(deck.cards.size());
    if (reader_decode_line(deck.file, record, offset, count, "menu record line", menu.line,
                           deck.faults) &&
        offset < data.size())
        check_fault(deck, reader_data_position(record, offset),
                    reader_format("menu record: %zu bytes after its line", data.size() - offset));
    check_menu_keys(deck, record);
}

// The header fields the menu and the window settings decide.
void check_window(Deck &deck) {
    const DeckHeader &h = deck.file.deck_header;
    size_t visible = deck.menu.has_line ? reader_line_visible(deck.menu.line) : 0;
    if (deck.menu.read && deck.menu.link_count > 0 &&
        (h.menu_default_link < 0 || h.menu_default_link >= deck.menu.link_count))
        check_fault(deck, 34, reader_format("deck header: menu_default_link %d is not one of the "
                                           "menu's %u links", h.menu_default_link,
                                           deck.menu.link_count));
    bool menu_known = deck.menu.read && ((deck.menu.has_line && deck.menu.line.complete) ||
                                         deck.menu.record_length == 1);
    int want_width = static_cast<int>(std::max<size_t>(visible, 7)) + 2;
    int want_height = visible > 0 ? 7 : 5;
    if (menu_known && h.min_width != want_width)
        check_fault(deck, 36, reader_format("deck header: min_width is %d; the menu's %zu visible "
                                           "characters give %d", h.min_width, visible, want_width));
    if (menu_known && h.min_height != want_height)
        check_fault(deck, 38, reader_format("deck header: min_height is %d; %s gives %d",
                                           h.min_height, visible > 0 ? "a menu line" : "no menu line",
                                           want_height));
    int max_height = visible > 0 ? 21 : 23;
    if (h.win_width < 1 || h.win_width > 78)
        check_fault(deck, 40, reader_format("deck header: win_width %d is outside 1 to 78",
                                           h.win_width));
    if (h.win_height < 3 || h.win_height > max_height)
        check_fault(deck, 42, reader_format("deck header: win_height %d is outside 3 to %d",
                                           h.win_height, max_height));
    if (h.win_x < -1 || h.win_x > 79)
        check_fault(deck, 44, reader_format("deck header: win_x %d is outside -1 to 79", h.win_x));
    if (h.win_y < -1 || h.win_y > 24)
        check_fault(deck, 46, reader_format("deck header: win_y %d is outside -1 to 24", h.win_y));
}

// ---- keyword table -------------------------------------------------------

// Reads one keyword page and appends its entries to `out`: false when the
// page cannot be used.
bool check_keyword_page(Deck &deck, uint32_t position, bool root, const std::string &what,
                        std::vector<DeckKeyword> &out) {
    DeckRecord record;
    if (!reader_read_record(deck.file, position, what, record, deck.faults)) return false;
    const std::vector<uint8_t> &data = record.data;
    size_t page = deck.keyword_pages.size();
    deck.keyword_pages.push_back(DeckKeywordPage{position, root,
                                                 static_cast<uint32_t>(data.size()), 0});
    if (data.size() > KEYWORD_PAGE_LIMIT)
        check_fault(deck, position, reader_format("%s: %zu bytes, over the 1024 a page may take",
                                                 what.c_str(), data.size()));
    if (data.size() < 2) {
        check_fault(deck, position, what + ": no entry count");
        return false;
    }
    size_t n = get_u16(data.data());
    size_t texts = 2 + n * KEYWORD_ENTRY_BYTES;
    if (texts > data.size()) {
        check_fault(deck, reader_data_position(record, 0),
                    reader_format("%s: %zu entries need %zu bytes, the page has %zu", what.c_str(), n,
                                 texts, data.size()));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t *e = data.data() + 2 + i * KEYWORD_ENTRY_BYTES;
        DeckKeyword k;
        k.position = reader_data_position(record, 2 + i * KEYWORD_ENTRY_BYTES);
        k.card = get_u16(e + 2);
        k.child = get_u32(e + 4);
        k.page = page;
        size_t at = texts + get_u16(e);
        auto nul = at < data.size() ? std::find(data.begin() + static_cast<long>(at), data.end(), 0)
                                    : data.end();
        if (nul == data.end()) {
            check_fault(deck, k.position, reader_format("%s: entry %zu: text offset %u %s",
                                                       what.c_str(), i, get_u16(e),
                                                       at < data.size() ? "starts a text with no NUL"
                                                                        : "points past the page"));
            continue;
        }
        k.text.assign(data.begin() + static_cast<long>(at), nul);
        if (k.card >= deck.cards.size())
            check_fault(deck, k.position + 2, reader_format("%s: keyword \"%s\" names card %u; the "
                                                           "deck has %zu cards", what.c_str(),
                                                           k.text.c_str(), k.card,
                                                           deck.cards.size()));
        if (!root && k.child != 0)
            check_fault(deck, k.position + 4, reader_format("%s: keyword \"%s\" names a page below "
                                                           "it (%u), a third level", what.c_str(),
                                                           k.text.c_str(), k.child));
        out.push_back(k);
    }
    deck.keyword_pages[page].entries = out.size();
    return true;
}

void check_keywords(Deck &deck) {
    uint32_t root = deck.file.store_header.keyword_root;
    if (root == 0) return;
    std::vector<DeckKeyword> root_entries;
    if (!check_keyword_page(deck, root, true, "keyword root page", root_entries)) return;
    for (const DeckKeyword &sep : root_entries) {
        deck.keywords.push_back(sep);
        if (sep.child == 0) continue;
        std::vector<DeckKeyword> below;
        check_keyword_page(deck, sep.child, false,
                           "keyword page of \"" + sep.text + "\"", below);
        deck.keywords.insert(deck.keywords.end(), below.begin(), below.end());
    }
    for (size_t i = 1; i < deck.keywords.size(); ++i) {
        const DeckKeyword &a = deck.keywords[i - 1];
        const DeckKeyword &b = deck.keywords[i];
        if (check_keyword_compare(a.text, b.text) > 0)
            check_fault(deck, b.position, reader_format("keyword table: \"%s\" follows \"%s\", out "
                                                       "of ascending order", b.text.c_str(),
                                                       a.text.c_str()));
    }
}

}  // namespace

uint8_t check_hot_key(uint8_t c) {
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    static const uint8_t digits[10] = {0x81, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80};
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    return 0;
}

int check_keyword_compare(const std::string &a, const std::string &b) {
    auto key = [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    };
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int d = key(a[i]) - key(b[i]);
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

int16_t deck_load(const std::string &path, Deck &deck) {
    deck.path = path;
    int16_t rc = reader_open(deck.file, path);
    if (rc != RC_OK) return rc;
    reader_check_fixed(deck.file, deck.faults);
    if (deck.file.fixed_read >= CODE_TREE_POS + CODE_TREE_SIZE) {
        check_index(deck);
        check_cards(deck);
        check_menu(deck);
        check_window(deck);
        check_keywords(deck);
    }
    reader_close(deck.file);
    return RC_OK;
}
