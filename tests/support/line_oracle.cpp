// The bit-at-a-time line decoder and the tree read of the test oracle.
#include "tests/support/line_oracle.h"

#include "decklib/deck_reader.h"
#include "decklib/deck_records.h"
#include "decklib/result_code.h"

int16_t oracle_read_tree(UnitFile &file, HuffTree &tree) {
    uint8_t bytes[CODE_TREE_SIZE];
    int32_t n = uf_transfer(file, UF_READ, bytes, CODE_TREE_SIZE, CODE_TREE_POS);
    // A negative count is the transfer's own error code and is passed on unchanged. It has to be
    // handled before the cast to size_t below, which would turn it into a huge number.
    if (n < 0) return static_cast<int16_t>(n);
    if (static_cast<size_t>(n) < CODE_TREE_SIZE) return RC_IO;
    DeckFaults faults;
    return reader_check_tree(bytes, tree, faults) ? static_cast<int16_t>(RC_OK) : static_cast<int16_t>(RC_MISMATCH);
}

int32_t oracle_decode_line(const HuffTree &tree, const uint8_t *input, size_t input_size,
                           std::vector<uint8_t> &line, size_t &used) {
    line.clear();
    used = 0;
    unsigned entry = 0;
    int target_bytes = 0;  // bytes of a link target still to come: any value, never the line's end
    for (size_t i = 0; i < input_size; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            uint16_t word = tree.child[entry][(input[i] >> bit) & 1];
            // A word below 255 is the next node to walk to; 256 to 511 is a leaf that stands for
            // the byte word - 256. The word 266 gives 10, which is LINE_END.
            if (word < 255) {
                entry = word;
                continue;
            }
            if (word == 255 || word > 511) return RC_MISMATCH;  // a tree nobody checked
            line.push_back(static_cast<uint8_t>(word - 256));
            entry = 0;
            // A pending target byte is counted off before its value is looked at, so a 0x01 or
            // 0x0A inside a target neither starts a link nor ends the line.
            if (target_bytes > 0) {
                --target_bytes;
            } else if (word - 256 == LINK_START) {
                target_bytes = 2;
            } else if (word - 256 == LINE_END) {
                // The byte in which the line ended counts as used in full, so the next line starts
                // at a byte boundary.
                used = i + 1;
                return static_cast<int32_t>(line.size());
            }
        }
    }
    return RC_MISMATCH;
}
