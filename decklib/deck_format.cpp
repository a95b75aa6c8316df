// Field writers and readers of the deck's two fixed headers.
#include "decklib/deck_format.h"

#include <cstring>

#include "decklib/le.h"
#include "decklib/result_code.h"

// Turns the two fixed headers into their file bytes and back, and moves the deck header and single
// chain blocks through the unit file. The put and get functions work on memory alone and must use
// the same offsets in both directions; deck_write_header and deck_read_header wrap the deck
// header's pair around a transfer. Failures come back as negative codes, so callers test the sign.
void deck_put_store_header(const StoreHeader &h, uint8_t out[STORE_HEADER_SIZE]) {
    std::memset(out, 0, STORE_HEADER_SIZE);
    put_u32(out + SH_OFF_FREE_HEAD, h.free_head);
    put_u32(out + SH_OFF_DATA_END, h.data_end);
    put_u32(out + SH_OFF_INDEX_ROOT, h.index_root);
    put_u32(out + SH_OFF_RECORD_COUNT, h.record_count);
    put_u32(out + SH_OFF_KEYWORD_ROOT, h.keyword_root);
    put_u16(out + SH_OFF_FORMAT_VERSION, h.format_version);
    put_u16(out + SH_OFF_FORMAT_MARK, h.format_mark);
}

void deck_get_store_header(const uint8_t in[STORE_HEADER_SIZE], StoreHeader &h) {
    h.free_head = get_u32(in + SH_OFF_FREE_HEAD);
    h.data_end = get_u32(in + SH_OFF_DATA_END);
    h.index_root = get_u32(in + SH_OFF_INDEX_ROOT);
    h.record_count = get_u32(in + SH_OFF_RECORD_COUNT);
    h.keyword_root = get_u32(in + SH_OFF_KEYWORD_ROOT);
    h.format_version = get_u16(in + SH_OFF_FORMAT_VERSION);
    h.format_mark = get_u16(in + SH_OFF_FORMAT_MARK);
}

void deck_put_header(const DeckHeader &h, uint8_t out[DECK_HEADER_SIZE]) {
    std::memset(out, 0, DECK_HEADER_SIZE);
    put_u16(out + DH_OFF_CARD_COUNT, h.card_count);
    // The cast keeps the bit pattern: -1 is stored as FF FF and get_s16 brings it back as -1.
    put_u16(out + DH_OFF_MENU_DEFAULT_LINK, static_cast<uint16_t>(h.menu_default_link));
    put_u16(out + DH_OFF_MIN_WIDTH, static_cast<uint16_t>(h.min_width));
    put_u16(out + DH_OFF_MIN_HEIGHT, static_cast<uint16_t>(h.min_height));
    put_u16(out + DH_OFF_WIN_WIDTH, static_cast<uint16_t>(h.win_width));
    put_u16(out + DH_OFF_WIN_HEIGHT, static_cast<uint16_t>(h.win_height));
    put_u16(out + DH_OFF_WIN_X, static_cast<uint16_t>(h.win_x));
    put_u16(out + DH_OFF_WIN_Y, static_cast<uint16_t>(h.win_y));
    put_u16(out + DH_OFF_MAX_CARD_SIZE, h.max_card_size);
    put_u32(out + DH_OFF_MENU_POS, h.menu_pos);
    // Stops after 78 characters, so the last title byte keeps the zero of the memset as its NUL.
    for (size_t i = 0; i + 1 < DECK_TITLE_SIZE && h.deck_title[i] != '\0'; ++i)
        out[DH_OFF_DECK_TITLE + i] = static_cast<uint8_t>(h.deck_title[i]);
}

void deck_get_header(const uint8_t in[DECK_HEADER_SIZE], DeckHeader &h) {
    h.card_count = get_u16(in + DH_OFF_CARD_COUNT);
    h.menu_default_link = get_s16(in + DH_OFF_MENU_DEFAULT_LINK);
    h.min_width = get_s16(in + DH_OFF_MIN_WIDTH);
    h.min_height = get_s16(in + DH_OFF_MIN_HEIGHT);
    h.win_width = get_s16(in + DH_OFF_WIN_WIDTH);
    h.win_height = get_s16(in + DH_OFF_WIN_HEIGHT);
    h.win_x = get_s16(in + DH_OFF_WIN_X);
    h.win_y = get_s16(in + DH_OFF_WIN_Y);
    h.max_card_size = get_u16(in + DH_OFF_MAX_CARD_SIZE);
    h.menu_pos = get_u32(in + DH_OFF_MENU_POS);
    std::memcpy(h.deck_title, in + DH_OFF_DECK_TITLE, DECK_TITLE_SIZE);
    // Whatever the file holds in title byte 78, the copy in memory ends in a NUL.
    h.deck_title[DECK_TITLE_SIZE - 1] = '\0';
}

void deck_set_title(DeckHeader &h, const char *title) {
    std::memset(h.deck_title, 0, DECK_TITLE_SIZE);
    for (size_t i = 0; i + 1 < DECK_TITLE_SIZE && title[i] != '\0'; ++i) h.deck_title[i] = title[i];
}

int16_t deck_write_header(UnitFile &file, const DeckHeader &header) {
    uint8_t bytes[DECK_HEADER_SIZE];
    deck_put_header(header, bytes);
    int32_t rc = uf_transfer(file, UF_WRITE, bytes, DECK_HEADER_SIZE, DECK_HEADER_POS);
    if (rc < 0) return static_cast<int16_t>(rc);
    // A second transfer, because the bytes from 134 to 155 lie between and are left alone. When it
    // fails, the header is already written.
    uint8_t reserved[DECK_RESERVED_SIZE] = {};
    rc = uf_transfer(file, UF_WRITE, reserved, DECK_RESERVED_SIZE, DECK_RESERVED_POS);
    return rc < 0 ? static_cast<int16_t>(rc) : RC_OK;
}

int16_t deck_read_header(UnitFile &file, DeckHeader &header) {
    uint8_t bytes[DECK_HEADER_SIZE];
    int32_t rc = uf_transfer(file, UF_READ, bytes, DECK_HEADER_SIZE, DECK_HEADER_POS);
    if (rc < 0) return static_cast<int16_t>(rc);
    // A short read is no negative code, so it needs its own test before the bytes are parsed.
    if (static_cast<size_t>(rc) < DECK_HEADER_SIZE) return RC_IO;
    deck_get_header(bytes, header);
    return RC_OK;
}

int16_t deck_check_format(const StoreHeader &header) {
    // The mark is tested first, so a foreign file is called no deck rather than a deck of another
    // version.
    if (header.format_mark != FORMAT_MARK) return RC_NOT_DECK;
    if (header.format_version != FORMAT_VERSION) return RC_WRONG_FORMAT;
    return RC_OK;
}

int32_t deck_read_block(UnitFile &file, uint32_t position, uint32_t &next, StoreBlock &block) {
    if (position > static_cast<uint32_t>(INT32_MAX)) return RC_SEEK;
    // The length is known only after the read, so a full 256 bytes are asked for; fewer will do
    // when they cover L + 1.
    int32_t n = uf_transfer(file, UF_READ, block.data(), BLOCK_SIZE, static_cast<int32_t>(position));
    if (n < 0) return n;
    if (n < 2) return RC_IO;  // the file ends before the sync byte
    if (block[1] != SYNC_BYTE) return RC_NO_SYNC;
    uint8_t l = block[0];
    if (n < l + 1) return RC_IO;
    // The next position fills bytes 2 to 5, so a length below 6 would take it from outside the
    // block.
    if (l + 1u < BLOCK_HEADER_SIZE) return RC_MISMATCH;  // shorter than its own head
    next = get_u32(block.data() + 2);
    // L = 255 gives 250 payload bytes; L = 5 gives 0, a block that is all head.
    return l + 1 - static_cast<int32_t>(BLOCK_HEADER_SIZE);
}
