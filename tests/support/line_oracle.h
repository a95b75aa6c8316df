// The slow way through a coded line, for tests and fuzz targets that check
// the deck reader's table decoder and the compiler's encoder against it: the
// code tree walked one bit at a time, with nothing of the reader's tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decklib/deck_format.h"
#include "decklib/unit_file.h"

// Decodes one coded line from input up to and including its LINE_END (0x0A)
// into line (replacing its contents); a 0x0A among the two target bytes after
// a LINK_START does not end the line. used receives the bytes of input the
// line took (its bits padded to a whole byte). Returns the number of decoded
// bytes, or RC_MISMATCH when the input ends before the line's 0x0A or the
// tree leads nowhere.
int32_t oracle_decode_line(const HuffTree &tree, const uint8_t *input, size_t input_size,
                           std::vector<uint8_t> &line, size_t &used);

// Reads the code tree at offset 160 of a deck file and checks it with the
// deck reader's check: 0, a transfer code, RC_IO when the file ends inside
// the tree, RC_MISMATCH when the tree cannot decode.
int16_t oracle_read_tree(UnitFile &file, HuffTree &tree);
