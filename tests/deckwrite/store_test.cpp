// Record store and unit file: block layout, round trips through a reopened
// file, free-list reuse, damaged files, gathered writes, new files.
#include "deckwrite/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/vstr.h"
#include "tests/support/test_files.h"

namespace {

// Each test gets its own directory and a store that is set up but not yet open, so a test starts
// with create() or opens some other file itself. The helpers look at the store from two sides.
// add(), read() and chain_sizes() go through the store's own calls, while file_bytes() and
// write_file() handle the raw file, so the layout can be checked or damaged without the code under
// test.
class StoreTest : public ::testing::Test {
protected:
    // The second argument of store_init is where the first block goes, the third the spare bytes
    // wanted behind a record. Most tests take no spare, so block sizes follow from the data alone.
    void SetUp() override {
        path_ = dir_ / "deck.dck";
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
    }
    // Runs before the fixture's members are destroyed, so the file is closed before dir_ goes. The
    // result is ignored because many tests have closed the store already or left it in a failed
    // state on purpose.
    void TearDown() override { store_close(store_); }

    void create() { ASSERT_EQ(store_open(store_, path_, OPEN_CREATE), RC_OK); }
    // The close writes the header out and the open reads it back, so checks after this call rest
    // on the file and not on what was in memory. The mode decides whether the test can still
    // write.
    void reopen(int16_t mode) {
        ASSERT_EQ(store_close(store_), RC_OK);
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
        ASSERT_EQ(store_open(store_, path_, mode), RC_OK);
    }

    // Written bytes are gathered in the handle and may not be on disk yet, so the flush must come
    // before the file is read through a second stream. On a store that is already closed the flush
    // result does not matter.
    std::vector<uint8_t> file_bytes() {
        uf_flush(store_.file);
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write_file(const std::vector<uint8_t> &bytes) {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    int32_t add(const std::vector<uint8_t> &data) {
        return store_add(store_, data.data(), static_cast<uint32_t>(data.size()));
    }
    // A wrong result code is reported but does not stop the test, and whatever data came back is
    // returned for the caller to compare.
    std::vector<uint8_t> read(uint32_t pos, int16_t expect = RC_OK) {
        std::vector<uint8_t> data;
        EXPECT_EQ(store_read_record(store_, pos, data), expect) << "record at " << pos;
        return data;
    }

    // Lengths of the blocks of the chain at pos, following next positions.
    std::vector<int> chain_sizes(uint32_t pos) {
        std::vector<int> sizes;
        StoreBlock block;
        // Position 0 ends a chain, since the header lies there and no block can. The limit of 1000
        // stops the walk when a faulty store has linked blocks into a loop.
        while (pos != 0 && sizes.size() < 1000) {
            uint32_t next = 0;
            int32_t c = store_read_block(store_, pos, next, block);
            EXPECT_GE(c, 0);
            if (c < 0) break;
            // store_read_block returns the payload length, and the 6 bytes of the block head
            // (size, sync byte, next position) are added to get the size on disk. A block with one
            // payload byte thus shows as 7.
            sizes.push_back(c + 6);
            pos = next;
        }
        return sizes;
    }

    test_files::WorkDir dir_{"store_test_"};
    std::string path_;
    RecordStore store_;
};

// The same length and seed give the same bytes again, so a test can rebuild the expected data
// instead of keeping a copy. Records in one test take different seeds so that mixed-up blocks
// show.
std::vector<uint8_t> pattern(size_t length, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> data(length);
    for (auto &b : data) b = static_cast<uint8_t>(gen());
    return data;
}

TEST_F(StoreTest, FreshStoreHeaderBytes) {
    create();
    ASSERT_EQ(store_close(store_), RC_OK);
    // A new store is just the 32-byte header; the space up to 1184 is not written until a record
    // is added. With no free block, the free list head and the data end both hold 1184, and all
    // else is zero.
    std::vector<uint8_t> expect(32, 0);
    put_u32(expect.data(), 1184);
    put_u32(expect.data() + 4, 1184);
    EXPECT_EQ(file_bytes(), expect);
}

// The payload is a 2-byte length word plus the data, cut into pieces of at most 250 bytes with a
// 6-byte head each. So 248 bytes fill one block of 256, and 249 leave one byte for a second block
// of 7. At 748 bytes the payload is exactly 750, and no empty fourth block may follow.
TEST_F(StoreTest, AppendedBlockLayout) {
    struct Case {
        size_t length;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {0, {8}},      {1, {9}},        {248, {256}},           {249, {256, 7}},
        {250, {256, 8}}, {498, {256, 256}}, {748, {256, 256, 256}}, {749, {256, 256, 256, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        create();
        auto data = pattern(c.length, 7);
        int32_t pos = add(data);
        ASSERT_EQ(pos, 1184);
        EXPECT_EQ(chain_sizes(1184), c.blocks);
        // Contiguous chain, no slack: the file ends right behind the last block.
        size_t total = 0;
        for (int b : c.blocks) total += static_cast<size_t>(b);
        EXPECT_EQ(store_.header.data_end, 1184 + total);
        // A free head equal to the data end is the mark of an empty free list, so it has to move
        // along whenever a block is appended.
        EXPECT_EQ(store_.header.free_head, store_.header.data_end);
        auto bytes = file_bytes();
        ASSERT_EQ(bytes.size(), 1184 + total);
        for (size_t i = 0, at = 1184; i < c.blocks.size(); at += static_cast<size_t>(c.blocks[i]), ++i) {
            // The size byte holds the block size less one, which lets a full block of 256 fit in a
            // byte as 255.
            EXPECT_EQ(bytes[at], c.blocks[i] - 1);
            EXPECT_EQ(bytes[at + 1], 0xFD);
            // Blocks before the last are full here, so the next one starts 256 further on.
            uint32_t next = i + 1 < c.blocks.size() ? static_cast<uint32_t>(at + 256) : 0;
            EXPECT_EQ(get_u32(&bytes[at + 2]), next);
        }
        // The length word is the first payload of the first block, at 1184 + 6. It counts the data
        // bytes without its own two.
        EXPECT_EQ(get_u16(&bytes[1190]), c.length);
        EXPECT_EQ(store_record_length(store_, 1184), static_cast<int32_t>(c.length));
        EXPECT_EQ(read(1184), data);
        ASSERT_EQ(store_close(store_), RC_OK);
    }
}

// The first record needs 251 payload bytes, so blocks of 256 and 7, together 263. The empty record
// still takes 8 bytes, 6 for the head and 2 for the length word.
TEST_F(StoreTest, RecordsFollowEachOtherWithoutGap) {
    create();
    EXPECT_EQ(add(pattern(249, 1)), 1184);
    EXPECT_EQ(add(pattern(0, 2)), 1184 + 263);
    EXPECT_EQ(add(pattern(3, 3)), 1184 + 263 + 8);
    EXPECT_EQ(store_.header.record_count, 3u);
}

// The reserve is added to the last block up to the limit of 256 and never opens a further block.
// With reserve 10 and 1 data byte the block is 6 + 2 + 1 + 10 = 19. With reserve 5 and 300 bytes
// the second block is 6 + 52 + 5 = 63. A reserve of 300 just fills the last block up.
TEST_F(StoreTest, ReserveWidensTheLastBlockOnly) {
    struct Case {
        int16_t reserve;
        size_t length;
        std::vector<int> blocks;
    };
    const Case cases[] = {{10, 1, {19}}, {10, 248, {256}}, {300, 249, {256, 256}}, {5, 300, {256, 63}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), c.reserve);
        create();
        auto data = pattern(c.length, 9);
        ASSERT_EQ(add(data), 1184);
        EXPECT_EQ(chain_sizes(1184), c.blocks);
        EXPECT_EQ(read(1184), data);
        auto bytes = file_bytes();
        // The reserve bytes behind the data are zero.
        size_t data_end_in_file = 1184 + 6 + 2 + c.length + 6 * (c.blocks.size() - 1);
        // For reserve 5 and 300 bytes the data ends at 1184 + 6 + 2 + 300 + 6 = 1498 and the file
        // at 1184 + 256 + 63 = 1503, which leaves five bytes to check.
        for (size_t i = data_end_in_file; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i;
        ASSERT_EQ(store_close(store_), RC_OK);
    }
}

TEST_F(StoreTest, EveryLengthSurvivesCloseAndReopen) {
    create();
    std::vector<std::pair<int32_t, size_t>> records;
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 65533; n += 127) lengths.push_back(n);
    // Lengths on both sides of a block border: 248 fills one block and 498 fills two. 65533 is the
    // longest record, because with its length word it makes 65535 bytes, the most a 16-bit count
    // can hold.
    for (size_t n : {247, 248, 249, 250, 251, 497, 498, 499, 65532, 65533}) lengths.push_back(n);
    for (size_t n : lengths) {
        int32_t pos = add(pattern(n, static_cast<unsigned>(n)));
        ASSERT_GT(pos, 0) << n;
        records.emplace_back(pos, n);
    }
    reopen(OPEN_READONLY);
    EXPECT_EQ(store_.header.record_count, lengths.size());
    for (auto [pos, n] : records) {
        ASSERT_EQ(store_record_length(store_, static_cast<uint32_t>(pos)), static_cast<int32_t>(n));
        ASSERT_EQ(read(static_cast<uint32_t>(pos)), pattern(n, static_cast<unsigned>(n))) << n;
    }
}

TEST_F(StoreTest, TooLongRecordIsRefused) {
    create();
    std::vector<uint8_t> data(65534);
    // 65534 bytes and the length word would make 65536. The refusal has to come before anything is
    // appended or counted, as the unchanged header shows.
    EXPECT_EQ(add(data), RC_BOUNDS);
    EXPECT_EQ(store_.header.data_end, 1184u);
    EXPECT_EQ(store_.header.record_count, 0u);
}

TEST_F(StoreTest, DeletedChainIsReusedByAShorterRecord) {
    create();
    int32_t a = add(pattern(600, 1));  // blocks 256, 256, 108
    int32_t b = add(pattern(10, 2));
    uint32_t end = store_.header.data_end;
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    EXPECT_EQ(store_.header.free_head, static_cast<uint32_t>(a));
    // Deleting does not lower the count, so it still includes the deleted record.
    EXPECT_EQ(store_.header.record_count, 2u);

    auto c_data = pattern(100, 3);
    // 102 payload bytes fit in the first free block. That block keeps its old size of 256, the
    // chain is cut behind it, and its successor becomes the new free head.
    EXPECT_EQ(add(c_data), a);
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(a)), std::vector<int>({256}));
    EXPECT_EQ(store_.header.free_head, static_cast<uint32_t>(a + 256));
    EXPECT_EQ(chain_sizes(store_.header.free_head), std::vector<int>({256, 108}));
    EXPECT_EQ(store_.header.data_end, end);

    // The next record takes the rest of the free chain.
    auto d_data = pattern(300, 4);
    // 302 payload bytes take 250 from the 256 block and 52 of the 102 that the 108 block can hold.
    // Both blocks are used, so the free list is empty again and nothing is appended.
    EXPECT_EQ(add(d_data), a + 256);
    EXPECT_EQ(store_.header.free_head, store_.header.data_end);
    EXPECT_EQ(store_.header.data_end, end);

    reopen(OPEN_READONLY);
    EXPECT_EQ(read(static_cast<uint32_t>(a)), c_data);
    EXPECT_EQ(read(static_cast<uint32_t>(a + 256)), d_data);
    EXPECT_EQ(read(static_cast<uint32_t>(b)), pattern(10, 2));
}

TEST_F(StoreTest, RecordLongerThanTheFreeChainAppendsTheRest) {
    create();
    int32_t a = add(pattern(300, 1));  // blocks 256, 58
    int32_t b = add(pattern(20, 2));
    uint32_t end = store_.header.data_end;
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    auto c_data = pattern(1000, 3);
    // The record starts in the free chain and keeps its position a, although most of it lies
    // behind record b. The last 700 bytes become new blocks of 256, 256 and 206.
    EXPECT_EQ(add(c_data), a);
    // Both free blocks, then a chain at the old data_end: 1002 = 250 + 52 + 700.
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(a)), std::vector<int>({256, 58, 256, 256, 206}));
    EXPECT_EQ(store_.header.free_head, store_.header.data_end);
    EXPECT_EQ(store_.header.data_end, end + 256 + 256 + 206);
    reopen(OPEN_READONLY);
    EXPECT_EQ(read(static_cast<uint32_t>(a)), c_data);
    EXPECT_EQ(read(static_cast<uint32_t>(b)), pattern(20, 2));
}

TEST_F(StoreTest, DeletesChainTheFreeList) {
    create();
    int32_t a = add(pattern(10, 1));
    int32_t b = add(pattern(260, 2));  // 256, 18
    int32_t c = add(pattern(30, 3));
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(b)), RC_OK);
    EXPECT_EQ(store_.header.free_head, static_cast<uint32_t>(b));
    // A deleted chain goes to the front: the last block of b is linked to the old free head a,
    // which gives 256, 18 and then the 18 of a.
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(b)), std::vector<int>({256, 18, 18}));
    // Deleting a record again, at the head or at the end of the list, would
    // loop the free list.
    EXPECT_EQ(store_delete(store_, static_cast<uint32_t>(b)), RC_MISMATCH);
    // Block a closes the free list with a next position of 0, just as the last block of a live
    // record does, so the block by itself does not tell that it is free.
    EXPECT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_MISMATCH);
    EXPECT_EQ(store_.header.free_head, static_cast<uint32_t>(b));
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(b)), std::vector<int>({256, 18, 18}));
    EXPECT_EQ(read(static_cast<uint32_t>(c)), pattern(30, 3));
}

// A shorter record written into a deleted chain can leave a 7-byte block (one
// payload byte) at the head of the free list: no record may start there.
TEST_F(StoreTest, NoRecordStartsInABlockTooSmallForItsLength) {
    create();
    int32_t a = add(pattern(249, 1));  // 256, 7
    add(pattern(5, 2));
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    auto c_data = pattern(100, 3);
    ASSERT_EQ(add(c_data), a);
    uint32_t tiny = static_cast<uint32_t>(a + 256);
    EXPECT_EQ(store_.header.free_head, tiny);
    EXPECT_EQ(chain_sizes(tiny), std::vector<int>({7}));

    uint32_t end = store_.header.data_end;
    auto d_data = pattern(50, 4);
    // The length word needs two payload bytes and the head of the free list offers one. The record
    // therefore goes to the data end, and the small block stays free.
    EXPECT_EQ(add(d_data), static_cast<int32_t>(end));
    EXPECT_EQ(store_.header.free_head, tiny);
    EXPECT_EQ(chain_sizes(tiny), std::vector<int>({7}));

    // Once a deleted chain lies in front of it, the small block carries data.
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    auto e_data = pattern(250, 5);  // 252 payload bytes: 250 + 1 + 1 appended
    uint32_t end2 = store_.header.data_end;
    // The free list is now 256 and then 7, so the record starts in the large block and passes
    // through the small one. The one byte left over gets a new 7-byte block at the old data end.
    EXPECT_EQ(add(e_data), a);
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(a)), std::vector<int>({256, 7, 7}));
    EXPECT_EQ(store_.header.data_end, end2 + 7);
    EXPECT_EQ(store_.header.free_head, store_.header.data_end);

    reopen(OPEN_READONLY);
    EXPECT_EQ(read(static_cast<uint32_t>(a)), e_data);
    EXPECT_EQ(read(end), d_data);
}

// An 8-byte free block holds exactly the length word: the data starts in the
// next block, and both readers still find the length in the first block.
TEST_F(StoreTest, RecordWhoseFirstBlockHoldsOnlyTheLength) {
    create();
    int32_t a = add(pattern(250, 1));  // 256, 8
    add(pattern(5, 2));
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(a)), RC_OK);
    ASSERT_EQ(add(pattern(100, 3)), a);
    uint32_t small = static_cast<uint32_t>(a + 256);
    ASSERT_EQ(store_.header.free_head, small);
    auto d_data = pattern(30, 4);
    // The payload is 32 bytes: the length word fills the 8-byte block, and the 30 data bytes go
    // into an appended block of 36.
    EXPECT_EQ(add(d_data), static_cast<int32_t>(small));
    EXPECT_EQ(chain_sizes(small), std::vector<int>({8, 36}));
    EXPECT_EQ(store_record_length(store_, small), 30);
    EXPECT_EQ(read(small), d_data);
}

TEST_F(StoreTest, OverwriteInReplaceMode) {
    create();
    int32_t a = add(pattern(700, 1));  // 256, 256, 208
    int32_t b = add(pattern(10, 2));
    uint32_t end = store_.header.data_end;

    // Shorter: the left-over blocks become the free list.
    auto shorter = pattern(300, 3);
    // 302 payload bytes need the first two blocks, so the 208 block at a + 512 is cut off and
    // freed.
    ASSERT_EQ(store_overwrite(store_, static_cast<uint32_t>(a), shorter.data(), 300, 0, 0), RC_OK);
    EXPECT_EQ(read(static_cast<uint32_t>(a)), shorter);
    EXPECT_EQ(store_.header.free_head, static_cast<uint32_t>(a + 512));
    EXPECT_EQ(chain_sizes(store_.header.free_head), std::vector<int>({208}));

    // Longer than its own chain: carries on in the free list, then at data_end
    // (1202 = 250 + 250 + 202 + 500).
    auto longer = pattern(1200, 4);
    // The record takes back the 208 block it gave up in the step before, then two full blocks are
    // appended for the remaining 500 bytes.
    ASSERT_EQ(store_overwrite(store_, static_cast<uint32_t>(a), longer.data(), 1200, 0, 0), RC_OK);
    EXPECT_EQ(chain_sizes(static_cast<uint32_t>(a)), std::vector<int>({256, 256, 208, 256, 256}));
    EXPECT_EQ(store_.header.free_head, store_.header.data_end);
    EXPECT_GT(store_.header.data_end, end);

    // The array form rewrites a record in place and keeps the free list.
    ASSERT_EQ(store_delete(store_, static_cast<uint32_t>(b)), RC_OK);
    Vstr v;
    ASSERT_EQ(vstr_create(v, 64, 1, 16), RC_OK);
    auto small = pattern(40, 5);
    ASSERT_EQ(vstr_insert(v, 0, small.data(), 40), RC_OK);
    // 42 payload bytes need just the first block, so the record's other four are freed in front of
    // the deleted b. The check looks at the end of the list, where the 18-byte block of b must
    // still be.
    ASSERT_EQ(store_overwrite_vstr(store_, static_cast<uint32_t>(a), v), RC_OK);
    EXPECT_EQ(read(static_cast<uint32_t>(a)), small);
    // The record's spare blocks lead the free list, the deleted record follows.
    std::vector<int> free_chain = chain_sizes(store_.header.free_head);
    ASSERT_FALSE(free_chain.empty());
    EXPECT_EQ(free_chain.back(), 18);
}

TEST_F(StoreTest, AddVstrStoresTheArrayBytes) {
    create();
    Vstr v;
    ASSERT_EQ(vstr_create(v, 10, 4, 0), RC_OK);
    const uint8_t elems[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Two elements of 4 bytes each are inserted, and the record must be 8 bytes long: its length
    // counts bytes, not elements.
    ASSERT_EQ(vstr_insert(v, 0, elems, 2), RC_OK);
    int32_t pos = store_add_vstr(store_, v);
    ASSERT_GT(pos, 0);
    EXPECT_EQ(read(static_cast<uint32_t>(pos)), std::vector<uint8_t>(elems, elems + 8));
    Vstr none;
    EXPECT_EQ(store_add_vstr(store_, none), RC_NO_VSTR);
}

TEST_F(StoreTest, ReadRecordGuardsItsDestination) {
    create();
    int32_t pos = add(pattern(300, 1));
    uint8_t small[64];
    std::fill(std::begin(small), std::end(small), 0xEE);
    uint16_t length = 0;
    // The record's 300 bytes do not fit in 64, and the test must come before the first byte is
    // copied. The length is set all the same, so a caller can learn how much room is needed.
    EXPECT_EQ(store_read_record(store_, static_cast<uint32_t>(pos), small, sizeof small, length),
              RC_MISMATCH);
    EXPECT_EQ(length, 300);
    for (uint8_t b : small) EXPECT_EQ(b, 0xEE);
}

TEST_F(StoreTest, ReadOnlyStoreKeepsItsHeader) {
    create();
    add(pattern(5, 1));
    reopen(OPEN_READONLY);
    auto before = file_bytes();
    // The change in memory would show in the file if the header were written. In read-only mode
    // the header write reports success and writes nothing, and the later close must hold to that
    // as well.
    store_.header.index_root = 12345;
    EXPECT_EQ(store_write_header(store_), RC_OK);
    EXPECT_EQ(add(pattern(5, 2)), RC_IO);
    ASSERT_EQ(store_close(store_), RC_OK);
    EXPECT_EQ(file_bytes(), before);
}

TEST_F(StoreTest, UpdateModeReadsTheHeaderAndAddsBehind) {
    create();
    int32_t a = add(pattern(5, 1));
    reopen(OPEN_UPDATE);
    int32_t b = add(pattern(6, 2));
    // The first record takes 6 + 2 + 5 = 13 bytes. The new one can land right behind it only if
    // the data end was read back from the header.
    EXPECT_EQ(b, a + 13);
    reopen(OPEN_READONLY);
    EXPECT_EQ(store_.header.record_count, 2u);
    EXPECT_EQ(read(static_cast<uint32_t>(b)), pattern(6, 2));
}

TEST_F(StoreTest, CloseKeepsTheFileOpenWhenTheHeaderWriteFails) {
    // /dev/full reads as zeros and refuses every write, so the open gets a header and the failure
    // comes when the close writes it. The file then stays open, and the caller still has to close
    // the handle.
    ASSERT_EQ(store_open(store_, "/dev/full", OPEN_UPDATE), RC_OK);
    EXPECT_EQ(store_close(store_), RC_IO);
    EXPECT_EQ(store_.file.open, 1);
    EXPECT_EQ(uf_close(store_.file), RC_OK);
    EXPECT_EQ(store_open(store_, dir_ / "missing/deck.dck", OPEN_CREATE), RC_OPEN);
    EXPECT_EQ(store_open(store_, "/dev/full", OPEN_CREATE), RC_IO);
}

// Damaged record areas: each case is the 32-byte header followed by hand-made
// blocks at 1184, and the result both readers must give.
TEST_F(StoreTest, DamagedChainsGiveTheirCodes) {
    // The two readers may differ on the same damage. The length needs only the blocks up to the
    // length word, so a chain that breaks later still gives its length while reading the data
    // fails. length_code is therefore either a length or a result code.
    struct Case {
        const char *name;
        std::vector<uint8_t> blocks;
        int16_t read_code;
        int32_t length_code;
        bool walk_fails;  // whether walking the chain to its end fails too
    };
    // Positions: 1184 = 0x04A0, 1192 = 0x04A8.
    const Case cases[] = {
        {"sync byte missing", {7, 0xFC, 0, 0, 0, 0, 0, 0}, RC_NO_SYNC, RC_NO_SYNC, true},
        {"file ends inside the block", {20, 0xFD, 0, 0, 0, 0, 3, 0, 'a', 'b'}, RC_IO, 3, true},
        {"file ends inside the head", {7, 0xFD, 0, 0}, RC_IO, RC_IO, true},
        {"block shorter than its head", {3, 0xFD, 0, 0}, RC_MISMATCH, RC_MISMATCH, true},
        {"chain runs off the file", {8, 0xFD, 0x00, 0x10, 0, 0, 5, 0, 'a'}, RC_IO, 5, true},
        {"chain ends before the data", {8, 0xFD, 0, 0, 0, 0, 5, 0, 'a'}, RC_MISMATCH, 5, false},
        {"block loops to itself", {8, 0xFD, 0xA0, 0x04, 0, 0, 50, 0, 'a'}, RC_MISMATCH, 50, true},
        {"two blocks loop", {7, 0xFD, 0xA8, 0x04, 0, 0, 50, 0, 8, 0xFD, 0xA0, 0x04, 0, 0, 'b', 'c', 'd'},
         RC_MISMATCH, 50, true},
        {"empty blocks loop", {5, 0xFD, 0xA6, 0x04, 0, 0, 5, 0xFD, 0xA0, 0x04, 0, 0}, RC_MISMATCH, RC_MISMATCH, true},
        {"length behind an empty block", {5, 0xFD, 0xA6, 0x04, 0, 0, 8, 0xFD, 0, 0, 0, 0, 1, 0, 'z'}, RC_OK, 1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image(1184 + c.blocks.size(), 0);
        // Both header positions are set to the file's size, which means an empty free list and
        // data that ends with the hand-made blocks.
        put_u32(image.data(), static_cast<uint32_t>(image.size()));
        put_u32(image.data() + 4, static_cast<uint32_t>(image.size()));
        std::copy(c.blocks.begin(), c.blocks.end(), image.begin() + 1184);
        // The old store has to be closed before the file is replaced, since its close writes a
        // header that would otherwise land on the new image.
        store_close(store_);
        write_file(image);
        store_init(store_, static_cast<int16_t>(DECK_DATA_START), 0);
        ASSERT_EQ(store_open(store_, path_, OPEN_UPDATE), RC_OK);
        uint8_t out[64];
        uint16_t length = 0;
        EXPECT_EQ(store_read_record(store_, 1184, out, sizeof out, length), c.read_code);
        EXPECT_EQ(store_record_length(store_, 1184), c.length_code);
        if (c.walk_fails) {
            // Writers walking the same chain stop with a code too.
            EXPECT_LT(store_delete(store_, 1184), 0);
            // 602 payload bytes are far more than these blocks hold, so the overwrite has to
            // follow the chain into its damaged part. For the looping cases the calls must also
            // come to an end.
            std::vector<uint8_t> data(600, 1);
            EXPECT_LT(store_overwrite(store_, 1184, data.data(), 600, 0, 0), 0);
        }
    }
}

TEST(UnitFileTest, ClosedHandleAndBadSeeks) {
    UnitFile f;
    uf_init(f, 1);
    uint8_t buf[4] = {};
    EXPECT_EQ(uf_transfer(f, UF_READ, buf, 4, 0), RC_NOT_OPEN);
    EXPECT_EQ(uf_seek(f, 0, UF_FROM_START), RC_NOT_OPEN);
    // Closing a handle that is not open counts as success, so cleanup code need not ask first.
    EXPECT_EQ(uf_close(f), RC_OK);
    EXPECT_EQ(uf_open(f, "/nonexistent/dir/file", OPEN_READONLY), RC_OPEN);
    EXPECT_EQ(f.open, 0);
    ASSERT_EQ(uf_open(f, "/dev/null", OPEN_READONLY), RC_OK);
    EXPECT_EQ(uf_seek(f, -1, UF_FROM_START), RC_SEEK);
    EXPECT_EQ(uf_transfer(f, UF_READ, buf, 4, -5), RC_SEEK);
    EXPECT_EQ(uf_seek(f, 10, UF_FROM_START), 10);
    // The handle's own position is moved: 10 + 5 gives 15, and going back 20 from there would fall
    // before the start and is refused.
    EXPECT_EQ(uf_seek(f, 5, UF_FROM_CURRENT), 15);
    EXPECT_EQ(uf_seek(f, -20, UF_FROM_CURRENT), RC_SEEK);
    // Unlike -5 above, a position of -1 is not a seek error. The read goes ahead, and /dev/null
    // gives it 0 bytes.
    EXPECT_EQ(uf_transfer(f, UF_READ, buf, 4, -1), 0);
    EXPECT_EQ(uf_close(f), RC_OK);
}

TEST(UnitFileTest, UnitsScalePositions) {
    test_files::WorkDir dir("unit_file_");
    std::string path = dir / "f";
    UnitFile f;
    uf_init(f, 4);
    ASSERT_EQ(uf_open(f, path, OPEN_CREATE), RC_OK);
    EXPECT_EQ(f.path, path);
    uint8_t words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Count and position are in units of 4 bytes, but the result is in bytes: 2 units at position
    // 3 give 8.
    EXPECT_EQ(uf_transfer(f, UF_WRITE, words, 2, 3), 8);  // bytes 12 to 19
    uint8_t back[8] = {};
    EXPECT_EQ(uf_transfer(f, UF_READ, back, 2, 3), 8);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(words, words + 8));
    // Unit 4 starts at byte 16 and the file ends at byte 20, so 4 of the 8 bytes asked for are
    // there.
    EXPECT_EQ(uf_transfer(f, UF_READ, back, 2, 4), 4);  // short read at the end
    EXPECT_EQ(uf_close(f), RC_OK);
}

// Gathered writes: a random mix of writes and reads at assorted positions
// sees and leaves exactly the bytes of a plain in-memory model. Creating over
// an existing file (smaller or larger than what is written) makes no
// difference: its old bytes are never seen and never left behind.
TEST(UnitFileTest, GatheredWritesMatchAPlainModel) {
    for (size_t old_size : {size_t{0}, size_t{100}, size_t{300000}}) {
        SCOPED_TRACE("old file of " + std::to_string(old_size) + " bytes");
        test_files::WorkDir dir("unit_file_");
        std::string path = dir / "f";
        if (old_size > 0) {
            std::ofstream old(path, std::ios::binary);
            // The filler is not zero, so an old byte that shows through in a gap differs from the
            // zero the model expects.
            old << std::string(old_size, '\xA5');
        }
        UnitFile f;
        uf_init(f, 1);
        ASSERT_EQ(uf_open(f, path, OPEN_CREATE), RC_OK);
        std::vector<uint8_t> model;
        std::mt19937 gen(42);
        int64_t cursor = 0;
        for (int op = 0; op < 4000; ++op) {
            // Of the ten kinds, 0 to 5 write at the cursor, 6 and 7 write at a random place, and 8
            // and 9 read at a random place up to 499 bytes past the end.
            unsigned kind = gen() % 10;
            uint32_t size = 1 + gen() % 300;
            // Writes past the end leave gaps, which read as zeros.
            int64_t at = kind < 6 ? cursor : static_cast<int64_t>(gen() % (model.size() + 500));
            if (kind < 8) {  // mostly sequential writes, some elsewhere
                std::vector<uint8_t> bytes(size);
                for (auto &b : bytes) b = static_cast<uint8_t>(gen());
                ASSERT_EQ(uf_transfer(f, UF_WRITE, bytes.data(), size, static_cast<int32_t>(at)),
                          static_cast<int32_t>(size));
                if (model.size() < static_cast<size_t>(at) + size) model.resize(static_cast<size_t>(at) + size, 0);
                std::copy(bytes.begin(), bytes.end(), model.begin() + at);
                // A write elsewhere moves the cursor too, so the sequential writes carry on from
                // there and overwrite older bytes. Reads leave it alone.
                cursor = at + size;
            } else {
                std::vector<uint8_t> bytes(size);
                int32_t n = uf_transfer(f, UF_READ, bytes.data(), size, static_cast<int32_t>(at));
                // A read stops at the end of the file. With 1000 bytes in the model, 300 bytes
                // asked for at 900 give 100, and at 1200 the difference is negative and becomes 0.
                int64_t expect_n = std::clamp<int64_t>(static_cast<int64_t>(model.size()) - at, 0, size);
                ASSERT_EQ(n, expect_n);
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_EQ(bytes[static_cast<size_t>(i)], model[static_cast<size_t>(at + i)]) << "at " << at + i;
            }
        }
        ASSERT_EQ(uf_close(f), RC_OK);
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(disk, model);
    }
}

// Creating over an existing file whose gaps are never written: they are
// zeros on disk after the close, as in a new file, and the old tail is gone.
TEST(UnitFileTest, CreatingOverAnOldFileLeavesNoneOfItsBytes) {
    test_files::WorkDir dir("unit_file_");
    std::string path = dir / "f";
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(5000, 'o');
    }
    UnitFile f;
    uf_init(f, 1);
    ASSERT_EQ(uf_open(f, path, OPEN_CREATE), RC_OK);
    uint8_t head[4] = {1, 2, 3, 4};
    ASSERT_EQ(uf_transfer(f, UF_WRITE, head, 4, 0), 4);
    ASSERT_EQ(uf_transfer(f, UF_WRITE, head, 4, 1000), 4);  // bytes 4 to 999 never written
    // This write goes back into the gap after a later part was written, so the zeros around bytes
    // 10 and 11 must survive it.
    ASSERT_EQ(uf_transfer(f, UF_WRITE, head, 2, 10), 2);
    uint8_t back[16];
    EXPECT_EQ(uf_transfer(f, UF_READ, back, 16, 0), 16);
    const uint8_t expect[16] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(expect, expect + 16));
    // The last byte written is 1003, so two bytes remain from 1002, although the old file reached
    // to 4999.
    EXPECT_EQ(uf_transfer(f, UF_READ, back, 16, 1002), 2);  // the file ends at the last byte written
    ASSERT_EQ(uf_close(f), RC_OK);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> disk{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint8_t> want(1004, 0);
    std::copy(head, head + 4, want.begin());
    std::copy(head, head + 2, want.begin() + 10);
    std::copy(head, head + 4, want.begin() + 1000);
    EXPECT_EQ(disk, want);
}

// OPEN_NEW creates the file and takes no name that exists, whatever stands
// there; the store gets a fresh header on it as with OPEN_CREATE.
TEST(UnitFileTest, NewFileRefusesANameThatExists) {
    test_files::WorkDir dir("unit_file_");
    const std::string taken = dir / "taken";
    {
        std::ofstream old(taken, std::ios::binary);
        old << "keep";
    }
    UnitFile f;
    uf_init(f, 1);
    // Cleared first so that EEXIST can only come from this open. uf_open must leave errno as the
    // system set it, because callers can read the reason there.
    errno = 0;
    EXPECT_EQ(uf_open(f, taken, OPEN_NEW), RC_OPEN);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(f.open, 0);
    ASSERT_EQ(::symlink("nowhere", (dir / "link").c_str()), 0);
    EXPECT_EQ(uf_open(f, dir / "link", OPEN_NEW), RC_OPEN);  // not even a link that leads nowhere
    // An open that followed the link would have created its target.
    EXPECT_FALSE(test_files::path_exists(dir / "nowhere"));
    std::ifstream in(taken, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");

    RecordStore store;
    store_init(store, 1184, 0);
    ASSERT_EQ(store_open(store, dir / "new", OPEN_NEW), RC_OK);
    ASSERT_EQ(store_close(store), RC_OK);
    // The second open reads the header from disk, which shows that the fresh header was really
    // written.
    ASSERT_EQ(store_open(store, dir / "new", OPEN_READONLY), RC_OK);
    EXPECT_EQ(store.header.free_head, 1184u);
    EXPECT_EQ(store.header.data_end, 1184u);
    EXPECT_EQ(store.header.record_count, 0u);
    store_close(store);
}

// A write-out that fails is the RC_IO of the operation that caused it.
TEST(UnitFileTest, FailedWriteOutIsReportedByItsTrigger) {
    UnitFile f;
    uf_init(f, 1);
    uint8_t bytes[16] = {};
    ASSERT_EQ(uf_open(f, "/dev/full", OPEN_UPDATE), RC_OK);
    EXPECT_EQ(uf_transfer(f, UF_WRITE, bytes, 16, 0), 16);  // gathered
    // The read must first write out the gathered bytes, so it reports their failure, and those
    // bytes are then dropped.
    EXPECT_EQ(uf_transfer(f, UF_READ, bytes, 16, 0), RC_IO);
    EXPECT_EQ(uf_transfer(f, UF_WRITE, bytes, 16, 0), 16);
    // Position 100 does not continue the gathered bytes 0 to 15, so they are written out first.
    // That fails, and the new bytes are not taken in either, which is why the flush below finds
    // nothing to do.
    EXPECT_EQ(uf_transfer(f, UF_WRITE, bytes, 16, 100), RC_IO);  // a write elsewhere
    EXPECT_EQ(uf_flush(f), RC_OK);  // the failed bytes are reported once
    EXPECT_EQ(uf_transfer(f, UF_WRITE, bytes, 16, 100), 16);
    EXPECT_EQ(uf_flush(f), RC_IO);
    EXPECT_EQ(uf_transfer(f, UF_WRITE, bytes, 16, 0), 16);
    // The handle is closed even though the write-out failed. This differs from store_close, which
    // leaves the file open when its header cannot be written.
    EXPECT_EQ(uf_close(f), RC_IO);
    EXPECT_EQ(f.open, 0);
}

}  // namespace
