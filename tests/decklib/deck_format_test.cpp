// Deck headers: the exact bytes once, the round trip, the title field, the
// reader's format check and the header write at its file offsets.
#include "decklib/deck_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "deckwrite/card_index.h"
#include "deckwrite/huff.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"
#include "tests/support/test_files.h"
#include "tests/support/line_oracle.h"

namespace {

TEST(DeckFormat, StoreHeaderBytes) {
    StoreHeader h;
    h.free_head = 0x01020304;
    h.data_end = 0x0A0B0C0D;
    h.index_root = 1184;
    h.record_count = 7;
    h.keyword_root = 0xFFFFFFFF;
    h.format_version = FORMAT_VERSION;
    h.format_mark = FORMAT_MARK;
    uint8_t bytes[STORE_HEADER_SIZE];
    // Filled with 0x55 so that a byte the encoder skips shows up as wrong instead of passing as
    // zero.
    std::memset(bytes, 0x55, sizeof bytes);
    deck_put_store_header(h, bytes);
    // Numbers go low byte first: 1184 is 0x04A0 and becomes A0 04 00 00. Five four-byte fields
    // fill bytes 0 to 19, bytes 20 to 27 are written as zero, then come the version (200) at 28
    // and the mark (0x8000) at 30.
    const uint8_t expect[STORE_HEADER_SIZE] = {
        0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0xA0, 0x04, 0, 0, 7, 0, 0, 0,
        0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0x00, 0x80};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 32), std::vector<uint8_t>(expect, expect + 32));
    StoreHeader back;
    deck_get_store_header(bytes, back);
    EXPECT_EQ(back.free_head, h.free_head);
    EXPECT_EQ(back.data_end, h.data_end);
    EXPECT_EQ(back.index_root, h.index_root);
    EXPECT_EQ(back.record_count, h.record_count);
    EXPECT_EQ(back.keyword_root, h.keyword_root);
    EXPECT_EQ(back.format_version, h.format_version);
    EXPECT_EQ(back.format_mark, h.format_mark);
}

TEST(DeckFormat, DeckHeaderBytes) {
    DeckHeader h;
    h.card_count = 0x0102;
    h.menu_default_link = 2;
    h.min_width = 9;
    h.min_height = 7;
    h.win_width = 78;
    h.win_height = 21;
    // Negative positions are stored as FF FF and must come back as -1, not as 65535.
    h.win_x = -1;
    h.win_y = -1;
    h.max_card_size = 4096;
    h.menu_pos = 1184;
    deck_set_title(h, "Help");
    uint8_t bytes[DECK_HEADER_SIZE];
    std::memset(bytes, 0x55, sizeof bytes);
    deck_put_header(h, bytes);
    // Nine two-byte fields take bytes 0 to 17 and the four-byte menu_pos takes 18 to 21, so the
    // title starts at byte 22. For example 4096 is 0x1000 and is written 00 10.
    std::vector<uint8_t> expect = {0x02, 0x01, 2, 0, 9, 0, 7, 0, 78, 0, 21, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0x00, 0x10, 0xA0, 0x04, 0, 0, 'H', 'e', 'l', 'p'};
    // Everything after the title's letters has to be zero, in spite of the 0x55 fill.
    expect.resize(DECK_HEADER_SIZE, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + DECK_HEADER_SIZE), expect);
    DeckHeader back;
    deck_get_header(bytes, back);
    EXPECT_EQ(back.card_count, h.card_count);
    EXPECT_EQ(back.menu_default_link, 2);
    EXPECT_EQ(back.win_x, -1);
    EXPECT_EQ(back.win_y, -1);
    EXPECT_EQ(back.max_card_size, 4096);
    EXPECT_EQ(back.menu_pos, 1184u);
    EXPECT_STREQ(back.deck_title, "Help");
}

TEST(DeckFormat, TitleKeepsItsLastByteZero) {
    DeckHeader h;
    std::string long_title(100, 'x');
    deck_set_title(h, long_title.c_str());
    EXPECT_EQ(std::strlen(h.deck_title), 78u);
    // Even a title field filled to the end by hand is written with byte 78 zero.
    std::memset(h.deck_title, 'y', DECK_TITLE_SIZE);
    uint8_t bytes[DECK_HEADER_SIZE];
    deck_put_header(h, bytes);
    // The title starts at 22, so its 78th and last possible letter is at byte 99. Bytes 100 and
    // 101, the end of the header, stay zero even though the field in memory had no zero at all.
    EXPECT_EQ(bytes[22 + 77], 'y');
    EXPECT_EQ(bytes[22 + 78], 0);
    EXPECT_EQ(bytes[101], 0);
}

TEST(DeckFormat, FormatCheck) {
    struct Case {
        uint16_t version, mark;
        int code;
    };
    // The mark decides first: with a wrong one, even byte-swapped as 0x0080 beside a good version,
    // the file is no deck. Only with the right mark does another version, here 199, give
    // RC_WRONG_FORMAT.
    const Case cases[] = {
        {200, 0x8000, RC_OK}, {0, 0, RC_NOT_DECK}, {200, 0x0080, RC_NOT_DECK}, {199, 0x8000, RC_WRONG_FORMAT}};
    for (const Case &c : cases) {
        StoreHeader h;
        h.format_version = c.version;
        h.format_mark = c.mark;
        EXPECT_EQ(deck_check_format(h), c.code) << c.version << " " << c.mark;
    }
}

TEST(DeckFormat, HeaderGoesToItsOffsets) {
    test_files::WorkDir dir("deck_format_test_");
    std::string path = dir / "deck.dck";
    UnitFile f;
    uf_init(f, 1);
    ASSERT_EQ(uf_open(f, path, OPEN_CREATE), RC_OK);
    DeckHeader none;
    EXPECT_EQ(deck_read_header(f, none), RC_IO);  // nothing there yet
    // A file of 200 known bytes, so that the checks below can tell what the header write touched
    // and that it did not change the length.
    std::vector<uint8_t> fill(200, 0x55);
    ASSERT_EQ(uf_transfer(f, UF_WRITE, fill.data(), 200, 0), 200);
    DeckHeader h;
    h.card_count = 3;
    deck_set_title(h, "T");
    ASSERT_EQ(deck_write_header(f, h), RC_OK);
    DeckHeader back;
    ASSERT_EQ(deck_read_header(f, back), RC_OK);
    EXPECT_EQ(back.card_count, 3);
    EXPECT_STREQ(back.deck_title, "T");
    // Closed before the file is read by other means, so that no write is still held back.
    ASSERT_EQ(uf_close(f), RC_OK);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 200u);
    // The header covers 102 bytes from offset 32, that is 32 to 133, and its neighbours 31 and 134
    // keep the fill. The same call also puts four zero bytes at 156 to 159.
    EXPECT_EQ(bytes[31], 0x55);
    EXPECT_EQ(bytes[32], 3);
    EXPECT_EQ(bytes[134], 0x55);  // unwritten area left alone
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 156, bytes.begin() + 160), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(bytes[160], 0x55);
}

// A small deck written the way the compiler writes one (records first, the
// fixed areas at the end, while block writes are still gathered) and read back
// the way a viewer reads it.
TEST(DeckFormat, SmallDeckReadsBack) {
    test_files::WorkDir dir("deck_format_test_");
    std::string path = dir / "deck.dck";
    const std::vector<std::string> lines = {"First card\n", "  second line\n", "\n", "Last\n"};

    // The coder's state is shared, not passed in, and the order matters: reset, count every
    // character that will be coded, then build. huff_encode below depends on the codes built here.
    huff_reset();
    for (const auto &line : lines)
        for (char c : line) huff_count(static_cast<uint8_t>(c));
    huff_build();
    RecordStore store;
    store_init(store, static_cast<int16_t>(DECK_DATA_START), 0);
    ASSERT_EQ(store_open(store, path, OPEN_CREATE), RC_OK);
    CardIndex index;
    index_init(index, store);
    // Seventy cards take the index past 64 entries; the lookups further down try the cards on both
    // sides of that number as well as the first and the last.
    for (size_t card = 0; card < 70; ++card) {
        std::vector<uint8_t> record;
        for (const auto &line : lines) {
            std::vector<uint8_t> coded(64);
            uint32_t n = huff_encode(coded.data(), 64, reinterpret_cast<const uint8_t *>(line.data()),
                                     static_cast<uint32_t>(line.size()), 0, 1);
            // Only the first n bytes are coded text. A count above 64 would make the insert below
            // read past the buffer.
            ASSERT_LE(n, 64u);
            record.insert(record.end(), coded.begin(), coded.begin() + n);
        }
        // The texts are the same on all cards, so the card number is added as a last, uncoded
        // byte. It shows whether a lookup found the right record.
        record.push_back(static_cast<uint8_t>(card));
        int32_t pos = store_add(store, record.data(), static_cast<uint32_t>(record.size()));
        ASSERT_GT(pos, 0);
        ASSERT_EQ(index_add(index, static_cast<uint32_t>(pos)), 0);
    }
    // The index has to be finished before its root is known. The root's position goes into the
    // store header, the only place from which the reader gets it.
    int32_t root = index_finish(index);
    ASSERT_GT(root, 0);
    store.header.index_root = static_cast<uint32_t>(root);
    DeckHeader header;
    header.card_count = index.card_count;
    deck_set_title(header, "Small deck");
    ASSERT_EQ(deck_write_header(store.file, header), RC_OK);
    ASSERT_EQ(huff_write_tree(store.file, CODE_TREE_POS), RC_OK);
    // These fields, like index_root, are set in memory first and must be in place before
    // store_write_header, or the reader's format check and index lookup would not find them.
    store.header.format_version = FORMAT_VERSION;
    store.header.format_mark = FORMAT_MARK;
    ASSERT_EQ(store_write_header(store), RC_OK);
    ASSERT_EQ(store_close(store), RC_OK);

    // A second store on the same path, so what follows rests on the file and not on what the
    // writer still has in memory.
    RecordStore reader;
    store_init(reader, static_cast<int16_t>(DECK_DATA_START), 0);
    ASSERT_EQ(store_open(reader, path, OPEN_READONLY), RC_OK);
    ASSERT_EQ(deck_check_format(reader.header), RC_OK);
    DeckHeader back;
    ASSERT_EQ(deck_read_header(reader.file, back), RC_OK);
    EXPECT_EQ(back.card_count, 70);
    EXPECT_STREQ(back.deck_title, "Small deck");
    HuffTree tree;
    // The tree is read and the lines are decoded by the test's own oracle, which checks the
    // coder's output independently of its encoder.
    ASSERT_EQ(oracle_read_tree(reader.file, tree), RC_OK);
    CardIndex lookup;
    index_init(lookup, reader);
    ASSERT_EQ(page_load(lookup.top, reader.header.index_root), RC_OK);
    for (uint16_t card : {0, 63, 64, 69}) {
        int32_t pos = index_lookup(lookup, card);
        ASSERT_GT(pos, 0);
        std::vector<uint8_t> record;
        ASSERT_EQ(store_read_record(reader, static_cast<uint32_t>(pos), record), RC_OK);
        size_t at = 0;
        for (const auto &line : lines) {
            std::vector<uint8_t> decoded;
            size_t used = 0;
            ASSERT_GT(oracle_decode_line(tree, record.data() + at, record.size() - at, decoded, used), 0);
            EXPECT_EQ(std::string(decoded.begin(), decoded.end()), line);
            // Coded lines follow one another without a length or separator; the bytes used by one
            // give the start of the next.
            at += used;
        }
        // After the four lines exactly one byte may be left, the card number.
        ASSERT_EQ(at + 1, record.size());
        EXPECT_EQ(record.back(), card);
    }
    EXPECT_EQ(store_close(reader), RC_OK);
}

}  // namespace
