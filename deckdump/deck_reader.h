// Deck reader: the read side of deckdump over decklib's record store. It opens
// a deck read-only, walks block chains with a guard against loops and blocks
// outside the file, validates and loads the code tree, and decodes coded lines
// into text and link records. Every problem becomes a fault with the file
// position where it was found; nothing here trusts a byte of the file.
//
// Calls decklib (store, deck layout, Huffman tree type, result codes) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "decklib/deck_format.h"
#include "decklib/huff.h"
#include "decklib/store.h"

// One fault: where in the file it was found and what is wrong.
struct Fault {
    uint32_t position = 0;
    std::string text;
};

// Special link targets and their names as written in a card source.
constexpr int16_t TARGET_FWIN = -1;
constexpr int16_t TARGET_FILE = -9;
constexpr int16_t TARGET_EXEC = -10;
constexpr int16_t TARGET_EXPT = -11;
constexpr int16_t TARGET_LOWEST = -11;
constexpr size_t LINK_FILE_DATA_MAX = 79;

constexpr uint8_t CODE_LINK_START = 0x01;
constexpr uint8_t CODE_LINK_TEXT = 0x80;  // compiled form of the display text mark
constexpr uint8_t CODE_LINK_END = 0x03;
constexpr uint8_t CODE_LINE_END = 0x0A;

constexpr size_t CARD_RECORD_MAX = 4096;
constexpr size_t CARD_HEADER_SIZE = 6;
constexpr uint16_t CARD_LINES_MAX = 256;
constexpr size_t KEYWORD_PAGE_LIMIT = 1024;
constexpr size_t KEYWORD_ENTRY_BYTES = 8;

// "$FWIN" ... "$EXPT" for -1 ... -11, else null.
const char *reader_target_name(int16_t target);
// Whether the target carries file data ($FILE, $EXEC, $EXPT).
// printf into a string of whatever length the text needs (fault texts quote
// card names and keywords, which may be long).
std::string reader_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

bool reader_target_has_file(int16_t target);

// A deck opened for reading, with its fixed areas as found in the file.
struct DeckFile {
    RecordStore store;
    uint64_t file_size = 0;
    uint8_t fixed[DECK_DATA_START] = {};  // the bytes before the record area
    size_t fixed_read = 0;                // how many of them the file has
    StoreHeader store_header;
    DeckHeader deck_header;
    bool tree_ok = false;
    HuffTree tree{};
    // Which record each block read so far belongs to (for blocks in two records).
    std::map<uint32_t, std::string> block_owner;
};

// Opens the deck read-only and reads the fixed areas: RC_OK, or RC_OPEN when
// the path is not a regular file that can be opened, RC_IO when the system
// refuses to read it. A file too short for its headers is not an error here:
// fixed_read tells how much there is, and reader_check_fixed reports it.
int16_t reader_open(DeckFile &deck, const std::string &path);
void reader_close(DeckFile &deck);

// Faults of the fixed areas: store header words, deck header fields that a
// reader needs to find its way, and the code tree (tree_ok is set when the
// tree can decode).
void reader_check_fixed(DeckFile &deck, std::vector<Fault> &faults);

// A record as read from its chain. segments map data offsets to file
// positions, so a fault inside a record can name its byte in the file.
struct RecordSegment {
    uint32_t data_offset;
    uint32_t file_position;
    uint32_t count;
};

struct DeckRecord {
    uint32_t position = 0;
    bool complete = false;       // the whole chain and all its data were read
    uint16_t stored_length = 0;  // the data length its first block gives
    std::vector<uint8_t> data;   // what could be read of it
    uint32_t blocks = 0;
    std::vector<RecordSegment> segments;
};

// File position of a data byte of the record (the record's position when the
// byte was not read).
uint32_t reader_data_position(const DeckRecord &record, size_t offset);

// Walks the chain at the position, naming the record `what` in its faults:
// a position in the fixed areas or beyond the file, a block without its sync
// byte, shorter than its head or cut by the end of the file, a block reaching
// past data_end, a next position that loops back into the chain, a block
// already part of another record, a chain that ends before its data does.
// Returns whether the record was read whole (record.complete).
bool reader_read_record(DeckFile &deck, uint32_t position, const std::string &what,
                        DeckRecord &record, std::vector<Fault> &faults);

// A decoded line: plain text runs and links, as the compiled line holds them.
struct LineItem {
    bool link = false;
    std::string text;       // the run of text, or the link's display text
    int16_t target = 0;     // links only
    std::string file_data;  // links to $FILE, $EXEC, $EXPT only
    uint32_t position = 0;  // file position of the byte where the item starts
};

struct DeckLine {
    std::vector<LineItem> items;
    bool complete = false;  // reached its line feed
};

// Number of links in a line, and its visible length (text and display texts).
size_t reader_line_links(const DeckLine &line);
size_t reader_line_visible(const DeckLine &line);

// Decodes one coded line of the record starting at data byte `offset` with the
// deck's tree, parsing link records as they come (the two target bytes may be
// any value, 0x0A included). `offset` moves past the line's last byte. Faults
// are named with `what`: a line that runs out of data before its line feed, a
// link without its 0x80 byte or its 0x03 byte, file data over 79 bytes, a link
// inside a link's display text, a target that is neither a card below
// card_count nor a special target. Returns whether the line reached its line
// feed.
bool reader_decode_line(const DeckFile &deck, const DeckRecord &record, size_t &offset,
                        uint16_t card_count, const std::string &what, DeckLine &line,
                        std::vector<Fault> &faults);
