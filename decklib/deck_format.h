// Deck file format: the one place where the bytes of a ".dck" file are laid
// down. Plain layout constants and the field writers and readers of the two
// fixed headers; it calls only the little-endian helpers and the unit file.
//
// File map (all integers little-endian, positions are u32 byte offsets, 0 = none):
//
//   offset  bytes  content
//   0       32     StoreHeader                      (record store)
//   32      102    DeckHeader                       (compiler driver, at the end)
//   134     22     unwritten
//   156     4      reserved, zero
//   160     1022   code tree: u16 count 1020, 255 entries of (u16 left, u16 right)
//   1182    2      unwritten
//   1184    ...    record area: chains of blocks (the records: deck_records.h)
//
// StoreHeader:
//   0  u32 free_head     first free block; == data_end when the free list is empty
//   4  u32 data_end      where the next appended block goes
//   8  u32 index_root    card index top page record
//   12 u32 record_count  records added (a delete does not lower it)
//   16 u32 keyword_root  keyword table root page record; 0 when none
//   20 8   zero
//   28 u16 format_version  200 in a finished deck
//   30 u16 format_mark     0x8000 in a finished deck
//
// DeckHeader:
//   0  u16 card_count        16 u16 max_card_size
//   2  s16 menu_default_link 18 u32 menu_pos
//   4  s16 min_width         22 char[79] deck_title (NUL padded, byte 78 always 0)
//   6  s16 min_height        101 u8 zero
//   8  s16 win_width
//   10 s16 win_height
//   12 s16 win_x (-1 = none)
//   14 s16 win_y (-1 = none)
//
// Block of a record chain:
//   0  u8  L: block length - 1        (a full block: L = 255, 250 payload bytes)
//   1  u8  SYNC_BYTE 0xFD
//   2  u32 next block of the chain; 0 in the last block
//   6  L-5 payload; the first payload of a record starts with its u16 data length
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decklib/unit_file.h"

constexpr uint32_t STORE_HEADER_POS = 0;
constexpr size_t STORE_HEADER_SIZE = 32;
constexpr uint32_t DECK_HEADER_POS = 32;
constexpr size_t DECK_HEADER_SIZE = 102;
constexpr uint32_t DECK_RESERVED_POS = 156;
constexpr size_t DECK_RESERVED_SIZE = 4;
constexpr uint32_t CODE_TREE_POS = 160;
constexpr size_t CODE_TREE_SIZE = 1022;
constexpr uint16_t CODE_TREE_COUNT = 1020;  // 4 bytes for each of the 255 entries
constexpr uint32_t DECK_DATA_START = 1184;

constexpr size_t BLOCK_SIZE = 256;
constexpr size_t BLOCK_HEADER_SIZE = 6;
constexpr size_t BLOCK_PAYLOAD = BLOCK_SIZE - BLOCK_HEADER_SIZE;  // 250
constexpr uint8_t SYNC_BYTE = 0xFD;
constexpr uint32_t MAX_RECORD_DATA = 65533;  // data plus its length word fit 16 bits

constexpr uint16_t FORMAT_VERSION = 200;
constexpr uint16_t FORMAT_MARK = 0x8000;

constexpr size_t DECK_TITLE_SIZE = 79;  // 78 characters and a NUL

// Field offsets in the StoreHeader (at file offset 0, so also file positions).
constexpr size_t SH_OFF_FREE_HEAD = 0;
constexpr size_t SH_OFF_DATA_END = 4;
constexpr size_t SH_OFF_INDEX_ROOT = 8;
constexpr size_t SH_OFF_RECORD_COUNT = 12;
constexpr size_t SH_OFF_KEYWORD_ROOT = 16;
constexpr size_t SH_OFF_FORMAT_VERSION = 28;
constexpr size_t SH_OFF_FORMAT_MARK = 30;
static_assert(SH_OFF_FORMAT_MARK + 2 == STORE_HEADER_SIZE);

// Field offsets in the DeckHeader (file position: DECK_HEADER_POS + offset).
constexpr size_t DH_OFF_CARD_COUNT = 0;
constexpr size_t DH_OFF_MENU_DEFAULT_LINK = 2;
constexpr size_t DH_OFF_MIN_WIDTH = 4;
constexpr size_t DH_OFF_MIN_HEIGHT = 6;
constexpr size_t DH_OFF_WIN_WIDTH = 8;
constexpr size_t DH_OFF_WIN_HEIGHT = 10;
constexpr size_t DH_OFF_WIN_X = 12;
constexpr size_t DH_OFF_WIN_Y = 14;
constexpr size_t DH_OFF_MAX_CARD_SIZE = 16;
constexpr size_t DH_OFF_MENU_POS = 18;
constexpr size_t DH_OFF_DECK_TITLE = 22;

// File position of a DeckHeader field.
constexpr uint32_t deck_header_at(size_t offset) {
    return DECK_HEADER_POS + static_cast<uint32_t>(offset);
}

static_assert(DECK_HEADER_POS == STORE_HEADER_POS + STORE_HEADER_SIZE);
static_assert(DECK_HEADER_POS + DECK_HEADER_SIZE <= DECK_RESERVED_POS);
static_assert(CODE_TREE_POS == DECK_RESERVED_POS + DECK_RESERVED_SIZE);
static_assert(CODE_TREE_SIZE == 2 + CODE_TREE_COUNT);
static_assert(CODE_TREE_POS + CODE_TREE_SIZE + 2 == DECK_DATA_START);
static_assert(BLOCK_PAYLOAD == 250);
static_assert(DH_OFF_DECK_TITLE + DECK_TITLE_SIZE + 1 == DECK_HEADER_SIZE);

struct StoreHeader {
    uint32_t free_head = 0;
    uint32_t data_end = 0;
    uint32_t index_root = 0;
    uint32_t record_count = 0;
    uint32_t keyword_root = 0;
    uint16_t format_version = 0;
    uint16_t format_mark = 0;
};

struct DeckHeader {
    uint16_t card_count = 0;
    int16_t menu_default_link = 0;
    int16_t min_width = 0;
    int16_t min_height = 0;
    int16_t win_width = 0;
    int16_t win_height = 0;
    int16_t win_x = 0;
    int16_t win_y = 0;
    uint16_t max_card_size = 0;
    uint32_t menu_pos = 0;
    char deck_title[DECK_TITLE_SIZE] = {};
};

// Field writers and readers on the file's bytes. The writers set every byte
// of the area, the never-set ones to zero; the deck title is written up to its
// first NUL (at most 78 characters) and NUL padded.
void deck_put_store_header(const StoreHeader &header, uint8_t out[STORE_HEADER_SIZE]);
void deck_get_store_header(const uint8_t in[STORE_HEADER_SIZE], StoreHeader &header);
void deck_put_header(const DeckHeader &header, uint8_t out[DECK_HEADER_SIZE]);
void deck_get_header(const uint8_t in[DECK_HEADER_SIZE], DeckHeader &header);

// Sets the deck title from a text, cut to 78 characters.
void deck_set_title(DeckHeader &header, const char *title);

// Writes the deck header at 32 and the zero reserved word at 156 through the
// unit transfer: 0 or the transfer's code.
int16_t deck_write_header(UnitFile &file, const DeckHeader &header);

// Reads the deck header from 32: 0, the transfer's code, or RC_IO when the
// file ends inside the header.
int16_t deck_read_header(UnitFile &file, DeckHeader &header);

// One block of a record chain as read from the file (the bytes past its
// length are left as they were).
using StoreBlock = std::array<uint8_t, BLOCK_SIZE>;

// Reads the block at the position: its payload length (L - 5), or a code:
// RC_SEEK for a position beyond 2^31 - 1, the transfer's code, RC_IO when the
// file ends inside the block (or before its sync byte), RC_NO_SYNC for a
// block without its sync byte, RC_MISMATCH for a block shorter than its own
// 6-byte head. next receives the block's next position.
int32_t deck_read_block(UnitFile &file, uint32_t position, uint32_t &next, StoreBlock &block);

// A deck's code tree as read back: entry 0 is the root; a child word below 255
// names another entry, 256 + b the leaf of byte value b.
constexpr int HUFF_SYMBOLS = 256;
constexpr size_t CODE_TREE_ENTRIES = 255;
struct HuffTree {
    uint16_t child[CODE_TREE_ENTRIES][2];
};
static_assert(CODE_TREE_COUNT == CODE_TREE_ENTRIES * 4);

// Whether a store header belongs to a finished deck this reader can use:
// 0; RC_NOT_DECK when format_mark is not 0x8000; RC_WRONG_FORMAT when the
// mark is right but format_version is not 200.
int16_t deck_check_format(const StoreHeader &header);
