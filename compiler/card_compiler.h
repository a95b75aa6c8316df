// Card compiler of mkdeck's second pass: reads one card's lines, compiles their
// links into link records, centres and shifts them, Huffman-codes each line into
// the card record (at most 4096 bytes) and stores the record with its card index
// entry. The link compiler here also compiles the global menu line.
// Calls: the source reader, the command parsers, the Huffman coder, the record
// store, the card index and the diagnostics reporter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "decklib/deck_records.h"

// The reserved link names of RESERVED_LINK_NAMES, "$LAST" first with its code
// bound to the last card, then "$FWIN" -1 ... "$EXPT" -11.
extern std::array<ReservedLink, RESERVED_LINK_COUNT> reserved_links;

// Makes the card names known to the link compiler, in card order (the first of
// equal names wins), and binds $LAST to the last card (count - 1). Called when
// pass 1 ends, before the global menu is compiled. The names are not copied:
// they must live until compilation ends (the card name table owns them).
void bind_link_targets(const char *const *names, int count);

// Target of a link text: a card number, a reserved code, or -32768 when unknown.
// Card names compare without regard to the case of a-z; reserved names on their
// first five characters.
constexpr int LINK_UNKNOWN = -32768;
int resolve_link_target(const char *target, size_t length);

// Compiles the links of a converted line (link codes 01h/02h/03h, ending with its
// line feed and a zero byte) into `out` (replaced). Returns the compiled length
// (at least 1, the line feed), or minus the column at which the line ended when
// a link is not closed. Reports unknown targets and over-long file data.
int compile_links(const char *line, std::string &out);

// Stores a finished card record and enters its position in the card index.
// Returns a negative result code when the store refused it, otherwise 0.
int add_card_record(const uint8_t *record, size_t length);

// Compiles card `card` (name and pass 1 measurements: widest plain line, line
// count, widest centred line) from the line after its card line, and stores it.
// Returns 0, or -1 when pass 2 must stop (the source ended before the card, or
// the store refused the record). Raises max_card_size itself.
int compile_card(int card, const char *name, int width, int line_count, int center_width);

// Length in bytes of the last card record compile_card built.
int last_card_record_length();
