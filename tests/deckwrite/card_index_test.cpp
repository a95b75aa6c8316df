// Card index: lazy leaf pages, the finished two levels for the edge sizes,
// lookups from a reopened deck, the full index and damaged pages.
#include "deckwrite/card_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "decklib/le.h"
#include "decklib/result_code.h"
#include "tests/support/test_files.h"

namespace {

// Builds a two-level index over a real store file and reads it back. add_card stores a record and
// hands its position to index_add, which collects positions in a leaf page of 64 entries and
// writes that page when the next card needs room. index_finish writes the last leaf and then the
// top page, whose position is the root for later lookups. The store must be open before cards are
// added, and the lookups of stored cards come after index_finish. The tests share the fixture's
// store and index, and some close and reopen the store themselves.
class CardIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_ / "deck.dck";
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
        ASSERT_EQ(store_open(store_, path_, OPEN_CREATE), RC_OK);
        index_init(index_, store_);
    }
    void TearDown() override { store_close(store_); }

    // Stores a small card record for card n and enters it: the record's position.
    int32_t add_card(unsigned n) {
        uint8_t record[4];
        put_u32(record, n);
        int32_t pos = store_add(store_, record, sizeof record);
        EXPECT_GT(pos, 0);
        // 0 means the position was entered; a positive result is the position of a full top page
        // that had to be written out.
        EXPECT_EQ(index_add(index_, static_cast<uint32_t>(pos)), 0) << n;
        return pos;
    }

    // Declared first and so destroyed last: the directory object outlives the store and the index.
    test_files::WorkDir dir_{"card_index_test_"};
    std::string path_;
    RecordStore store_;
    CardIndex index_;
};

TEST_F(CardIndexTest, FinishedIndexForEdgeSizes) {
    // One card, one full leaf, the first card of a second leaf, and 64 x 64 cards, which fill both
    // levels.
    for (unsigned cards : {1u, 64u, 65u, 4096u}) {
        SCOPED_TRACE(cards);
        // The store is still open here, from SetUp or from the previous round's reader.
        store_close(store_);
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
        ASSERT_EQ(store_open(store_, path_, OPEN_CREATE), RC_OK);
        index_init(index_, store_);
        std::vector<int32_t> positions;
        // After card n there are n + 1 card records and n / 64 leaf pages: 64 records at n = 63,
        // but 66 at n = 64.
        for (unsigned n = 0; n < cards; ++n) {
            positions.push_back(add_card(n));
            // A leaf page is written only when the card after it arrives.
            EXPECT_EQ(store_.header.record_count, n + 1 + n / 64);
        }
        EXPECT_EQ(index_.card_count, cards);
        int32_t root = index_finish(index_);
        ASSERT_GT(root, 0);
        // Rounded up: 65 cards need 2 leaves, which makes 65 + 2 + 1 = 68 records, and the last
        // leaf holds one entry of 4 bytes.
        unsigned leaves = (cards + 63) / 64;
        EXPECT_EQ(store_.header.record_count, cards + leaves + 1);
        EXPECT_EQ(store_record_length(store_, static_cast<uint32_t>(root)),
                  static_cast<int32_t>(4 * leaves));
        int32_t last_leaf = page_get(index_.top, static_cast<uint16_t>(leaves - 1));
        ASSERT_GT(last_leaf, 0);
        unsigned last_count = cards - 64 * (leaves - 1);
        EXPECT_EQ(store_record_length(store_, static_cast<uint32_t>(last_leaf)),
                  static_cast<int32_t>(4 * last_count));

        // A reader: the top page from index_root in a reopened deck.
        store_.header.index_root = static_cast<uint32_t>(root);
        // The root has to be in the header before the close, since the reopened store gets it from
        // the file.
        ASSERT_EQ(store_close(store_), RC_OK);
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
        ASSERT_EQ(store_open(store_, path_, OPEN_READONLY), RC_OK);
        CardIndex reader;
        index_init(reader, store_);
        ASSERT_EQ(page_load(reader.top, store_.header.index_root), RC_OK);
        EXPECT_EQ(reader.top.entry_count, leaves);
        for (unsigned n = 0; n < cards; ++n)
            ASSERT_EQ(index_lookup(reader, static_cast<uint16_t>(n)), positions[n]) << n;
        // The first number past the end fails in either level: 65 falls on an unfilled entry of
        // leaf 1, 4096 on a leaf 64 that does not exist.
        EXPECT_EQ(index_lookup(reader, static_cast<uint16_t>(cards)), RC_BOUNDS);
    }
}

TEST_F(CardIndexTest, LookupStaysOnItsLeafPage) {
    std::vector<int32_t> positions;
    for (unsigned n = 0; n < 130; ++n) positions.push_back(add_card(n));
    ASSERT_GT(index_finish(index_), 0);
    EXPECT_EQ(index_lookup(index_, 64), positions[64]);
    // Card 64 is entry 0 of leaf 1 and card 127 its last entry, so the page in memory changes only
    // when card 0 is asked for.
    EXPECT_EQ(index_.leaf.page_number, 1);
    EXPECT_EQ(index_lookup(index_, 127), positions[127]);
    EXPECT_EQ(index_lookup(index_, 0), positions[0]);
    EXPECT_EQ(index_.leaf.page_number, 0);
    EXPECT_EQ(index_lookup(index_, 129), positions[129]);
    // Leaf 2 holds just cards 128 and 129, so 130 is past its filled entries.
    EXPECT_EQ(index_lookup(index_, 130), RC_BOUNDS);
    EXPECT_EQ(index_lookup(index_, 64 * 3), RC_BOUNDS);  // no such leaf page
}

TEST_F(CardIndexTest, NoCardsWritesAnEmptyTopPage) {
    int32_t root = index_finish(index_);
    ASSERT_GT(root, 0);
    // An empty page is still a record, of length 0, so the root position stays valid.
    EXPECT_EQ(store_record_length(store_, static_cast<uint32_t>(root)), 0);
    EXPECT_EQ(index_lookup(index_, 0), RC_BOUNDS);
}

// Leaf pages are written lazily, so the top page overflows only when the 65th
// leaf page is written, at the card after 65 x 64.
TEST_F(CardIndexTest, FullIndexReportsItsTopPage) {
    // Afterwards 64 leaves are written and fill the top page, while the 65th waits in memory,
    // full.
    for (unsigned n = 0; n < 65 * 64; ++n) add_card(n);
    uint32_t records_before = store_.header.record_count;
    int32_t r = index_add(index_, 99999);
    ASSERT_GT(r, 0);
    // The 65th leaf page and then the full top page were written.
    EXPECT_EQ(store_.header.record_count, records_before + 2);
    EXPECT_EQ(store_record_length(store_, static_cast<uint32_t>(r)), 256);
    // The top page was emptied by its write and then took the position of the 65th leaf.
    EXPECT_EQ(index_.top.entry_count, 1);
}

TEST_F(CardIndexTest, DamagedPagesAreRefused) {
    // 260 bytes are 65 entries, one more than a page holds; the 6 bytes below are one and a half.
    std::vector<uint8_t> long_page(260, 0x11);
    int32_t too_long = store_add(store_, long_page.data(), 260);
    uint8_t odd[6] = {1, 0, 0, 0, 2, 0};
    int32_t ragged = store_add(store_, odd, sizeof odd);
    IndexPage page;
    page_init(page, store_);
    for (auto &e : page.entries) e = 0xABCD;
    EXPECT_EQ(page_load(page, static_cast<uint32_t>(too_long)), RC_MISMATCH);
    EXPECT_EQ(page.entry_count, 0);
    for (uint32_t e : page.entries) EXPECT_EQ(e, 0xABCDu);  // nothing copied
    EXPECT_EQ(page_load(page, static_cast<uint32_t>(ragged)), RC_MISMATCH);
    // Unlike the long page, the ragged one keeps its whole entries: 6 / 4 gives one, even though
    // the load reports an error.
    EXPECT_EQ(page.entry_count, 1);
    EXPECT_EQ(page_get(page, 0), 1);
    EXPECT_EQ(page_get(page, 1), RC_BOUNDS);
    EXPECT_EQ(page_load(page, 5), RC_NO_SYNC);
}

TEST_F(CardIndexTest, FailedFlushStillEmptiesThePage) {
    ASSERT_EQ(store_close(store_), RC_OK);
    store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
    // Read-only, so that writing a page fails.
    ASSERT_EQ(store_open(store_, path_, OPEN_READONLY), RC_OK);
    IndexPage page;
    page_init(page, store_);
    // These 64 values fit in memory and need no write.
    for (uint32_t v = 0; v < 64; ++v) ASSERT_EQ(page_add(page, v), 0);
    // The 65th value forces the write. Despite the error it is entered as the first of an emptied
    // page, and the 64 values before it are gone from memory.
    EXPECT_EQ(page_add(page, 777), RC_IO);
    EXPECT_EQ(page.entry_count, 1);
    EXPECT_EQ(page_get(page, 0), 777);
}

}  // namespace
