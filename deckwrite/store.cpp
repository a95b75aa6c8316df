// Block record store: records as chains of blocks in one file, a free list of
// deleted blocks, the 32-byte store header at offset 0.
//
// Where a chain is walked, a chain guard ends a chain that loops back on
// itself with RC_MISMATCH. The length word of a record lives in the first
// block of its chain whose payload can take it; blocks in front of it (only
// a damaged or hand-made file has them) carry nothing.
#include "deckwrite/store.h"

#include <algorithm>
#include <cstring>

#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/vstr.h"

namespace {

// Detects a revisited position on a walk without remembering the walk: the
// position compared against moves on at steps 1, 2, 4, 8 ... (Brent), so a
// loop is found within about twice its length plus the run-in.
struct ChainGuard {
    uint32_t saved;
    uint32_t power = 1;
    uint32_t steps = 0;

    explicit ChainGuard(uint32_t start) : saved(start) {}

    bool loops(uint32_t next) {
        if (next == saved) return true;
        if (++steps == power) {
            saved = next;
            power <<= 1;
            steps = 0;
        }
        return false;
    }
};

constexpr size_t BLOCK_LENGTH_WORD = 2;

uint8_t block_l(const StoreBlock &block) { return block[0]; }
void block_set_next(StoreBlock &block, uint32_t next) { put_u32(block.data() + 2, next); }
uint8_t *block_payload(StoreBlock &block) { return block.data() + BLOCK_HEADER_SIZE; }

void block_start(StoreBlock &block, size_t payload, uint32_t next) {
    block.fill(0);
    block[0] = static_cast<uint8_t>(payload + BLOCK_HEADER_SIZE - 1);
    block[1] = SYNC_BYTE;
    block_set_next(block, next);
}

void store_copy_bytes(uint8_t *to, const void *data, size_t from, size_t count) {
    if (count > 0) std::memcpy(to, static_cast<const uint8_t *>(data) + from, count);
}

int32_t store_io(RecordStore &store, int16_t direction, void *bytes, size_t size,
                 uint32_t position) {
    if (position > static_cast<uint32_t>(INT32_MAX)) return RC_SEEK;
    return uf_transfer(store.file, direction, bytes, static_cast<uint32_t>(size),
                       static_cast<int32_t>(position));
}

int32_t store_write_block(RecordStore &store, StoreBlock &block, uint32_t position) {
    int32_t rc = store_io(store, UF_WRITE, block.data(), block_l(block) + 1u, position);
    return rc < 0 ? rc : RC_OK;
}

// What is left to write of a record: data bytes done..total - 1, behind the
// length word while need_length is set (then done is 0).
struct Pending {
    const void *data;
    uint16_t total;
    uint16_t done;
    bool need_length;

    uint32_t remaining() const {
        return static_cast<uint32_t>(total - done) + (need_length ? BLOCK_LENGTH_WORD : 0);
    }
};

// Fills up to room payload bytes from the record and advances it.
void pending_fill(Pending &rec, uint8_t *payload, size_t room) {
    if (rec.need_length) {
        put_u16(payload, rec.total);
        payload += BLOCK_LENGTH_WORD;
        room -= BLOCK_LENGTH_WORD;
        rec.need_length = false;
    }
    size_t take = std::min(room, static_cast<size_t>(rec.total - rec.done));
    store_copy_bytes(payload, rec.data, rec.done, take);
    rec.done = static_cast<uint16_t>(rec.done + take);
}

// Writes the rest of a record as a new chain at data_end: the chain's position
// or a code. data_end grows with every block written; free_head is the
// caller's business.
int32_t store_append_chain(RecordStore &store, Pending rec) {
    uint32_t start = store.header.data_end;
    uint32_t left = rec.remaining();
    StoreBlock block;
    while (left >= BLOCK_PAYLOAD) {
        left -= BLOCK_PAYLOAD;
        uint32_t next = left == 0 ? 0 : store.header.data_end + BLOCK_SIZE;
        block_start(block, BLOCK_PAYLOAD, next);
        pending_fill(rec, block_payload(block), BLOCK_PAYLOAD);
        int32_t rc = store_write_block(store, block, store.header.data_end);
        if (rc < 0) return rc;
        store.header.data_end += BLOCK_SIZE;
    }
    if (left > 0) {
        size_t n = std::min<size_t>(left + static_cast<size_t>(std::max<int16_t>(store.reserve, 0)),
                                    BLOCK_PAYLOAD);
        block_start(block, n, 0);
        pending_fill(rec, block_payload(block), left);  // the reserve stays zero
        int32_t rc = store_write_block(store, block, store.header.data_end);
        if (rc < 0) return rc;
        store.header.data_end += static_cast<uint32_t>(n + BLOCK_HEADER_SIZE);
    }
    return static_cast<int32_t>(start);
}

// Walks from a block to the last block of its chain: 0 or a code; last and
// block receive the last block.
int32_t store_walk_to_last(RecordStore &store, uint32_t position, uint32_t &last,
                           StoreBlock &block) {
    ChainGuard guard(position);
    for (;;) {
        uint32_t next = 0;
        int32_t rc = store_read_block(store, position, next, block);
        if (rc < 0) return rc;
        if (next == 0) break;
        if (guard.loops(next)) return RC_MISMATCH;
        position = next;
    }
    last = position;
    return RC_OK;
}

// The rest fits into the block at position (next position q): write it, then
// settle the free list.
int32_t store_overwrite_last(RecordStore &store, uint32_t position, uint32_t q,
                             StoreBlock &block, Pending &rec, bool allocate) {
    block_set_next(block, 0);
    pending_fill(rec, block_payload(block), rec.remaining());
    int32_t rc = store_write_block(store, block, position);
    if (rc < 0) return rc;
    uint32_t old_head = store.header.free_head;
    if (q != 0) {
        store.header.free_head = q;
    } else if (allocate) {
        store.header.free_head = store.header.data_end;
    }
    if (allocate || q == 0) return RC_OK;
    // The record's chain had blocks left over: they go in front of the free list.
    uint32_t last = 0;
    rc = store_walk_to_last(store, q, last, block);
    if (rc < 0) return rc;
    if (old_head == store.header.data_end) return RC_OK;
    block_set_next(block, old_head);
    return store_write_block(store, block, last);
}

int32_t store_overwrite_chain(RecordStore &store, uint32_t position, Pending rec,
                              bool allocate) {
    ChainGuard guard(position);
    StoreBlock block;
    for (;;) {
        uint32_t q = 0;
        int32_t c = store_read_block(store, position, q, block);
        if (c < 0) return c;
        // A block that cannot take the length word (or anything) is passed by.
        bool takes = c > 0 && !(rec.need_length && static_cast<size_t>(c) < BLOCK_LENGTH_WORD);
        if (takes && static_cast<uint32_t>(c) >= rec.remaining())
            return store_overwrite_last(store, position, q, block, rec, allocate);
        if (takes) pending_fill(rec, block_payload(block), static_cast<size_t>(c));
        if (q == 0) break;
        if (takes) {
            int32_t rc = store_write_block(store, block, position);
            if (rc < 0) return rc;
        }
        if (guard.loops(q)) return RC_MISMATCH;
        position = q;
    }
    // The chain has run out with data left: link its last block onward.
    block_set_next(block, allocate ? store.header.data_end : store.header.free_head);
    int32_t rc = store_write_block(store, block, position);
    if (rc < 0) return rc;
    if (allocate || store.header.free_head == store.header.data_end) {
        rc = store_append_chain(store, rec);
        if (rc < 0) return rc;
        store.header.free_head = store.header.data_end;
        return RC_OK;
    }
    return store_overwrite_chain(store, store.header.free_head, rec, true);
}

bool store_args_bad(uint32_t total, uint32_t done) {
    return total > MAX_RECORD_DATA || done > total;
}

}  // namespace

void store_init(RecordStore &store, int16_t data_start, int16_t reserve) {
    uf_init(store.file, 1);
    store.header = StoreHeader{};
    store.data_start = data_start;
    store.reserve = reserve;
    store.block_size = static_cast<int16_t>(BLOCK_SIZE);
    store.payload_size = static_cast<int16_t>(BLOCK_PAYLOAD);
}

int16_t store_open(RecordStore &store, const std::string &path, int16_t mode) {
    int16_t rc = uf_open(store.file, path, mode);
    if (rc != RC_OK) return rc;
    if (mode != OPEN_CREATE && mode != OPEN_NEW) return store_read_header(store);
    store.header = StoreHeader{};
    store.header.free_head = static_cast<uint32_t>(store.data_start);
    store.header.data_end = static_cast<uint32_t>(store.data_start);
    return store_write_header(store);
}

int16_t store_close(RecordStore &store) {
    if (store.file.open) {
        int16_t rc = store_write_header(store);
        if (rc != RC_OK) return rc;
    }
    return uf_close(store.file);
}

int16_t store_read_header(RecordStore &store) {
    uint8_t bytes[STORE_HEADER_SIZE];
    deck_put_store_header(store.header, bytes);
    int32_t rc = store_io(store, UF_READ, bytes, STORE_HEADER_SIZE, STORE_HEADER_POS);
    if (rc < 0) return static_cast<int16_t>(rc);
    deck_get_store_header(bytes, store.header);
    return RC_OK;
}

int16_t store_write_header(RecordStore &store) {
    if (store.file.mode == OPEN_READONLY) return RC_OK;
    uint8_t bytes[STORE_HEADER_SIZE];
    deck_put_store_header(store.header, bytes);
    int32_t rc = store_io(store, UF_WRITE, bytes, STORE_HEADER_SIZE, STORE_HEADER_POS);
    if (rc < 0) return static_cast<int16_t>(rc);
    return uf_flush(store.file);
}

int32_t store_read_block(RecordStore &store, uint32_t position, uint32_t &next,
                         StoreBlock &block) {
    return deck_read_block(store.file, position, next, block);
}

int32_t store_record_length(RecordStore &store, uint32_t position) {
    ChainGuard guard(position);
    for (;;) {
        uint8_t head[BLOCK_HEADER_SIZE + BLOCK_LENGTH_WORD];
        int32_t n = store_io(store, UF_READ, head, sizeof head, position);
        if (n < 0) return n;
        if (n < 2) return RC_IO;
        if (head[1] != SYNC_BYTE) return RC_NO_SYNC;
        size_t l = head[0];
        if (l + 1 < BLOCK_HEADER_SIZE) return RC_MISMATCH;
        if (l + 1 >= sizeof head) {
            if (static_cast<size_t>(n) < sizeof head) return RC_IO;
            return get_u16(head + BLOCK_HEADER_SIZE);
        }
        if (static_cast<size_t>(n) < l + 1) return RC_IO;
        uint32_t next = get_u32(head + 2);
        if (next == 0) return 0;
        if (guard.loops(next)) return RC_MISMATCH;
        position = next;
    }
}

int16_t store_read_record(RecordStore &store, uint32_t position, void *destination,
                          uint32_t capacity, uint16_t &length) {
    length = 0;
    auto *out = static_cast<uint8_t *>(destination);
    uint32_t copied = 0;
    bool have_length = false;
    ChainGuard guard(position);
    StoreBlock block;
    while (position != 0) {
        uint32_t next = 0;
        int32_t c = store_read_block(store, position, next, block);
        if (c < 0) {
            length = static_cast<uint16_t>(copied);
            return static_cast<int16_t>(c);
        }
        const uint8_t *payload = block_payload(block);
        size_t size = static_cast<size_t>(c);
        if (!have_length && size >= BLOCK_LENGTH_WORD) {
            length = get_u16(payload);
            have_length = true;
            if (length > capacity) return RC_MISMATCH;
            payload += BLOCK_LENGTH_WORD;
            size -= BLOCK_LENGTH_WORD;
        }
        if (have_length) {
            size_t take = std::min<size_t>(size, length - copied);
            if (take > 0) std::memcpy(out + copied, payload, take);
            copied += static_cast<uint32_t>(take);
        }
        if (next != 0 && guard.loops(next)) {
            length = static_cast<uint16_t>(copied);
            return RC_MISMATCH;
        }
        position = next;
    }
    if (copied < length) {  // the chain ends before the record's data does
        length = static_cast<uint16_t>(copied);
        return RC_MISMATCH;
    }
    return RC_OK;
}

int16_t store_read_record(RecordStore &store, uint32_t position, std::vector<uint8_t> &data) {
    data.assign(UINT16_MAX, 0);
    uint16_t length = 0;
    int16_t rc = store_read_record(store, position, data.data(), UINT16_MAX, length);
    data.resize(length);
    return rc;
}

int32_t store_append(RecordStore &store, const void *data, uint16_t total,
                     uint16_t already_stored) {
    if (store_args_bad(total, already_stored)) return RC_BOUNDS;
    int32_t rc = store_append_chain(store, Pending{data, total, already_stored, already_stored == 0});
    if (rc < 0) return rc;
    store.header.free_head = store.header.data_end;
    return rc;
}

int16_t store_overwrite(RecordStore &store, uint32_t position, const void *data, uint16_t total,
                        uint16_t already_stored, int16_t allocate) {
    if (store_args_bad(total, already_stored)) return RC_BOUNDS;
    Pending rec{data, total, already_stored, already_stored == 0};
    return static_cast<int16_t>(store_overwrite_chain(store, position, rec, allocate != 0));
}

int16_t store_delete(RecordStore &store, uint32_t position) {
    uint32_t last = 0;
    StoreBlock block;
    int32_t rc = store_walk_to_last(store, position, last, block);
    if (rc < 0) return static_cast<int16_t>(rc);
    if (store.header.free_head != store.header.data_end) {
        // A chain that ends where the free list ends is on the list already
        // (a record deleted twice); linking it again would loop the list.
        uint32_t free_last = 0;
        StoreBlock free_block;
        rc = store_walk_to_last(store, store.header.free_head, free_last, free_block);
        if (rc < 0) return static_cast<int16_t>(rc);
        if (free_last == last) return RC_MISMATCH;
        block_set_next(block, store.header.free_head);
        rc = store_write_block(store, block, last);
        if (rc < 0) return static_cast<int16_t>(rc);
    }
    store.header.free_head = position;
    return RC_OK;
}

int32_t store_add(RecordStore &store, const void *data, uint32_t length) {
    if (length > MAX_RECORD_DATA) return RC_BOUNDS;
    Pending rec{data, static_cast<uint16_t>(length), 0, true};
    int32_t position = static_cast<int32_t>(store.header.free_head);
    int32_t rc;
    if (store.header.free_head == store.header.data_end) {
        rc = store_append_chain(store, rec);
        if (rc >= 0) store.header.free_head = store.header.data_end;
    } else {
        StoreBlock block;
        uint32_t next = 0;
        rc = store_read_block(store, store.header.free_head, next, block);
        if (rc >= 0 && static_cast<size_t>(rc) < BLOCK_LENGTH_WORD) {
            // A record never starts in a block that cannot take its length
            // word: it goes to data_end and the free list stays as it is.
            position = static_cast<int32_t>(store.header.data_end);
            rc = store_append_chain(store, rec);
        } else if (rc >= 0) {
            rc = store_overwrite_chain(store, store.header.free_head, rec, true);
        }
    }
    if (rc < 0) return rc;
    store.header.record_count += 1;
    return position;
}

int32_t store_add_vstr(RecordStore &store, const Vstr &array) {
    if (!vstr_valid(array)) return RC_NO_VSTR;
    return store_add(store, array.data, static_cast<uint32_t>(array.count) * array.elem_size);
}

int16_t store_overwrite_vstr(RecordStore &store, uint32_t position, const Vstr &array) {
    if (!vstr_valid(array)) return RC_NO_VSTR;
    uint32_t bytes = static_cast<uint32_t>(array.count) * array.elem_size;
    if (bytes > MAX_RECORD_DATA) return RC_BOUNDS;
    // Replace mode: the record's own chain is rewritten and the blocks it no
    // longer needs join the free list instead of replacing it.
    return store_overwrite(store, position, array.data, static_cast<uint16_t>(bytes), 0, 0);
}
