/*
 * Reads a compiled deck into plain structs and reports what does not fit as test failures, mostly
 * going on so that one run shows several. load_deck opens the store and reads the code tree before
 * any text, because the menu line and the card lines are both decoded with it. The card index then
 * turns each card number into the position of its record, and the keyword root leads to its child
 * pages.
 */
#include "tests/support/deck_readback.h"

#include <gtest/gtest.h>

#include "deckwrite/card_index.h"
#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "deckwrite/store.h"
#include "tests/support/line_oracle.h"

namespace deck_readback {

namespace {

// Lines lie back to back without stored lengths here: each start is known only from the bytes the
// line before it used. A line that does not decode therefore ends the loop, and the result is
// shorter than `count`.
std::vector<std::string> decode_lines(const HuffTree &tree, const uint8_t *data, size_t size, int count) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (int i = 0; i < count; i++) {
        std::vector<uint8_t> line;
        size_t used = 0;
        if (oracle_decode_line(tree, data + at, size - at, line, used) < 0) {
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
    if (page.size() < KEYWORD_COUNT_SIZE) return entries;
    size_t n = get_u16(page.data());
    // The texts follow the entries, and each text_offset counts from this point, not from the
    // start of the page.
    size_t texts = deck_keyword_texts_at(n);
    EXPECT_LE(page.size(), KEYWORD_PAGE_MAX);
    // The second condition does not change within the loop: a count too large for the page gives
    // no entries at all.
    for (size_t i = 0; i < n && texts <= page.size(); i++) {
        KeywordPageEntry e;
        deck_get_keyword_entry(page.data() + deck_keyword_entry_at(i), e);
        size_t at = texts + e.text_offset;
        std::string text;
        while (at < page.size() && page[at]) text += static_cast<char>(page[at++]);
        entries.push_back({text, e.card, e.child});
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
    EXPECT_EQ(oracle_read_tree(store.file, tree), 0);
    EXPECT_EQ(store_read_record(store, deck.header.menu_pos, deck.menu), 0);
    if (deck.menu.size() > 1) {
        // The hot keys take one byte per link, and the menu's single compiled line fills the rest
        // of the record.
        size_t at = MENU_OFF_HOT_KEYS + deck.menu[MENU_OFF_LINK_COUNT];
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
        if (rec.size() < CARD_HEADER_SIZE) {
            // A card skipped here or below is not added, so after such a failure a position in
            // deck.cards need no longer be the card's number.
            ADD_FAILURE() << "card " << n << ": record of " << rec.size() << " bytes";
            continue;
        }
        CardHeader header;
        deck_get_card_header(rec.data(), header);
        card.default_link = header.default_link;
        EXPECT_EQ(header.reserved, 0);
        card.width = header.width;
        card.line_count = header.line_count;
        size_t at = CARD_OFF_NAME;
        while (at < rec.size() && rec[at]) card.name += static_cast<char>(rec[at++]);
        // The test sees whether the name ran to the end of the record; the increment steps over
        // the NUL to the first line. For the name "Top" the lines start at CARD_OFF_NAME + 4.
        if (at++ == rec.size()) {
            ADD_FAILURE() << "card " << n << ": the name has no NUL";
            continue;
        }
        card.lines = decode_lines(tree, rec.data() + at, rec.size() - at, card.line_count);
        deck.cards.push_back(card);
    }
    // A root of 0 means a deck without keywords. Root entries whose child is 0 add no page, so
    // keyword_pages can be shorter than keyword_root.
    if (store.header.keyword_root) {
        deck.keyword_root = keyword_page(store, store.header.keyword_root);
        for (const Keyword &k : deck.keyword_root)
            if (k.child) deck.keyword_pages.push_back(keyword_page(store, k.child));
    }
    store_close(store);
    return true;
}

}  // namespace deck_readback
