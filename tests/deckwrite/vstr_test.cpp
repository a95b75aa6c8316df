// Vstr: growth rule, fixed-capacity truncation, moves, deletion, validity.
#include "deckwrite/vstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "decklib/result_code.h"

namespace {

// Bytes 0, 1, 2, ... so that a shifted or lost element is visible.
std::vector<uint8_t> ramp(size_t n, uint8_t start = 0) {
    // Values wrap from 255 to 0, because the counter is a uint8_t. A ramp of 16380 bytes therefore
    // repeats every 256, and a shift by a multiple of 256 would not show in it.
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), start);
    return v;
}

// Copies the used part of the storage as raw bytes, count times elem_size of them, so spare
// capacity is left out. The cast makes the product a size_t before it is added to the pointer.
std::vector<uint8_t> contents(const Vstr &v) {
    return std::vector<uint8_t>(v.data, v.data + static_cast<size_t>(v.count) * v.elem_size);
}

// A byte array of `capacity` holding `count` elements 0, 1, 2, ...
void make_bytes(Vstr &v, unsigned capacity, unsigned count, unsigned grow_by) {
    // gtest's ASSERT macros need a function returning void, which is why the array is filled
    // through a reference instead of being returned.
    ASSERT_EQ(vstr_create(v, capacity, 1, grow_by), RC_OK);
    auto src = ramp(count);
    // Callers keep count within capacity, so this insert never grows the array and tests can rely
    // on the capacity they passed.
    ASSERT_EQ(vstr_insert(v, 0, src.data(), static_cast<int>(count)), RC_OK);
    ASSERT_EQ(v.count, count);
}

TEST(Vstr, CreateGivesZeroFilledValidStorage) {
    Vstr v{};
    EXPECT_EQ(vstr_valid(v), 0);
    ASSERT_EQ(vstr_create(v, 100, 4, 30), RC_OK);
    EXPECT_EQ(vstr_valid(v), 1);
    EXPECT_STREQ(v.sig, "(@)%");
    EXPECT_EQ(v.capacity, 100);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.elem_size, 4);
    EXPECT_EQ(v.grow_by, 30);
    // 100 elements of 4 bytes make 400 bytes, read here although count is still 0.
    EXPECT_EQ(std::vector<uint8_t>(v.data, v.data + 400), std::vector<uint8_t>(400, 0));
}

TEST(Vstr, GrowsByTheLargerOfStepAndShortfall) {
    struct Case {
        int insert;
        unsigned capacity_after;
    } cases[] = {
        {5, 130},   // shortfall 3, the step 30 wins
        {50, 148},  // shortfall 48 beats the step
        {2, 100},   // fits exactly: no growth
    };
    for (const Case &c : cases) {
        Vstr v{};
        make_bytes(v, 100, 98, 30);
        // New values start at 200, clear of the old 0..97. Even 50 of them end at 249, so nothing
        // wraps and old and new bytes cannot be confused.
        auto src = ramp(c.insert, 200);
        ASSERT_EQ(vstr_insert(v, 10, src.data(), c.insert), RC_OK) << c.insert;
        EXPECT_EQ(v.capacity, c.capacity_after) << c.insert;
        ASSERT_EQ(v.count, 98 + c.insert);
        // Elements 0..9 stay, the new ones follow, then the old 10..97.
        auto want = ramp(10);
        want.insert(want.end(), src.begin(), src.end());
        auto tail = ramp(88, 10);
        want.insert(want.end(), tail.begin(), tail.end());
        EXPECT_EQ(contents(v), want) << c.insert;
    }
}

TEST(Vstr, InsertAtOrBeyondCountAppends) {
    // Index 4 equals count; 5 and 1000 lie past it. All three must store at 4, leaving no gap of
    // unset elements.
    for (int index : {4, 5, 1000}) {
        Vstr v{};
        make_bytes(v, 8, 4, 2);
        const uint8_t add[] = {9, 9};
        ASSERT_EQ(vstr_insert(v, index, add, 2), RC_OK);
        EXPECT_EQ(contents(v), (std::vector<uint8_t>{0, 1, 2, 3, 9, 9})) << index;
    }
}

TEST(Vstr, MultiByteElementsMoveWhole) {
    Vstr v{};
    ASSERT_EQ(vstr_create(v, 2, 2, 1), RC_OK);
    const uint16_t first[] = {0x1111, 0x2222};
    const uint16_t mid = 0x3333;
    ASSERT_EQ(vstr_insert(v, 0, first, 2), RC_OK);
    ASSERT_EQ(vstr_insert(v, 1, &mid, 1), RC_OK);
    ASSERT_EQ(v.count, 3);
    EXPECT_EQ(v.capacity, 3);
    uint16_t got[3];
    // memcpy reads the byte storage as 16-bit values without depending on its alignment.
    std::memcpy(got, v.data, sizeof got);
    EXPECT_EQ(got[0], 0x1111);
    EXPECT_EQ(got[1], 0x3333);
    EXPECT_EQ(got[2], 0x2222);
    // Element 2 starts at byte 2 * 2 = 4. Index 3 equals count, so there is no element to point
    // to.
    EXPECT_EQ(vstr_elem(v, 2), v.data + 4);
    EXPECT_EQ(vstr_elem(v, 3), nullptr);
}

TEST(Vstr, SourceInsideTheArrayIsCopiedBeforeItMoves) {
    Vstr v{};
    make_bytes(v, 4, 4, 4);
    // Growing reallocates and the move shifts the source bytes: both must not
    // change what is inserted.
    ASSERT_EQ(vstr_insert(v, 0, v.data + 2, 2), RC_OK);
    // After the move up by two, offset 2 holds the old 0, 1. Reading the source that late would
    // give 0, 1, 0, 1, 2, 3.
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{2, 3, 0, 1, 2, 3}));
}

TEST(Vstr, FixedArrayStoresWhatFitsThenRefuses) {
    Vstr v{};
    make_bytes(v, 16384, 16380, 0);
    auto src = ramp(10, 100);
    // A growth step of 0 makes the capacity fixed. Four slots are free, so 100..103 are stored and
    // six elements are dropped, yet the result is RC_OK; RC_TRUNCATED comes when the array is
    // already full.
    ASSERT_EQ(vstr_insert(v, v.count, src.data(), 10), RC_OK);
    EXPECT_EQ(v.count, 16384);
    EXPECT_EQ(v.capacity, 16384);
    EXPECT_EQ(std::vector<uint8_t>(v.data + 16380, v.data + 16384), ramp(4, 100));
    EXPECT_EQ(vstr_insert(v, v.count, src.data(), 10), RC_TRUNCATED);
    EXPECT_EQ(v.count, 16384);
}

TEST(Vstr, FixedArrayShortOfRoomInTheMiddle) {
    struct Case {
        const char *what;
        int index;
        std::vector<uint8_t> insert;
        std::vector<uint8_t> want;
    } cases[] = {
        // All 2 fit in front of the capacity: elements move up, the tail is lost.
        {"moves up", 1, {8, 9}, {0, 8, 9, 1, 2}},
        // Only 2 of 3 fit from index 3 on: nothing moves, the rest is overwritten.
        {"overwrites", 3, {7, 8, 9}, {0, 1, 2, 7, 8}},
        // Beyond count in a full array: stored at count, like an append.
        {"beyond count", 9, {7, 8}, {0, 1, 2, 3, 7}},
    };
    for (const Case &c : cases) {
        Vstr v{};
        make_bytes(v, 5, 4, 0);
        // One slot is free and every case loses something, still with RC_OK: the old 3 in the
        // first, the old 3 and the new 9 in the second, the new 8 in the third.
        ASSERT_EQ(vstr_insert(v, c.index, c.insert.data(), static_cast<int>(c.insert.size())), RC_OK)
            << c.what;
        EXPECT_EQ(contents(v), c.want) << c.what;
    }
}

TEST(Vstr, FixedArrayNeverResizes) {
    Vstr v{};
    make_bytes(v, 4, 2, 0);
    EXPECT_EQ(vstr_resize(v, 10), RC_NO_MEMORY);
    EXPECT_EQ(v.capacity, 4);
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{0, 1}));
}

TEST(Vstr, ResizeKeepsContentsUpToTheSmallerSize) {
    Vstr v{};
    make_bytes(v, 10, 6, 5);
    ASSERT_EQ(vstr_resize(v, 3), RC_OK);
    EXPECT_EQ(v.capacity, 3);
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{0, 1, 2}));
    // Growing back does not revive 3, 4 and 5: the shrink cut count to 3, and count stays there.
    ASSERT_EQ(vstr_resize(v, 20), RC_OK);
    EXPECT_EQ(v.capacity, 20);
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{0, 1, 2}));
    // Resizing to 0 empties the array but leaves it usable: the insert below grows it again by its
    // step of 5.
    ASSERT_EQ(vstr_resize(v, 0), RC_OK);
    EXPECT_EQ(v.count, 0);
    auto src = ramp(3);
    EXPECT_EQ(vstr_insert(v, 0, src.data(), 3), RC_OK);
    EXPECT_EQ(contents(v), src);
}

TEST(Vstr, StorageBeyond64KiBIsRefused) {
    Vstr fresh{};
    EXPECT_EQ(vstr_create(fresh, 16384, 4, 10), RC_NO_MEMORY);  // 65536 bytes
    EXPECT_EQ(fresh.data, nullptr);
    EXPECT_EQ(vstr_valid(fresh), 0);

    Vstr v{};
    ASSERT_EQ(vstr_create(v, 65000, 1, 1000), RC_OK);
    auto src = ramp(250);
    // 260 inserts of 250 bytes fill the 65000 exactly, so no growth is attempted until the next
    // insert.
    for (int i = 0; i < 260; ++i)
        ASSERT_EQ(vstr_insert(v, v.count, src.data(), 250), RC_OK);
    ASSERT_EQ(v.count, 65000);
    // Growing to 66000 would not fit 16 bits: refused, the array as it was.
    EXPECT_EQ(vstr_insert(v, 0, src.data(), 1), RC_NO_MEMORY);
    EXPECT_EQ(v.capacity, 65000);
    EXPECT_EQ(v.count, 65000);
    EXPECT_EQ(v.data[0], 0);
    // 65536 narrowed to 16 bits is 0, and a resize to 0 succeeds, so the limit has to be tested on
    // the full value.
    EXPECT_EQ(vstr_resize(v, 65536), RC_NO_MEMORY);
    EXPECT_EQ(v.capacity, 65000);
}

TEST(Vstr, Delete) {
    struct Case {
        int first, number;
        std::vector<uint8_t> want;
    } cases[] = {
        {2, 3, {0, 1}},        // reaches past the end: count becomes the index
        {1, 2, {0, 3}},        // from the middle: the rest moves down
        {0, 4, {}},
        {4, 1, {0, 1, 2, 3}},  // index at count
        {-1, 2, {0, 1, 2, 3}},
        {1, 0, {0, 1, 2, 3}},
        {1, -2, {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        Vstr v{};
        make_bytes(v, 4, 4, 4);
        // Ranges that select nothing, such as a negative index or number, return RC_OK too; the
        // contents alone show that nothing was deleted.
        EXPECT_EQ(vstr_delete(v, c.first, c.number), RC_OK);
        EXPECT_EQ(contents(v), c.want) << c.first << "," << c.number;
    }
}

TEST(Vstr, InsertErrorsAndEmptyInserts) {
    Vstr v{};
    make_bytes(v, 4, 2, 4);
    const uint8_t b[] = {7};
    EXPECT_EQ(vstr_insert(v, -1, b, 1), RC_BOUNDS);
    EXPECT_EQ(vstr_insert(v, 0, b, 0), RC_OK);
    // A negative number counts as an empty insert, whereas a negative index is an error.
    EXPECT_EQ(vstr_insert(v, 0, b, -3), RC_OK);
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{0, 1}));
}

TEST(Vstr, InitEmptiesExistingStorageOrCreates) {
    Vstr v{};
    ASSERT_EQ(vstr_init(v, 10, 2, 5), RC_OK);
    EXPECT_EQ(vstr_valid(v), 1);
    EXPECT_EQ(v.capacity, 10);
    auto src = ramp(30);
    // 30 bytes are 15 elements of 2. The shortfall of 5 equals the step, so the capacity becomes
    // 15, which tells kept storage from newly created storage below.
    ASSERT_EQ(vstr_insert(v, 0, src.data(), 15), RC_OK);
    ASSERT_EQ(v.capacity, 15);
    uint8_t *storage = v.data;
    ASSERT_EQ(vstr_init(v, 99, 8, 1), RC_OK);  // the arguments are ignored
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.capacity, 15);
    EXPECT_EQ(v.elem_size, 2);
    EXPECT_EQ(v.data, storage);
}

TEST(Vstr, FreeKeepsTheSignature) {
    Vstr v{};
    make_bytes(v, 4, 3, 2);
    ASSERT_EQ(vstr_free(v), RC_OK);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.capacity, 0);
    EXPECT_EQ(vstr_valid(v), 1);
    EXPECT_EQ(vstr_free(v), RC_OK);
    // A freed array with a growth step takes elements again.
    const uint8_t b[] = {5, 6};
    // This works without a new create because the signature, element size and growth step outlive
    // the free.
    ASSERT_EQ(vstr_insert(v, 0, b, 2), RC_OK);
    EXPECT_EQ(contents(v), (std::vector<uint8_t>{5, 6}));
}

TEST(Vstr, InvalidArrayIsRefused) {
    Vstr zero{};
    const uint8_t b[] = {1};
    EXPECT_EQ(vstr_resize(zero, 10), RC_NO_VSTR);
    EXPECT_EQ(vstr_delete(zero, 0, 1), RC_NO_VSTR);
    EXPECT_EQ(vstr_insert(zero, 0, b, 1), RC_NO_VSTR);
    EXPECT_EQ(vstr_free(zero), RC_OK);  // no storage
    EXPECT_EQ(zero.data, nullptr);

    // Storage whose signature was damaged.
    Vstr v{};
    make_bytes(v, 4, 2, 2);
    v.sig[1] = 'x';
    EXPECT_EQ(vstr_insert(v, 0, b, 1), RC_NO_VSTR);
    // Init creates storage for a zeroed Vstr, but here data is set and the signature is wrong, so
    // it refuses rather than replace the storage.
    EXPECT_EQ(vstr_init(v, 4, 1, 2), RC_NO_VSTR);
    EXPECT_EQ(vstr_free(v), RC_NO_VSTR);
    EXPECT_EQ(v.count, 2);
    v.sig[1] = '@';  // let the destructor release it
}

TEST(Vstr, MoveHandsOverTheStorage) {
    Vstr a{};
    make_bytes(a, 4, 3, 2);
    Vstr b(std::move(a));
    // The source must let go of the pointer, or both destructors would release the same block.
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(contents(b), (std::vector<uint8_t>{0, 1, 2}));
    // The target owns storage of its own here, so the assignment is tested on an array in use, not
    // an empty one.
    Vstr c{};
    make_bytes(c, 2, 1, 1);
    c = std::move(b);
    EXPECT_EQ(contents(c), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(b.data, nullptr);
}

}  // namespace
