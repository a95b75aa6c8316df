#include "tests/support/deck_readback.h"

#include <gtest/gtest.h>

#include "decklib/card_index.h"
#include "decklib/huff.h"
#include "decklib/le.h"
#include "decklib/store.h"

namespace deck_readback {

namespace {

std::vector<std::string> decode_lines(const HuffTree &tree, const uint8_t *data, size_t size, int count) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (int i = 0; i < count; i++) {
        std::vector<uint8_t> line;
        size_t used = 0;
        if (huff_decode_line(tree, data + at, size - at, line, used) < 0) {
            ADD_FAILURE() << "line " << i << " does not decode";
            break;
        }
        lines.emplace_back(line.begin(), line.end());
        at += used;
    }
    EXPECT_EQ(at, size) << "bytes left after the last line";
    return lines;
}

std::vector<Keyword> keyword_page(RecordStore &store, uint32_t position) {
    std::vector<uint8_t> page;
    EXPECT_EQ(store_read_record(store, position, page), 0);
    std::vector<Keyword> entries;
    if (page.size() < 2) return entries;
    int n = get_u16(page.data());
    size_t texts = 2 + 8 * static_cast<size_t>(n);
    EXPECT_LE(page.size(), 1024u);
    for (int i = 0; i < n && texts <= page.size(); i++) {
        const uint8_t *e = page.data() + 2 + 8 * i;
        size_t at = texts + get_u16(e);
        std::string text;
        while (at < page.size() && page[at]) text += static_cast<char>(page[at++]);
        entries.push_back({text, get_u16(e + 2), get_u32(e + 4)});
    }
    return entries;
}

}  // namespace

bool load_deck(const std::string &path, Deck &deck) {
    RecordStore store;
    store_init(store, DECK_DATA_START, 0);
    if (store_open(store, path, OPEN_READONLY) != 0) return false;
    deck.store = store.header;
    EXPECT_EQ(deck_check_format(store.header), 0);
    EXPECT_EQ(deck_read_header(store.file, deck.header), 0);
    HuffTree tree;
    EXPECT_EQ(huff_read_tree(store.file, tree), 0);
    EXPECT_EQ(store_read_record(store, deck.header.menu_pos, deck.menu), 0);
    if (deck.menu.size() > 1) {
        size_t at = 1 + deck.menu[0];
        auto lines = decode_lines(tree, deck.menu.data() + at, deck.menu.size() - at, 1);
        if (!lines.empty()) deck.menu_line = lines[0];
    }
    CardIndex index;
    index_init(index, store);
    EXPECT_EQ(page_load(index.top, store.header.index_root), 0);
    for (int n = 0; n < deck.header.card_count; n++) {
        int32_t pos = index_lookup(index, static_cast<uint16_t>(n));
        EXPECT_GT(pos, 0);
        std::vector<uint8_t> rec;
        EXPECT_EQ(store_read_record(store, static_cast<uint32_t>(pos), rec), 0);
        Card card;
        card.default_link = rec[0];
        EXPECT_EQ(rec[1], 0);
        card.width = get_u16(&rec[2]);
        card.line_count = get_u16(&rec[4]);
        size_t at = 6;
        while (at < rec.size() && rec[at]) card.name += static_cast<char>(rec[at++]);
        at++;
        card.lines = decode_lines(tree, rec.data() + at, rec.size() - at, card.line_count);
        deck.cards.push_back(card);
    }
    if (store.header.keyword_root) {
        deck.keyword_root = keyword_page(store, store.header.keyword_root);
        for (const Keyword &k : deck.keyword_root)
            if (k.child) deck.keyword_pages.push_back(keyword_page(store, k.child));
    }
    store_close(store);
    return true;
}

}  // namespace deck_readback
