// Huffman text coder: tree build from the byte counts, the per-byte code table,
// the bit packer and the tree writer.
#include "deckwrite/huff.h"

#include <algorithm>
#include <bit>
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

// The coder's tables hold codes ready for the bit packer: the code's bits at
// the top of a word (most significant first), its length in the low byte. A
// length of 0 (before a build) adds nothing. HUFF_SLOW in the low byte sends a
// byte to the byte-wise path through huff_codes: a code longer than
// HUFF_FAST_BITS, which only a very skewed tree has.
constexpr int HUFF_FAST_BITS = 56;
constexpr uint64_t HUFF_SLOW = 0x80;
constexpr uint64_t HUFF_LENGTH_BYTE = 0xFF;
uint64_t huff_single[HUFF_SYMBOLS];

// Two bytes in one look-up: huff_pair[second << 8 | first] holds both codes
// when together they are at most HUFF_PAIR_BITS long (else HUFF_SLOW), so two
// pairs and the pending bits fit one word.
constexpr int HUFF_PAIR_BITS = 28;
uint64_t huff_pair[HUFF_SYMBOLS * HUFF_SYMBOLS];
bool huff_pairs_ready = false;
int huff_longest = 0;  // the longest code, bounding the bytes a string can take

struct HuffEncoder {
    uint8_t *output = nullptr;
    uint32_t output_size = 0;
    uint32_t byte_count = 0;
    uint64_t bit_buffer = 0;  // the pending bits (fewer than 8), in the low bit_count bits
    int bit_count = 0;
};

// Coded bytes of one block of input when the output has not room to spare:
// a block of HUFF_BLOCK input bytes makes at most 32 bytes each, and the
// packer stores 8 bytes at a time.
constexpr uint32_t HUFF_BLOCK = 512;
constexpr size_t HUFF_STORE_SLACK = 8;
uint8_t huff_scratch[HUFF_BLOCK * (HUFF_MAX_CODE_BITS + 1) / 8 + HUFF_STORE_SLACK];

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
    uint64_t top = 0;  // the code from bit 63 down, when it is short enough
    int bit = depth;
    for (int n = leaf; huff_nodes[n].parent >= 0; n = huff_nodes[n].parent) {
        --bit;
        if (huff_nodes[huff_nodes[n].parent].right == n) {
            code.bits[bit / 8] = static_cast<uint8_t>(code.bits[bit / 8] | (0x80 >> (bit % 8)));
            if (depth <= HUFF_FAST_BITS) top |= uint64_t{1} << (63 - bit);
        }
    }
    huff_single[leaf] = depth <= HUFF_FAST_BITS ? top | static_cast<uint64_t>(depth) : HUFF_SLOW;
    huff_longest = std::max(huff_longest, depth);
}

// Both codes of every pair of bytes that is short enough.
void huff_make_pairs() {
    for (int first = 0; first < HUFF_SYMBOLS; ++first) {
        const uint64_t a = huff_single[first];
        const unsigned a_length = static_cast<unsigned>(a & HUFF_LENGTH_BYTE);
        for (int second = 0; second < HUFF_SYMBOLS; ++second) {
            const uint64_t b = huff_single[second];
            const unsigned length = a_length + static_cast<unsigned>(b & HUFF_LENGTH_BYTE);
            uint64_t &pair = huff_pair[second << 8 | first];
            if ((a | b) & HUFF_SLOW || length > HUFF_PAIR_BITS) {
                pair = HUFF_SLOW;
                continue;
            }
            pair = ((a & ~HUFF_LENGTH_BYTE) | ((b & ~HUFF_LENGTH_BYTE) >> a_length)) | length;
        }
    }
    huff_pairs_ready = true;
}

void huff_put_byte(HuffEncoder &e, uint8_t value) {
    if (e.output != nullptr && e.byte_count < e.output_size) e.output[e.byte_count] = value;
    e.byte_count += 1;
}

// The bit packer: `buffer` holds `bit_count` pending bits from its top bit
// down, fewer than 8 between steps; each step adds codes and stores the
// buffer's 8 bytes at `at`, which moves on by the whole bytes only.
struct HuffPacker {
    uint64_t buffer;
    unsigned bit_count;
    uint8_t *at;

    // A code from a table word; bit_count + its length stays within 64.
    void put(uint64_t code) {
        buffer |= (code & ~HUFF_LENGTH_BYTE) >> bit_count;
        bit_count += static_cast<unsigned>(code & HUFF_LENGTH_BYTE);
    }
    void store() {  // bit_count is at most 63 here
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(buffer >> (56 - 8 * i));
        std::memcpy(at, bytes, 8);
        at += bit_count >> 3;
        buffer <<= bit_count & ~7u;
        bit_count &= 7;
    }
    void put_one(uint8_t byte) {
        const uint64_t code = huff_single[byte];
        if (code & HUFF_SLOW) {
            put_long(huff_codes[byte]);
            return;
        }
        put(code);
        store();
    }
    void put_long(const HuffCode &code) {
        const int whole = code.length / 8;
        for (int i = 0; i < whole; ++i) {
            put(static_cast<uint64_t>(code.bits[i]) << 56 | 8);
            store();
        }
        const int rest = code.length % 8;
        if (rest != 0) {
            put(static_cast<uint64_t>(code.bits[whole]) << 56 | static_cast<unsigned>(rest));
            store();
        }
    }
};

// Codes input bytes to `to` (room for what they can make and the packer's
// slack); returns the whole bytes made.
// Eight input bytes as a number whose low 16 bits are the first pair's
// huff_pair index, the next 16 the second's, and so on.
uint64_t huff_eight(const uint8_t *bytes) {
    uint64_t word;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, 8);
    } else {
        word = 0;
        for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    }
    return word;
}

inline __attribute__((always_inline)) uint32_t huff_pack(HuffEncoder &e, const uint8_t *input, uint32_t length,
                                                        uint8_t *to) {
    const unsigned pending = static_cast<unsigned>(e.bit_count);
    HuffPacker p{pending ? e.bit_buffer << (64 - pending) : 0, pending, to};
    const uint8_t *next = input;
    const uint8_t *const end = input + length;
    if (huff_pairs_ready) {
        // Four pairs a round, two of them between stores.
        for (uint32_t rounds = length / 8; rounds > 0; --rounds, next += 8) {
            const uint64_t eight = huff_eight(next);
            const uint64_t a = huff_pair[eight & 0xFFFF];
            const uint64_t b = huff_pair[(eight >> 16) & 0xFFFF];
            const uint64_t c = huff_pair[(eight >> 32) & 0xFFFF];
            const uint64_t d = huff_pair[eight >> 48];
            if ((a | b | c | d) & HUFF_SLOW) {
                for (int k = 0; k < 8; ++k) p.put_one(next[k]);
                continue;
            }
            p.put(a);
            p.put(b);
            p.store();
            p.put(c);
            p.put(d);
            p.store();
        }
        // The last bytes: a pair at a time while the pairs are short.
        for (; end - next >= 2; next += 2) {
            const uint64_t pair = huff_pair[next[1] << 8 | next[0]];
            if (pair & HUFF_SLOW) break;
            p.put(pair);
            p.store();
        }
    }
    for (; next < end; ++next) p.put_one(*next);
    e.bit_buffer = p.bit_count ? p.buffer >> (64 - p.bit_count) : 0;
    e.bit_count = static_cast<int>(p.bit_count);
    return static_cast<uint32_t>(p.at - to);
}

// Moves made bytes to the output, as far as its room goes; all are counted.
void huff_put_bytes(HuffEncoder &e, const uint8_t *bytes, uint32_t count) {
    if (e.output != nullptr && e.byte_count < e.output_size) {
        uint32_t fit = std::min(count, e.output_size - e.byte_count);
        std::memcpy(e.output + e.byte_count, bytes, fit);
    }
    e.byte_count += count;
}

// True when the output has room for all that `length` input bytes can make,
// with the packer's slack: they are then coded straight into it.
bool huff_room_for(const HuffEncoder &e, uint32_t length) {
    if (e.output == nullptr || e.byte_count > e.output_size) return false;
    const uint64_t most = (uint64_t{length} * static_cast<unsigned>(huff_longest) + 7) / 8 + HUFF_STORE_SLACK;
    return e.output_size - e.byte_count >= most;
}

}  // namespace

void huff_reset() {
    for (int b = 0; b < HUFF_SYMBOLS; ++b) huff_weights[b] = HuffWeight{1, static_cast<int16_t>(b)};
    for (auto &node : huff_nodes) node = HuffNode{-1, -1, -1};
    huff_node_count = HUFF_SYMBOLS;
    std::memset(huff_codes, 0, sizeof huff_codes);
    std::memset(huff_single, 0, sizeof huff_single);
    huff_pairs_ready = false;
    huff_longest = 0;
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
    huff_make_pairs();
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
    if (huff_room_for(e, input_length)) {
        e.byte_count += huff_pack(e, input, input_length, e.output + e.byte_count);
    } else {
        for (uint32_t done = 0; done < input_length;) {
            uint32_t n = std::min(input_length - done, HUFF_BLOCK);
            huff_put_bytes(e, huff_scratch, huff_pack(e, input + done, n, huff_scratch));
            done += n;
        }
    }
    if (flush_flag != 0 && e.bit_count != 0)
        huff_put_byte(e, static_cast<uint8_t>(e.bit_buffer << (8 - e.bit_count)));
    return e.byte_count;
}
