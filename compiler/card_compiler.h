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
#include <vector>

#include "decklib/deck_records.h"

struct Compilation;
struct DeckBuild;
struct Diagnostics;

// The link targets of one compilation: the card names by a hash of their
// case-folded text (open addressing, a power of two slots, at most half full),
// the reserved link names with the code of "$LAST" bound to the last card, and
// the count of links compiled. A slot holds the name's hash beside its card
// number, so that a probe touches a name only when the hashes agree: the names
// lie all over the heap, and pass 2 has long pushed them out of the cache.
struct LinkSlot {
    uint32_t hash;
    int card;  // -1 for an empty slot
};
struct LinkTargets {
    std::vector<const char *> name_of;  // card number -> name
    std::vector<size_t> name_length;
    std::vector<LinkSlot> slots;
    // The names of RESERVED_LINK_NAMES: "$LAST" first with its code bound to
    // the last card, then "$FWIN" -1 ... "$EXPT" -11.
    std::array<ReservedLink, RESERVED_LINK_COUNT> reserved_links = RESERVED_LINK_NAMES;
    uint32_t link_count = 0;  // links compiled so far, menu links included
};

// The card record being built, reused from card to card: its first
// record_size bytes, never more than CARD_RECORD_MAX. The lines are coded
// straight into it.
struct CardBuilder {
    std::vector<uint8_t> record;
    size_t record_size = 0;
    std::string compiled_line;
    int last_record_length = 0;  // of the last record card_compiler_compile built
    int last_lines_read = 0;     // text lines it read for that card, stored or not
};

// Makes the card names known to the link compiler, in card order (the first of
// equal names wins), and binds $LAST to the last card (count - 1). Called when
// pass 1 ends, before the global menu is compiled. The names are not copied:
// they must live until compilation ends (the card table owns them).
void card_compiler_bind_targets(LinkTargets &targets, const char *const *names, int count);

// Target of a link text: a card number, a reserved code, or -32768 when unknown.
// Card names compare without regard to the case of a-z; reserved names on their
// first five characters.
constexpr int LINK_UNKNOWN = -32768;
int card_compiler_resolve_target(const LinkTargets &targets, const char *target, size_t length);

// Compiles the links of a converted line (link codes 01h/02h/03h, ending with its
// line feed and a zero byte) into `out` (replaced) and counts them. Returns the
// compiled length (at least 1, the line feed), or minus the column at which the
// line ended when a link is not closed. Reports unknown targets and file data
// that is too long or holds byte 80h, about source line `line_number`.
int card_compiler_links(LinkTargets &targets, Diagnostics &diag, int32_t line_number, const char *line,
                        std::string &out);

// Stores a finished card record and enters its position in the card index.
// Returns a negative result code when the store refused it, otherwise 0. Its
// messages are about `card_line`, the line of the card's card command.
int card_compiler_add_record(DeckBuild &deck, Diagnostics &diag, int32_t card_line, const uint8_t *record,
                             size_t length);

// Compiles card `card` (name and pass 1 measurements: widest plain line, line
// count, widest centred line) from the line after its card line, and stores it.
// Returns 0, or -1 when pass 2 must stop (the source ended before the card, or
// the store refused the record). Raises the deck's max_card_size and biggest
// card measures itself.
int card_compiler_compile(Compilation &run, int card, const char *name, int width, int line_count, int center_width);

// Length in bytes of the last card record card_compiler_compile built.
int card_compiler_last_record_length(const CardBuilder &builder);
// Text lines card_compiler_compile read for the last card, also those it did not store
// (beyond the line count, or when the record was full).
int card_compiler_last_lines_read(const CardBuilder &builder);
