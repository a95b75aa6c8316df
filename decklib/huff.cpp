// Huffman text coder: tree build from the byte counts, the per-byte code table,
// the bit packer, the tree writer, and the reader's tree loader and decoder.
#include "decklib/huff.h"

#include <algorithm>
#include <cstring>

#include "decklib/le.h"
#include "decklib/result_code.h"

HuffWeight huff_weights[HUFF_SYMBOLS];
HuffNode huff_nodes[HUFF_MAX_NODES];
int16_t huff_node_count = HUFF_SYMBOLS;

namespace {

constexpr int HUFF_MAX_CODE_BITS = HUFF_SYMBOLS - 1;  // the longest possible path

// The code of one byte value, most significant bit first.
struct HuffCode {
    uint16_t length;
    uint8_t bits[(HUFF_MAX_CODE_BITS + 7) / 8];
};

HuffCode huff_codes[HUFF_SYMBOLS];

// The coder's table: a code of 1 to HUFF_FAST_BITS bits as one word, its bits
// in the low `length` bits and its length in the top byte. Other lengths (0
// before a build, and the long codes of a very skewed tree) take the byte-wise
// path through huff_codes.
constexpr int HUFF_FAST_BITS = 56;
constexpr uint64_t HUFF_FAST_MASK = (uint64_t{1} << HUFF_FAST_BITS) - 1;
uint64_t huff_fast[HUFF_SYMBOLS];

struct HuffEncoder {
    uint8_t *output = nullptr;
    uint32_t output_size = 0;
    uint32_t byte_count = 0;
    uint64_t bit_buffer = 0;  // the pending bits (fewer than 8), in the low bit_count bits
    int bit_count = 0;
};

// Coded bytes of one block of input before they go to the output; a block of
// HUFF_BLOCK input bytes makes at most 32 bytes each, and the packer stores 8
// bytes at a time.
constexpr uint32_t HUFF_BLOCK = 512;
uint8_t huff_scratch[HUFF_BLOCK * (HUFF_MAX_CODE_BITS + 1) / 8 + 8];

HuffEncoder huff_state;

// Slots i1 (smallest count) and i2 (second smallest) among the live slots;
// strict signed comparisons, so the lower slot wins among equal counts.
void huff_pick_two(int active, int &i1, int &i2) {
    auto count = [](int s) { return static_cast<int32_t>(huff_weights[s].count); };
    if (count(0) > count(1)) {
        i1 = 1;
        i2 = 0;
    } else {
        i1 = 0;
        i2 = 1;
    }
    for (int s = 2; s < active; ++s) {
        if (count(s) < count(i1)) {
            i2 = i1;
            i1 = s;
        } else if (count(s) < count(i2)) {
            i2 = s;
        }
    }
}

void huff_merge(int i1, int i2, int &active) {
    int16_t n = huff_node_count;
    int16_t left = huff_weights[i1].node;
    int16_t right = huff_weights[i2].node;
    huff_nodes[n] = HuffNode{left, right, -1};
    huff_nodes[left].parent = n;
    huff_nodes[right].parent = n;
    huff_node_count = static_cast<int16_t>(n + 1);
    huff_weights[i1].count += huff_weights[i2].count;
    huff_weights[i1].node = n;
    active -= 1;
    huff_weights[i2] = huff_weights[active];
}

// The code of a leaf, from the parent links: the same bits as walking from
// the root down to it.
void huff_make_code(int leaf) {
    HuffCode &code = huff_codes[leaf];
    std::memset(&code, 0, sizeof code);
    int depth = 0;
    for (int n = leaf; huff_nodes[n].parent >= 0; n = huff_nodes[n].parent) ++depth;
    code.length = static_cast<uint16_t>(depth);
    uint64_t value = 0;
    int bit = depth;
    for (int n = leaf; huff_nodes[n].parent >= 0; n = huff_nodes[n].parent) {
        --bit;
        if (huff_nodes[huff_nodes[n].parent].right == n) {
            code.bits[bit / 8] = static_cast<uint8_t>(code.bits[bit / 8] | (0x80 >> (bit % 8)));
            if (depth <= HUFF_FAST_BITS) value |= uint64_t{1} << (depth - 1 - bit);
        }
    }
    huff_fast[leaf] = (static_cast<uint64_t>(depth) << HUFF_FAST_BITS) | value;
}

void huff_put_byte(HuffEncoder &e, uint8_t value) {
    if (e.output != nullptr && e.byte_count < e.output_size) e.output[e.byte_count] = value;
    e.byte_count += 1;
}

// The bit packer: `buffer` holds `bit_count` pending bits (fewer than 8 between
// steps) in its low bits; each step adds a code and stores the whole bytes, 8
// at a time, at `at`, which moves on by the whole bytes only.
struct HuffPacker {
    uint64_t buffer;
    unsigned bit_count;
    uint8_t *at;

    void store() {
        uint64_t word = buffer << (64 - bit_count);  // bit_count is 1 to 63 here
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
        std::memcpy(at, bytes, 8);
        at += bit_count >> 3;
        bit_count &= 7;
    }
    void add(uint64_t bits, unsigned width) {  // width 1 to 56
        buffer = (buffer << width) | bits;
        bit_count += width;
        store();
    }
    void add_one(uint8_t byte) {
        const uint64_t code = huff_fast[byte];
        const auto width = static_cast<unsigned>(code >> HUFF_FAST_BITS);
        if (width - 1 < HUFF_FAST_BITS)
            add(code & HUFF_FAST_MASK, width);
        else
            add_long(huff_codes[byte]);
    }
    void add_long(const HuffCode &code) {
        const int whole = code.length / 8;
        for (int i = 0; i < whole; ++i) add(code.bits[i], 8);
        const int rest = code.length % 8;
        if (rest != 0) add(static_cast<unsigned>(code.bits[whole] >> (8 - rest)), static_cast<unsigned>(rest));
    }
};

// Codes up to HUFF_BLOCK bytes into huff_scratch; returns the whole bytes made.
uint32_t huff_pack_block(HuffEncoder &e, const uint8_t *input, uint32_t length) {
    HuffPacker p{e.bit_buffer, static_cast<unsigned>(e.bit_count), huff_scratch};
    uint32_t i = 0;
    // Two codes of up to HUFF_FAST_BITS / 2 bits each are joined before they
    // go into the buffer, so the buffer takes one step for two bytes.
    for (; i + 2 <= length; i += 2) {
        const uint64_t first = huff_fast[input[i]];
        const uint64_t second = huff_fast[input[i + 1]];
        const auto w1 = static_cast<unsigned>(first >> HUFF_FAST_BITS);
        const auto w2 = static_cast<unsigned>(second >> HUFF_FAST_BITS);
        if (w1 - 1 < HUFF_FAST_BITS / 2 && w2 - 1 < HUFF_FAST_BITS / 2) {
            p.add((first & HUFF_FAST_MASK) << w2 | (second & HUFF_FAST_MASK), w1 + w2);
            continue;
        }
        p.add_one(input[i]);
        p.add_one(input[i + 1]);
    }
    if (i < length) p.add_one(input[i]);
    e.bit_buffer = p.buffer & ((uint64_t{1} << p.bit_count) - 1);
    e.bit_count = static_cast<int>(p.bit_count);
    return static_cast<uint32_t>(p.at - huff_scratch);
}

// Moves made bytes to the output, as far as its room goes; all are counted.
void huff_put_bytes(HuffEncoder &e, const uint8_t *bytes, uint32_t count) {
    if (e.output != nullptr && e.byte_count < e.output_size) {
        uint32_t fit = std::min(count, e.output_size - e.byte_count);
        std::memcpy(e.output + e.byte_count, bytes, fit);
    }
    e.byte_count += count;
}

// Checks one child word of entry e and notes what it names.
bool huff_check_child(uint16_t word, int entry, bool leaf_seen[], bool entry_seen[]) {
    if (word == 255 || word > 511) return false;
    if (word >= 256) {
        if (leaf_seen[word - 256]) return false;
        leaf_seen[word - 256] = true;
        return true;
    }
    if (word <= entry || entry_seen[word]) return false;
    entry_seen[word] = true;
    return true;
}

}  // namespace

void huff_reset() {
    for (int b = 0; b < HUFF_SYMBOLS; ++b) huff_weights[b] = HuffWeight{1, static_cast<int16_t>(b)};
    for (auto &node : huff_nodes) node = HuffNode{-1, -1, -1};
    huff_node_count = HUFF_SYMBOLS;
    std::memset(huff_codes, 0, sizeof huff_codes);
    std::memset(huff_fast, 0, sizeof huff_fast);
}

void huff_build() {
    // The node table has room for one build from a reset only.
    if (huff_node_count != HUFF_SYMBOLS) return;
    int active = HUFF_SYMBOLS;
    while (active > 1) {
        int i1 = 0;
        int i2 = 0;
        huff_pick_two(active, i1, i2);
        huff_merge(i1, i2, active);
    }
    for (int b = 0; b < HUFF_SYMBOLS; ++b) huff_make_code(b);
}

int huff_code_length(uint8_t byte) { return huff_codes[byte].length; }

int16_t huff_write_tree(UnitFile &file, int32_t position) {
    int internal = huff_node_count - HUFF_SYMBOLS;
    uint8_t bytes[CODE_TREE_SIZE] = {};
    put_u16(bytes, static_cast<uint16_t>(internal * 4));
    uint8_t *p = bytes + 2;
    auto word = [](int16_t child) {
        return static_cast<uint16_t>(child < HUFF_SYMBOLS ? child + HUFF_SYMBOLS
                                                          : huff_node_count - 1 - child);
    };
    for (int n = huff_node_count - 1; n >= HUFF_SYMBOLS; --n) {
        put_u16(p, word(huff_nodes[n].left));
        put_u16(p + 2, word(huff_nodes[n].right));
        p += 4;
    }
    int32_t rc = uf_transfer(file, UF_WRITE, bytes, static_cast<uint32_t>(p - bytes), position);
    return rc < 0 ? static_cast<int16_t>(rc) : static_cast<int16_t>(RC_OK);
}

uint32_t huff_encode(uint8_t *output, uint32_t output_size, const uint8_t *input,
                     uint32_t input_length, int continue_flag, int flush_flag) {
    HuffEncoder &e = huff_state;
    if (continue_flag == 0) e = HuffEncoder{output, output_size, 0, 0, 0};
    for (uint32_t done = 0; done < input_length;) {
        uint32_t n = std::min(input_length - done, HUFF_BLOCK);
        huff_put_bytes(e, huff_scratch, huff_pack_block(e, input + done, n));
        done += n;
    }
    if (flush_flag != 0 && e.bit_count != 0)
        huff_put_byte(e, static_cast<uint8_t>(e.bit_buffer << (8 - e.bit_count)));
    return e.byte_count;
}

int16_t huff_parse_tree(const uint8_t *bytes, size_t size, HuffTree &tree) {
    if (size < CODE_TREE_SIZE || get_u16(bytes) != CODE_TREE_COUNT) return RC_MISMATCH;
    bool leaf_seen[HUFF_SYMBOLS] = {};
    bool entry_seen[255] = {};
    entry_seen[0] = true;  // the root
    const uint8_t *p = bytes + 2;
    for (int e = 0; e < 255; ++e) {
        for (int side = 0; side < 2; ++side, p += 2) {
            uint16_t word = get_u16(p);
            if (!huff_check_child(word, e, leaf_seen, entry_seen)) return RC_MISMATCH;
            tree.child[e][side] = word;
        }
    }
    for (bool seen : leaf_seen)
        if (!seen) return RC_MISMATCH;
    for (bool seen : entry_seen)
        if (!seen) return RC_MISMATCH;
    return RC_OK;
}

int16_t huff_read_tree(UnitFile &file, HuffTree &tree) {
    uint8_t bytes[CODE_TREE_SIZE];
    int32_t n = uf_transfer(file, UF_READ, bytes, CODE_TREE_SIZE, CODE_TREE_POS);
    if (n < 0) return static_cast<int16_t>(n);
    if (static_cast<size_t>(n) < CODE_TREE_SIZE) return RC_IO;
    return huff_parse_tree(bytes, CODE_TREE_SIZE, tree);
}

int32_t huff_decode_line(const HuffTree &tree, const uint8_t *input, size_t input_size,
                         std::vector<uint8_t> &line, size_t &used) {
    line.clear();
    used = 0;
    unsigned entry = 0;
    int target_bytes = 0;  // bytes of a link target still to come: any value, never the line's end
    for (size_t i = 0; i < input_size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            uint16_t word = tree.child[entry][(input[i] >> bit) & 1];
            if (word < 255) {
                entry = word;
                continue;
            }
            if (word == 255 || word > 511) return RC_MISMATCH;  // a tree nobody checked
            line.push_back(static_cast<uint8_t>(word - 256));
            entry = 0;
            if (target_bytes > 0) {
                --target_bytes;
            } else if (word - 256 == LINE_LINK_START) {
                target_bytes = 2;
            } else if (word - 256 == 0x0A) {
                used = i + 1;
                return static_cast<int32_t>(line.size());
            }
        }
    }
    return RC_MISMATCH;
}
