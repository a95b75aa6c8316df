// Huffman text coder: one static code per deck, built from byte counts,
// written into the deck as its code tree, and used to pack each text line into
// a byte-padded bit string. The deck reader (decklib) checks the tree and
// decodes the lines. Calls the unit file and the deck and record layouts only.
//
// The coder's tables are module state: one coder per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "decklib/unit_file.h"

struct HuffWeight {
    uint32_t count;  // occurrences of the byte value (before the build)
    int16_t node;    // node of the slot's subtree
};

struct HuffNode {
    int16_t left;    // -1 for none
    int16_t right;
    int16_t parent;
};

constexpr int HUFF_MAX_NODES = 512;
constexpr int16_t HUFF_ROOT = 510;  // with all 256 leaves in the tree

extern HuffWeight huff_weights[HUFF_SYMBOLS];
extern HuffNode huff_nodes[HUFF_MAX_NODES];
extern int16_t huff_node_count;

// Every count 1, slot b holds node b, node count 256, every node (-1, -1, -1).
void huff_reset();

// Counts one occurrence of a byte value (a 32-bit add on its slot). Counting
// after huff_build changes nothing in the code.
inline void huff_count(uint8_t byte) { huff_weights[byte].count += 1; }

// Builds the tree from the counts (lowest slot first among equal counts) and
// the per-byte code table that huff_encode uses.
void huff_build();

// Writes the tree in the deck's format (count word, then the entries from the
// root down) at the byte position of the file: 0 or the transfer's code. The
// compiler may ignore the result; a failed write also shows up in the store's
// next header write.
int16_t huff_write_tree(UnitFile &file, int32_t position);

// Codes input_length bytes into a bit string, most significant bit first.
// continue_flag 0 starts a new string at output (output_size bytes of room);
// otherwise the string goes on where the previous call stopped and output and
// output_size are ignored. flush_flag pads the last byte with zero bits.
// Returns the bytes of the string since its start. Bytes beyond the room are
// not stored: a result above output_size means the output was cut. Room past
// the string's end is scratch to the coder: its bytes may change.
uint32_t huff_encode(uint8_t *output, uint32_t output_size, const uint8_t *input,
                     uint32_t input_length, int continue_flag, int flush_flag);

// Length in bits of the code of a byte value (after huff_build).
int huff_code_length(uint8_t byte);
