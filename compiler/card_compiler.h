// Card compiler of mkdeck's second pass: reads one card's lines, compiles their
// links into link records, centres and shifts them, Huffman-codes each line into
// the card record (at most 4096 bytes) and stores the record with its card index
// entry. The link compiler here also compiles the global menu line.
// Calls: the source reader, the command parsers, the Huffman coder, the record
// store, the card index and the diagnostics reporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Largest card record, header and name included.
constexpr int CARD_RECORD_MAX = 4096;
// Card record header: default link, reserved zero, card width, line count.
constexpr int CARD_HEADER_SIZE = 6;
// Fixed bytes of every compiled link: 01h, the 16-bit target, 80h and 03h.
constexpr int LINK_FIXED_BYTES = 5;
// Longest file data kept for a $FILE, $EXEC or $EXPT link.
constexpr int LINK_FILE_DATA_MAX = 79;
// The compiled form of the separator before a link's displayed text.
constexpr uint8_t LINK_TEXT_COMPILED = 0x80;

// Reserved link names: a 12-byte zero-padded name and the target code.
struct ReservedLink {
    char name[12];
    int16_t code;
};
constexpr int RESERVED_LINK_COUNT = 12;
// "$LAST" first (code bound to the last card), then "$FWIN" -1 ... "$EXPT" -11.
extern ReservedLink reserved_links[RESERVED_LINK_COUNT];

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
