// Huffman coder: tie-breaking of the build, the written tree, the code table
// against the parent walk, padding, output room, and the reading side.
#include "deckwrite/huff.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "decklib/deck_reader.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "tests/support/test_files.h"
#include "tests/support/line_oracle.h"

namespace {

// The code of a byte by the parent links, root end first.
std::vector<int> walk_code(int leaf) {
    std::vector<int> bits;
    for (int n = leaf; huff_nodes[n].parent >= 0; n = huff_nodes[n].parent)
        bits.insert(bits.begin(), huff_nodes[huff_nodes[n].parent].right == n ? 1 : 0);
    return bits;
}

// A whole string coded bit by bit from the parent walk, zero padded.
std::vector<uint8_t> walk_encode(const std::vector<uint8_t> &input) {
    std::vector<uint8_t> out;
    int count = 0;
    unsigned acc = 0;
    for (uint8_t b : input) {
        for (int bit : walk_code(b)) {
            acc = (acc << 1) | static_cast<unsigned>(bit);
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                count = 0;
            }
        }
    }
    if (count != 0) out.push_back(static_cast<uint8_t>(acc << (8 - count)));
    return out;
}

std::vector<uint8_t> encode(const std::vector<uint8_t> &input) {
    std::vector<uint8_t> out(input.size() * 32 + 1);
    uint32_t n = huff_encode(out.data(), static_cast<uint32_t>(out.size()), input.data(),
                             static_cast<uint32_t>(input.size()), 0, 1);
    out.resize(n);
    return out;
}

// Counts that make a deep tree: byte b occurs fib(b + 1) times for b < 44, the
// other bytes never, so the tree is a chain of 44 leaves over a subtree of the
// unused bytes.
void build_skewed() {
    huff_reset();
    for (auto &w : huff_weights) w.count = 0;
    uint32_t a = 1, b = 1;
    for (int i = 0; i < 44; ++i) {
        huff_weights[i].count = a;
        uint32_t c = a + b;
        a = b;
        b = c;
    }
    huff_build();
}

std::vector<uint8_t> random_line(std::mt19937 &gen, size_t length) {
    std::vector<uint8_t> line(length);
    for (auto &c : line) {
        c = static_cast<uint8_t>(gen() % 3 == 0 ? gen() % 256 : gen() % 44);
        if (c == 0x0A || c == 0x01) c = 0x0B;  // no line end, no link start
    }
    line.push_back(0x0A);
    return line;
}

std::vector<uint8_t> tree_bytes() {
    test_files::WorkDir dir("huff_test_");
    std::string path = dir / "tree";
    UnitFile f;
    uf_init(f, 1);
    EXPECT_EQ(uf_open(f, path, OPEN_CREATE), RC_OK);
    EXPECT_EQ(huff_write_tree(f, CODE_TREE_POS), RC_OK);
    std::vector<uint8_t> bytes(CODE_TREE_SIZE);
    EXPECT_EQ(uf_transfer(f, UF_READ, bytes.data(), CODE_TREE_SIZE, CODE_TREE_POS),
              static_cast<int32_t>(CODE_TREE_SIZE));
    EXPECT_EQ(uf_close(f), RC_OK);
    return bytes;
}

TEST(HuffBuild, EqualCountsMergeLowestSlotsFirst) {
    huff_reset();
    huff_build();
    EXPECT_EQ(huff_node_count, 511);
    EXPECT_EQ(huff_nodes[256].left, 0);
    EXPECT_EQ(huff_nodes[256].right, 1);
    // Slot 1 took leaf 255 after the first merge; it is now the smallest.
    EXPECT_EQ(huff_nodes[257].left, 255);
    EXPECT_EQ(huff_nodes[257].right, 2);
    EXPECT_EQ(huff_nodes[HUFF_ROOT].parent, -1);
    for (int b = 0; b < 256; ++b) EXPECT_EQ(huff_code_length(static_cast<uint8_t>(b)), 8) << b;
}

// Worked by hand from the counts: every byte 100 except bytes 3 and 255 (1),
// 7 and 200 (2). Each round takes the two smallest live slots, the lower slot
// first among equal counts, and moves the last live slot into the second one.
TEST(HuffBuild, MergesWorkedByHand) {
    huff_reset();
    for (auto &w : huff_weights) w.count = 100;
    huff_weights[3].count = 1;
    huff_weights[255].count = 1;
    huff_weights[7].count = 2;
    huff_weights[200].count = 2;
    huff_build();
    const struct {
        int node, left, right;
    } merges[] = {
        {256, 3, 255},    // 1 + 1; slot 255 is the last slot already
        {257, 256, 7},    // 2 in slot 3 beats the 2 of slot 200; slot 7 takes leaf 254
        {258, 200, 257},  // 2 < 4: the later slot is the left child
        {259, 258, 0},    // 6 and the first 100; slot 0 takes leaf 252
        {260, 252, 1},    // the moved leaf 252 now leads the 100s; slot 1 takes leaf 251
        {261, 251, 2},    // 200 in slot 0 against 100 in slot 1: slot 1 first
        {262, 250, 253},  // leaf 250 moved into slot 2, leaf 253 sits in slot 3
    };
    for (const auto &m : merges) {
        EXPECT_EQ(huff_nodes[m.node].left, m.left) << m.node;
        EXPECT_EQ(huff_nodes[m.node].right, m.right) << m.node;
    }
    EXPECT_EQ(huff_node_count, 511);
}

TEST(HuffBuild, CountingAfterTheBuildChangesNothing) {
    build_skewed();
    std::vector<uint8_t> line = {1, 2, 3, 40, 200, 0x0A};
    auto before = encode(line);
    for (int i = 0; i < 1000; ++i) huff_count(200);
    EXPECT_EQ(encode(line), before);
}

TEST(HuffTreeFile, WrittenTreeLayout) {
    huff_reset();
    huff_build();
    auto bytes = tree_bytes();
    EXPECT_EQ(get_u16(bytes.data()), 1020);
    // Entry e is node 510 - e; the last entries are the first merges.
    auto word = [&](int entry, int side) { return get_u16(&bytes[2 + entry * 4 + side * 2]); };
    EXPECT_EQ(word(254, 0), 256);  // node 256: leaves 0 and 1
    EXPECT_EQ(word(254, 1), 257);
    EXPECT_EQ(word(253, 0), 511);  // node 257: leaves 255 and 2
    EXPECT_EQ(word(253, 1), 258);
    for (int e = 0; e < 255; ++e) {
        int node = 510 - e;
        for (int side = 0; side < 2; ++side) {
            int child = side == 0 ? huff_nodes[node].left : huff_nodes[node].right;
            EXPECT_EQ(word(e, side), child < 256 ? child + 256 : 510 - child);
        }
    }
}

TEST(HuffEncode, TableCodesMatchTheParentWalk) {
    build_skewed();
    int longest = 0;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(huff_code_length(static_cast<uint8_t>(b)), static_cast<int>(walk_code(b).size()));
        longest = std::max(longest, huff_code_length(static_cast<uint8_t>(b)));
    }
    ASSERT_GT(longest, 32);  // the case the table must carry across words
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
    EXPECT_EQ(encode(all), walk_encode(all));
    std::mt19937 gen(5);
    for (int i = 0; i < 50; ++i) {
        auto line = random_line(gen, gen() % 200);
        ASSERT_EQ(encode(line), walk_encode(line));
    }
    // Input far longer than the coder's working block: the pending bits carry
    // across block ends.
    for (size_t length : {511u, 512u, 513u, 1500u}) {
        auto line = random_line(gen, length);
        ASSERT_EQ(encode(line), walk_encode(line)) << length;
    }
}

TEST(HuffEncode, PaddingAndEmptyStrings) {
    huff_reset();
    huff_build();
    uint8_t out[8] = {};
    const uint8_t three[3] = {7, 8, 9};
    // Three 8-bit codes end on a byte boundary: no padding byte.
    EXPECT_EQ(huff_encode(out, sizeof out, three, 3, 0, 1), 3u);
    EXPECT_EQ(huff_encode(out, sizeof out, nullptr, 0, 0, 1), 0u);

    build_skewed();
    // Byte 43 is the most frequent: a one-bit code, padded with seven zero bits.
    ASSERT_EQ(huff_code_length(43), 1);
    const uint8_t one[1] = {43};
    ASSERT_EQ(huff_encode(out, sizeof out, one, 1, 0, 1), 1u);
    EXPECT_EQ(out[0] & 0x7F, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 1), walk_encode({43}));
}

TEST(HuffEncode, ContinuedStringEqualsOneCall) {
    build_skewed();
    std::vector<uint8_t> spaces(5, ' ');
    std::vector<uint8_t> line = {1, 30, 200, 43, 43, 7, 0x0A};
    std::vector<uint8_t> out(64);
    huff_encode(out.data(), static_cast<uint32_t>(out.size()), nullptr, 0, 0, 0);
    huff_encode(nullptr, 0, spaces.data(), static_cast<uint32_t>(spaces.size()), 1, 0);
    uint32_t n = huff_encode(nullptr, 0, line.data(), static_cast<uint32_t>(line.size()), 1, 1);
    out.resize(n);
    std::vector<uint8_t> whole = spaces;
    whole.insert(whole.end(), line.begin(), line.end());
    EXPECT_EQ(out, walk_encode(whole));
}

TEST(HuffEncode, NothingIsStoredBeyondTheRoom) {
    huff_reset();
    huff_build();
    uint8_t out[8];
    std::fill(std::begin(out), std::end(out), 0xEE);
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(huff_encode(out, 4, six, 6, 0, 1), 6u);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(out[i], 0xEE);
}

// Text-like counts: a few frequent bytes with short codes, the rest rare, so
// that strings mix codes that go two at a time with longer ones.
void build_text_like() {
    huff_reset();
    const std::string common = " etaoinshrdlu\n";
    for (size_t i = 0; i < common.size(); ++i) huff_weights[static_cast<uint8_t>(common[i])].count = 5000 - 300 * i;
    for (int b = 'A'; b <= 'Z'; ++b) huff_weights[b].count = 40;
    huff_build();
}

TEST(HuffEncode, EveryRoomKeepsTheStringsFirstBytes) {
    // Whatever the room, the first bytes of the string are stored as the whole
    // string has them, the result is the whole length, and nothing past the
    // room changes; also when the string is continued over several calls.
    std::mt19937 gen(3);
    for (auto build : {build_text_like, build_skewed}) {
        build();
        std::vector<uint8_t> input;
        for (int i = 0; i < 700; ++i) {
            int r = static_cast<int>(gen() % 100);
            input.push_back(static_cast<uint8_t>(r < 80 ? " etaoinshrdlu"[r % 13] : r < 95 ? 'A' + r % 26 : gen() % 256));
        }
        const std::vector<uint8_t> whole = walk_encode(input);
        for (uint32_t room : {0u, 1u, 7u, 8u, 9u, 40u, 100u, 255u, 256u, 300u, 500u, 2000u, 30000u}) {
            for (uint32_t split : {0u, 3u, 350u}) {
                std::vector<uint8_t> out(room + 16, 0xEE);
                huff_encode(out.data(), room, input.data(), split, 0, 0);
                uint32_t n = huff_encode(nullptr, 0, input.data() + split,
                                         static_cast<uint32_t>(input.size()) - split, 1, 1);
                ASSERT_EQ(n, whole.size()) << "room " << room << " split " << split;
                const size_t kept = std::min<size_t>(room, whole.size());
                EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + kept, out.begin()))
                    << "room " << room << " split " << split;
                for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "room " << room;
            }
        }
    }
}

TEST(HuffDecode, LinesRoundTripOneAfterAnother) {
    build_skewed();
    auto bytes = tree_bytes();
    HuffTree tree;
    DeckFaults faults;
    ASSERT_TRUE(reader_check_tree(bytes.data(), tree, faults));
    std::mt19937 gen(11);
    std::vector<std::vector<uint8_t>> lines;
    std::vector<uint8_t> coded;
    for (int i = 0; i < 40; ++i) {
        lines.push_back(random_line(gen, gen() % 120));
        auto c = encode(lines.back());
        coded.insert(coded.end(), c.begin(), c.end());
    }
    lines.push_back({0x0A});  // a line of nothing but its end
    auto c = encode(lines.back());
    coded.insert(coded.end(), c.begin(), c.end());
    size_t at = 0;
    for (const auto &line : lines) {
        std::vector<uint8_t> decoded;
        size_t used = 0;
        ASSERT_EQ(oracle_decode_line(tree, coded.data() + at, coded.size() - at, decoded, used),
                  static_cast<int32_t>(line.size()));
        ASSERT_EQ(decoded, line);
        ASSERT_EQ(used, encode(line).size());
        at += used;
    }
    EXPECT_EQ(at, coded.size());
}

TEST(HuffDecode, LineWithoutItsEndIsRefused) {
    build_skewed();
    auto bytes = tree_bytes();
    HuffTree tree;
    DeckFaults faults;
    ASSERT_TRUE(reader_check_tree(bytes.data(), tree, faults));
    auto coded = encode({1, 2, 3, 200});
    std::vector<uint8_t> decoded;
    size_t used = 0;
    EXPECT_EQ(oracle_decode_line(tree, coded.data(), coded.size(), decoded, used), RC_MISMATCH);
    EXPECT_EQ(oracle_decode_line(tree, coded.data(), 0, decoded, used), RC_MISMATCH);
}

TEST(HuffDecode, LinkTargetBytesNeverEndTheLine) {
    // Links to card 10 (target 0A 00) and card 2570 (0A 0A), then one whose
    // target bytes are link starts themselves (card 257, 01 01): the line runs
    // to the 0x0A after the text, and the next line decodes after it.
    build_skewed();
    auto bytes = tree_bytes();
    HuffTree tree;
    DeckFaults faults;
    ASSERT_TRUE(reader_check_tree(bytes.data(), tree, faults));
    const std::vector<uint8_t> line = {' ', 0x01, 0x0A, 0x00, 0x80, 'a', 0x03, 0x01, 0x0A, 0x0A, 0x80, 'b',
                                       0x03, 0x01, 0x01, 0x01, 0x80, 'c', 0x03, 0x0A};
    const std::vector<uint8_t> next = {'n', 0x0A};
    auto coded = encode(line);
    const size_t first = coded.size();
    auto c = encode(next);
    coded.insert(coded.end(), c.begin(), c.end());
    std::vector<uint8_t> decoded;
    size_t used = 0;
    ASSERT_EQ(oracle_decode_line(tree, coded.data(), coded.size(), decoded, used), static_cast<int32_t>(line.size()));
    EXPECT_EQ(decoded, line);
    EXPECT_EQ(used, first);
    ASSERT_EQ(oracle_decode_line(tree, coded.data() + used, coded.size() - used, decoded, used), 2);
    EXPECT_EQ(decoded, next);
}

}  // namespace
