// Block record store: variable-length records kept as chains of blocks in one
// binary file, each record named by the position of its first block. It calls
// the unit file, the deck layout and the Vstr arrays; nothing above it.
//
// Results: 0 or a positive position / count on success, a negative result
// code on failure. Readers treat the file as hostile: a block the file ends
// inside is RC_IO, a block without its sync byte RC_NO_SYNC, a block shorter
// than its own 6-byte head, a chain that loops back on itself or a record
// whose chain ends before its data does RC_MISMATCH.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decklib/deck_format.h"
#include "decklib/unit_file.h"

struct Vstr;

struct RecordStore {
    UnitFile file;
    StoreHeader header;        // in-memory image of the header at offset 0
    int16_t data_start = 0;    // position of the first record: 1184 for a deck
    int16_t block_size = 256;
    int16_t payload_size = 250;
    int16_t reserve = 0;       // extra payload given to the last block of an appended chain
};

// Unit size 1, the data start and reserve given, blocks of 256 bytes.
void store_init(RecordStore &store, int16_t data_start, int16_t reserve);

// Opens the file. OPEN_CREATE and OPEN_NEW set up an empty header (free_head =
// data_end = data start, the rest 0) and write it; the other modes read the
// header.
int16_t store_open(RecordStore &store, const std::string &path, int16_t mode);

// Writes the header (not in OPEN_READONLY), then closes. When the header write
// fails its code is returned and the file stays open.
int16_t store_close(RecordStore &store);

// 32 bytes at position 0. A short read leaves the rest of the image as it was.
// store_write_header writes nothing in OPEN_READONLY mode and returns 0; it
// writes out any gathered writes, so its result covers them too.
int16_t store_read_header(RecordStore &store);
int16_t store_write_header(RecordStore &store);

// Reads the block at the position (deck_read_block on the store's file).
int32_t store_read_block(RecordStore &store, uint32_t position, uint32_t &next,
                         StoreBlock &block);

// Data length of the record at the position, or a code.
int32_t store_record_length(RecordStore &store, uint32_t position);

// Copies the record's data to the destination, which holds capacity bytes.
// length receives the stored data length, or the bytes copied when a block
// fails. A record longer than the capacity gives RC_MISMATCH before anything
// is copied (length then holds the stored length).
int16_t store_read_record(RecordStore &store, uint32_t position, void *destination,
                          uint32_t capacity, uint16_t &length);

// The same into a vector sized to the record's data.
int16_t store_read_record(RecordStore &store, uint32_t position, std::vector<uint8_t> &data);

// Appends a chain at data_end holding data bytes already_stored to total - 1,
// with the length word in front when already_stored is 0. Returns the chain's
// position or a code; free_head becomes data_end (used while the free list is
// empty).
int32_t store_append(RecordStore &store, const void *data, uint16_t total,
                     uint16_t already_stored);

// Writes data bytes already_stored onward into the existing chain at the
// position and carries on in the free list or at data_end when it runs out.
// allocate 0: the chain is a record's own, blocks it no longer needs go to the
// free list. allocate 1: the chain is the free list, what is left stays it.
int16_t store_overwrite(RecordStore &store, uint32_t position, const void *data, uint16_t total,
                        uint16_t already_stored, int16_t allocate);

// Gives the record's chain to the free list. record_count is not changed.
int16_t store_delete(RecordStore &store, uint32_t position);

// Adds a record, reusing the free list when it holds blocks: its position, or a
// code. A record longer than MAX_RECORD_DATA is refused with RC_BOUNDS.
int32_t store_add(RecordStore &store, const void *data, uint32_t length);

// store_add / store_overwrite (allocate 1, nothing stored yet) with the
// array's storage and count x elem_size bytes.
int32_t store_add_vstr(RecordStore &store, const Vstr &array);
int16_t store_overwrite_vstr(RecordStore &store, uint32_t position, const Vstr &array);
