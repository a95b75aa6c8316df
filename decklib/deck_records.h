// Deck records: the layouts of the records in a deck's record area (global
// menu, card record, compiled line with its link records, card index page,
// keyword page), the link codes, the special link targets with the names a
// card source gives them, and the field writers and readers of each record
// header. deck_format.h lays down the file around them (fixed areas, block
// chains); this header is the one place where the record bytes are defined.
// Calls only the little-endian helpers; takes the record size limit of the
// block chains from deck_format.h.
//
// Global menu record (the first record of a deck, at menu_pos):
//
//   offset  bytes  content
//   0       1      N: links in the menu line (at most 255)
//   1       N      one hot key per link, in link order (deck_hot_key)
//   1 + N   rest   the compiled menu line, coded as one line
//
//   A menu without text is the single byte 0.
//
// Card record (one per card, at most 4096 bytes, header and name included):
//
//   offset  bytes  content
//   0       1      default_link: 0-based number among the card's own links
//   1       1      reserved, zero
//   2       2      u16 width: the card's widest line in visible characters
//   4       2      u16 line_count: lines stored (at most 256)
//   6       ...    the card name, NUL-terminated
//   then    ...    the stored lines, each a coded line, no length in front
//
// Compiled line (the bytes a coded line decodes to): characters, ending with
// LINE_END (0Ah), except for link records:
//
//   bytes   content
//   1       LINK_START (01h)
//   2       s16 target: a card number, or a special target (TARGET_*)
//   0..79   file data, only for the targets with file data ($FILE, $EXEC, $EXPT)
//   1       LINK_TEXT_COMPILED (80h): the display text follows
//   ...     the display text
//   1       LINK_END (03h)
//
//   The two target bytes may take any value, 0Ah included: a reader skips
//   exactly two bytes after 01h. In a converted source line (before links
//   are compiled) a link is LINK_START, the target text, LINK_TEXT (02h), the
//   display text and LINK_END.
//
// Card index page (leaf pages of card record positions, one top page of leaf
// page positions; see card_index.h):
//
//   offset  bytes  content
//   4 * i   4      u32 entry i; entry count = data length / 4, at most 64
//
// Keyword page (at most 1024 bytes):
//
//   offset  bytes  content
//   0       2      u16 N: entries
//   2       8 * N  entries, each:
//                    0  u16 text_offset  from the start of the text area
//                    2  u16 card         card number
//                    4  u32 child        page below this entry; 0 for none
//   2 + 8N  ...    the text area: the N texts, NUL-terminated, in entry order
//
//   Entries are in ascending order of deck_keyword_compare. In a table of
//   two levels the root page's entries are separators, each naming the page
//   of the keywords between it and the next separator; the entries of a child
//   page have child 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "decklib/deck_format.h"

// ---- link codes --------------------------------------------------------

constexpr uint8_t LINK_START = 0x01;          // a link starts; its target follows
constexpr uint8_t LINK_TEXT = 0x02;           // converted line: the display text follows
constexpr uint8_t LINK_END = 0x03;            // the display text ends
constexpr uint8_t LINK_TEXT_COMPILED = 0x80;  // compiled line: the display text follows
constexpr uint8_t LINE_END = 0x0A;            // the last byte of every compiled line

constexpr size_t LINK_OFF_TARGET = 1;
constexpr size_t LINK_TARGET_SIZE = 2;
constexpr size_t LINK_FIXED_BYTES = 5;     // 01h, the target, 80h and 03h
constexpr size_t LINK_FILE_DATA_MAX = 79;  // longest file data of a link

static_assert(LINK_FIXED_BYTES == 1 + LINK_TARGET_SIZE + 1 + 1);
// File data runs up to the byte 80h, the display text mark; it may hold any
// other byte, 81h to FFh included. The mark is no link code of a converted line.
static_assert(LINK_TEXT_COMPILED != LINK_START && LINK_TEXT_COMPILED != LINK_TEXT &&
              LINK_TEXT_COMPILED != LINK_END);

// ---- special link targets ----------------------------------------------

constexpr int16_t TARGET_FWIN = -1;
constexpr int16_t TARGET_HOME = -2;
constexpr int16_t TARGET_PREV = -3;
constexpr int16_t TARGET_NEXT = -4;
constexpr int16_t TARGET_SRCH = -5;
constexpr int16_t TARGET_QUIT = -6;
constexpr int16_t TARGET_PGUP = -7;
constexpr int16_t TARGET_PGDN = -8;
constexpr int16_t TARGET_FILE = -9;
constexpr int16_t TARGET_EXEC = -10;
constexpr int16_t TARGET_EXPT = -11;
constexpr int16_t TARGET_LOWEST = TARGET_EXPT;

// The names a card source gives the targets: a 12-byte zero-padded name and
// the target code. "$LAST" stands first; it names the last card and is bound
// to its number when the compiler knows the cards, so it is never stored as a
// special target. Entry i (i >= 1) is the special target -i.
constexpr size_t RESERVED_NAME_SIZE = 12;
struct ReservedLink {
    char name[RESERVED_NAME_SIZE];
    int16_t code;
};
constexpr int RESERVED_LINK_COUNT = 12;
constexpr std::array<ReservedLink, RESERVED_LINK_COUNT> RESERVED_LINK_NAMES = {{
    {"$LAST", 0},
    {"$FWIN", TARGET_FWIN},
    {"$HOME", TARGET_HOME},
    {"$PREV", TARGET_PREV},
    {"$NEXT", TARGET_NEXT},
    {"$SRCH", TARGET_SRCH},
    {"$QUIT", TARGET_QUIT},
    {"$PGUP", TARGET_PGUP},
    {"$PGDN", TARGET_PGDN},
    {"$FILE", TARGET_FILE},
    {"$EXEC", TARGET_EXEC},
    {"$EXPT", TARGET_EXPT},
}};

constexpr bool deck_reserved_codes_in_order() {
    for (int i = 1; i < RESERVED_LINK_COUNT; ++i)
        if (RESERVED_LINK_NAMES[static_cast<size_t>(i)].code != -i) return false;
    return -TARGET_LOWEST == RESERVED_LINK_COUNT - 1;
}
static_assert(deck_reserved_codes_in_order());

// "$FWIN" ... "$EXPT" for -1 ... -11; null for any other target.
const char *deck_target_name(int16_t target);

// Whether links to the target carry file data ($FILE, $EXEC, $EXPT).
bool deck_target_has_file(int16_t target);

// ---- global menu record ------------------------------------------------

constexpr size_t MENU_OFF_LINK_COUNT = 0;
constexpr size_t MENU_OFF_HOT_KEYS = 1;
constexpr int MENU_LINKS_MAX = 255;  // the link count is one byte

// The hot key of a menu link whose display text starts with `c`: the scan
// code of Alt and the key, for a-z, A-Z and 0-9; 0 for any other byte.
uint8_t deck_hot_key(uint8_t c);

// ---- card record -------------------------------------------------------

constexpr size_t CARD_OFF_DEFAULT_LINK = 0;
constexpr size_t CARD_OFF_RESERVED = 1;
constexpr size_t CARD_OFF_WIDTH = 2;
constexpr size_t CARD_OFF_LINE_COUNT = 4;
constexpr size_t CARD_OFF_NAME = 6;
constexpr size_t CARD_HEADER_SIZE = 6;
constexpr size_t CARD_RECORD_MAX = 4096;  // header and name included
constexpr uint16_t CARD_LINES_MAX = 256;

static_assert(CARD_OFF_NAME == CARD_HEADER_SIZE);
static_assert(CARD_RECORD_MAX <= MAX_RECORD_DATA);
static_assert(CARD_OFF_LINE_COUNT + 2 == CARD_HEADER_SIZE);

struct CardHeader {
    uint8_t default_link = 0;
    uint8_t reserved = 0;
    uint16_t width = 0;
    uint16_t line_count = 0;
};

// The six header bytes of a card record.
void deck_put_card_header(const CardHeader &header, uint8_t out[CARD_HEADER_SIZE]);
void deck_get_card_header(const uint8_t in[CARD_HEADER_SIZE], CardHeader &header);

// ---- card index page ---------------------------------------------------

constexpr size_t INDEX_ENTRY_SIZE = 4;
constexpr uint16_t INDEX_PAGE_ENTRIES = 64;
constexpr size_t INDEX_PAGE_MAX = INDEX_PAGE_ENTRIES * INDEX_ENTRY_SIZE;
constexpr uint16_t INDEX_MAX_CARDS = INDEX_PAGE_ENTRIES * INDEX_PAGE_ENTRIES;

static_assert(INDEX_PAGE_MAX == 256);
static_assert(INDEX_MAX_CARDS == 4096);

// ---- keyword page ------------------------------------------------------

constexpr size_t KEYWORD_PAGE_MAX = 1024;
constexpr size_t KEYWORD_COUNT_SIZE = 2;
constexpr size_t KEYWORD_ENTRY_SIZE = 8;
constexpr size_t KW_OFF_TEXT = 0;
constexpr size_t KW_OFF_CARD = 2;
constexpr size_t KW_OFF_CHILD = 4;

static_assert(KW_OFF_CHILD + 4 == KEYWORD_ENTRY_SIZE);
static_assert(KEYWORD_PAGE_MAX <= MAX_RECORD_DATA);

struct KeywordPageEntry {
    uint16_t text_offset = 0;
    uint16_t card = 0;
    uint32_t child = 0;
};

// Where entry i of a page starts, and where the text area of a page of
// `count` entries starts.
constexpr size_t deck_keyword_entry_at(size_t i) {
    return KEYWORD_COUNT_SIZE + i * KEYWORD_ENTRY_SIZE;
}
constexpr size_t deck_keyword_texts_at(size_t count) { return deck_keyword_entry_at(count); }

// The eight bytes of a keyword page entry.
void deck_put_keyword_entry(const KeywordPageEntry &entry, uint8_t out[KEYWORD_ENTRY_SIZE]);
void deck_get_keyword_entry(const uint8_t in[KEYWORD_ENTRY_SIZE], KeywordPageEntry &entry);

// The order of a keyword page: bytes as unsigned values with a-z taken as A-Z;
// a text that is the start of the other sorts first. Negative, 0 or positive.
int deck_keyword_compare(const std::string &a, const std::string &b);

// Whether `keyword` begins with `text` in that order's terms (a-z as A-Z).
bool deck_keyword_begins(const std::string &keyword, const std::string &text);
