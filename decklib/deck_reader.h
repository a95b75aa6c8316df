// Deck reader: the read side of a deck, for every program that reads one
// (deckdump's checker, the viewer, the exporter). It opens a deck read-only,
// reads the fixed areas and checks the code tree, walks block chains with
// guards against loops and blocks outside the file, decodes coded lines into
// text runs and links, and reads the deck's records: the card index (only the
// pages a lookup needs), card records, the global menu and the keyword pages.
// Nothing here trusts a byte of the file and nothing prints: every problem
// becomes a DeckFault with the file position where it was found, and the
// caller decides what to show.
//
// A viewer's way through a deck:
//
//   DeckFile deck;                       // large: keep it on the heap
//   DeckFaults faults;
//   if (reader_open(deck, path) != RC_OK) ...           // RC_OPEN or RC_IO
//   reader_check_fixed(deck, faults);    // headers and tree; sets tree_ok
//   if (!reader_fixed_whole(deck) || !deck.tree_ok) ... // nothing to show
//   DeckMenu menu;
//   reader_read_menu(deck, deck.deck_header.card_count, menu, faults);
//   DeckCard card;
//   reader_load_card(deck, 0, card, faults);  // index pages and card 0 only
//   ...
//   reader_close(deck);
//
// Loading a card reads the card index's top page, the one leaf page that
// holds the card, and the card's own chain; nothing else of the file. The
// faults of a read are appended to the caller's list; a read that finds
// faults still fills in what it could read.
//
// Calls: the unit file, the deck and record layouts (blocks and the code
// tree among them) and the result codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "decklib/unit_file.h"

// ---- faults ------------------------------------------------------------

// One fault: where in the file it was found and what is wrong.
struct DeckFault {
    uint32_t position = 0;
    std::string text;
};
using DeckFaults = std::vector<DeckFault>;

// printf into a string of whatever length the text needs (fault texts quote
// card names and keywords, which may be long): text_format.
std::string reader_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- the file and its fixed areas --------------------------------------

// The table every coded line is decoded with, built from the checked code
// tree. For each value of the next DECK_TEXT_BITS bits it holds the bytes of
// the codes that end within them (up to DECK_TEXT_RUN; only the last may be
// one of the bytes that steer a line: LINK_START, LINK_END,
// LINK_TEXT_COMPILED, LINE_END), or, when no code ends within them, the tree
// entry the bits lead to.
constexpr int DECK_TEXT_BITS = 11;
constexpr int DECK_TEXT_RUN = 3;
struct DeckTextStep {
    uint8_t count = 0;       // codes ending within the bits; 0: a longer code
    uint8_t bits = 0;        // bits of those codes (DECK_TEXT_BITS when count is 0)
    uint8_t first_bits = 0;  // bits of the first code
    uint8_t bytes[DECK_TEXT_RUN] = {};
    uint16_t entry = 0;      // count 0: the tree entry reached
};

// A deck opened for reading, with its fixed areas as found in the file.
struct DeckFile {
    UnitFile file;
    uint64_t file_size = 0;
    uint8_t fixed[DECK_DATA_START] = {};  // the bytes before the record area
    size_t fixed_read = 0;                // how many of them the file has
    StoreHeader store_header;
    DeckHeader deck_header;
    bool tree_ok = false;  // the code tree was checked and can decode
    HuffTree tree{};
    DeckTextStep steps[1u << DECK_TEXT_BITS];  // built with the checked tree
    // For a reader that reads every record once (deckdump's checker): every
    // block read is entered in block_owner under the name of its record, and
    // a block met again in another record is a fault. Off for a reader that
    // comes back to the same records (a viewer).
    bool claim_blocks = false;
    std::map<uint32_t, std::string> block_owner;
};

// Opens the deck read-only and reads the fixed areas: RC_OK, or RC_OPEN when
// the path is not a regular file that can be opened, RC_IO when the system
// refuses to read it. A file too short for its headers is not an error here:
// fixed_read tells how much there is, and reader_check_fixed reports it.
int16_t reader_open(DeckFile &deck, const std::string &path);
// Closes the file; harmless on a deck that did not open.
void reader_close(DeckFile &deck);

// Whether the file holds the whole of the fixed areas up to the code tree's
// end; without them no record can be found.
bool reader_fixed_whole(const DeckFile &deck);

// Faults of the fixed areas: a file that ends inside them, store header words,
// deck header fields that a reader needs to find its way, and the code tree.
// tree_ok is set when the tree can decode.
void reader_check_fixed(DeckFile &deck, DeckFaults &faults);

// Checks and loads a code tree from its CODE_TREE_SIZE bytes (`bytes` is the
// tree's first byte; faults name file positions from CODE_TREE_POS): a count
// word other than 1020, a child word that is neither an entry (0-254) nor a
// leaf (256-511), an entry that is not below its parent, an entry with two
// parents or not reached from the root, a leaf twice or missing. The first 8
// faults are listed, then their number. Returns whether the tree can decode.
bool reader_check_tree(const uint8_t *bytes, HuffTree &tree, DeckFaults &faults);

// ---- record chains -----------------------------------------------------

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
// already part of another record (with claim_blocks), a chain that ends
// before its data does. Returns whether the record was read whole
// (record.complete).
bool reader_read_record(DeckFile &deck, uint32_t position, const std::string &what,
                        DeckRecord &record, DeckFaults &faults);

// ---- coded lines -------------------------------------------------------

// A decoded line: plain text runs and links, as the compiled line holds them.
struct LineItem {
    bool link = false;
    std::string text;       // the run of text, or the link's display text
    int16_t target = 0;     // links only: a card number or a TARGET_* code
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
// deck's tree (tree_ok must be set), parsing link records as they come (the
// two target bytes may be any value, 0x0A included). `offset` moves past the
// line's last byte. Faults are named with `what`: a line that runs out of data
// before its line feed, a link without its 0x80 byte or its 0x03 byte, file
// data over 79 bytes, a link inside a link's display text, a target that is
// neither a card below card_count nor a special target. Returns whether the
// line reached its line feed.
bool reader_decode_line(const DeckFile &deck, const DeckRecord &record, size_t &offset,
                        uint16_t card_count, const std::string &what, DeckLine &line,
                        DeckFaults &faults);

// ---- card index --------------------------------------------------------

// Reads an index page record (named `what`) into its entries (replaced):
// false when it cannot be used. A length that is not a multiple of 4 keeps
// the whole entries and is a fault; more than 64 entries is a fault and false.
bool reader_read_index_page(DeckFile &deck, uint32_t position, const std::string &what,
                            std::vector<uint32_t> &entries, DeckFaults &faults);

// Position of card `card`'s record, found through the top page at index_root
// and the leaf page that holds the card (no other page is read); 0 with a
// fault when the card is not below card_count or the index does not lead to
// it.
uint32_t reader_card_position(DeckFile &deck, uint16_t card, DeckFaults &faults);

// ---- cards -------------------------------------------------------------

struct DeckCard {
    uint16_t number = 0;
    uint32_t position = 0;
    bool read = false;  // the record was read whole and its header and name parsed
    uint32_t record_length = 0;
    uint8_t default_link = 0;
    uint8_t reserved = 0;
    uint16_t width = 0;
    uint16_t line_count = 0;
    std::string name;
    std::vector<DeckLine> lines;  // as many as were decoded
};

// Reads the record at card.position for card.number and parses its header
// and name into the card: a record shorter than its header, over 4096 bytes,
// a reserved byte not 0, over 256 lines, a name without its NUL or an empty
// name are faults. Returns card.read; `record` receives the record for
// reader_read_card_lines.
bool reader_read_card_head(DeckFile &deck, DeckCard &card, DeckRecord &record,
                           DeckFaults &faults);

// A limit on the text runs and links decoded over many cards, for a reader
// that keeps a whole deck in memory: once `used` passes `limit` after a line,
// the card's lines stop there with a fault and no later card is decoded.
struct DecodeBudget {
    size_t limit = SIZE_MAX;
    size_t used = 0;
    bool spent = false;
};

// Decodes the card's line_count lines from its record (after
// reader_read_card_head) into card.lines (replaced), checking link targets
// against card_count: a record that ends before its last line and bytes
// after it are faults. Nothing is decoded when the card was not read, the
// tree cannot decode or the budget is spent. Returns whether every line was
// decoded to its line feed.
bool reader_read_card_lines(const DeckFile &deck, const DeckRecord &record, uint16_t card_count,
                            DeckCard &card, DeckFaults &faults, DecodeBudget &budget);

// Card `number` as a viewer loads it: its position through the card index,
// its header, name and lines, targets checked against the deck header's
// card_count. The card is replaced. Returns whether it was read whole (every
// line to its line feed); what could be read is in the card either way.
bool reader_load_card(DeckFile &deck, uint16_t number, DeckCard &card, DeckFaults &faults);

// ---- card names and text for a reader that visits many cards ------------

// The name of the card record at `position`: the blocks of its chain are read
// only as far as the name's NUL (one block for a name of up to 243 bytes).
// False when the chain ends, loops or cannot be read before the NUL, or the
// record is shorter than its header. Names no faults: a caller that wants
// them loads the card. The rest of the record is not checked, so the card
// itself may still fail to load.
bool reader_card_name(DeckFile &deck, uint32_t position, std::string &name);

// What a reader that decodes every card (a search through a deck) keeps
// between cards: a window of the file read ahead, so that records that lie
// one after another are read with one system call for many of them.
constexpr size_t DECK_TEXT_WINDOW = 64 * 1024;
struct DeckTextReader {
    uint32_t window_at = 0;       // file position of window[0]
    std::vector<uint8_t> window;  // the bytes read there
    bool window_ends_file = false;
};

// The visible text of the card record at `position`: each line's text runs
// and link display texts, as reader_load_card decodes them, each line
// followed by '\n'. True exactly when reader_load_card (of a reader that does
// not claim blocks) reads that record whole (a chain read whole, a header and
// a name with its NUL, every line to its line feed); false with `text` empty
// otherwise, and when the tree cannot decode. Names no faults.
bool reader_card_text(DeckFile &deck, uint32_t position, DeckTextReader &reader, std::string &text);

// ---- global menu -------------------------------------------------------

struct DeckMenu {
    bool read = false;  // the record was read and holds its link count
    uint32_t position = 0;
    uint32_t record_length = 0;
    uint8_t link_count = 0;
    std::vector<uint8_t> hot_keys;
    std::vector<uint32_t> hot_key_positions;  // file position of each hot key
    bool has_line = false;  // its line was decoded (whole or not)
    DeckLine line;
};

// Reads the menu record at menu_pos into the menu (replaced), its line's
// targets checked against card_count: a record without data, a link count
// without hot keys or line, bytes after the line are faults. Nothing is read
// when menu_pos is 0 (reader_check_fixed reports that); the line is not
// decoded when the tree cannot decode. Returns whether the menu was read
// whole: the one byte of a menu without text, or hot keys and a line that
// reached its line feed.
bool reader_read_menu(DeckFile &deck, uint16_t card_count, DeckMenu &menu, DeckFaults &faults);

// ---- keyword pages -----------------------------------------------------

struct DeckKeyword {
    std::string text;
    uint16_t card = 0;
    uint32_t child = 0;     // the page below a root entry; 0 for none
    uint32_t position = 0;  // file position of the entry
    size_t page = 0;        // index of its page among those reader_walk_keywords gives
};

struct DeckKeywordPage {
    uint32_t position = 0;
    bool root = false;
    bool read = false;  // its record was read
    uint32_t record_length = 0;
    size_t entries = 0;  // entries read from it
};

// Reads the keyword page (named `what`) at the position into `page` and its
// entries into `entries` (both replaced), checking each entry's card against
// card_count and, below the root, that it names no page: a page over 1024
// bytes, without its entry count, with entries that run past it, a text
// offset past the page or a text without its NUL are faults. Returns whether
// the entries could be read.
bool reader_read_keyword_page(DeckFile &deck, uint32_t position, bool root,
                              const std::string &what, uint16_t card_count, DeckKeywordPage &page,
                              std::vector<DeckKeyword> &entries, DeckFaults &faults);

// The root page at keyword_root ("keyword root page"); false when the deck
// has no keywords (keyword_root 0) or the page cannot be used.
bool reader_keyword_root(DeckFile &deck, uint16_t card_count, DeckKeywordPage &page,
                         std::vector<DeckKeyword> &entries, DeckFaults &faults);

// The page below a root entry ("keyword page of \"<its text>\""); false when
// the entry names none or the page cannot be used.
bool reader_keyword_child(DeckFile &deck, const DeckKeyword &separator, uint16_t card_count,
                          DeckKeywordPage &page, std::vector<DeckKeyword> &entries,
                          DeckFaults &faults);

// The whole table in order: each root entry followed by the entries of the
// page below it. `pages` receives every page whose record was read, the root
// first; each keyword's `page` indexes it. Both lists are replaced.
void reader_walk_keywords(DeckFile &deck, uint16_t card_count, std::vector<DeckKeywordPage> &pages,
                          std::vector<DeckKeyword> &keywords, DeckFaults &faults);

// The entries of the page below root entry `group`, as the caller reads them
// (reader_keyword_child) or keeps them; the reference must last until the
// next call.
using DeckKeywordPageOf = std::function<const std::vector<DeckKeyword> &(size_t group)>;

// Looks a keyword up the way the table is laid out: the first keyword in the
// table's order equal to `text` (deck_keyword_compare), or with `prefix` the
// first that begins with it (deck_keyword_begins). Every keyword that matches
// sorts at or after the text, and those that match come first there, so only
// the first keyword not before the text is looked at: on the page below the
// last root entry that sorts before the text, or else the root entry after
// that page. So the root entries (`root`, as reader_keyword_root gives them)
// and at most one page below them are read. On a match its place: `group` the
// root entry, `item` 0 for the root entry itself or i for the (i-1)th entry
// of the page below it (the table's order).
bool reader_find_keyword(const std::vector<DeckKeyword> &root, const DeckKeywordPageOf &page_below,
                         const std::string &text, bool prefix, size_t &group, size_t &item);
