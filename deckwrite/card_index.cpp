// Card index: a top page of leaf page positions and one leaf page in memory,
// both written as records of the deck's store.
#include "deckwrite/card_index.h"

#include "decklib/le.h"
#include "decklib/result_code.h"

void page_init(IndexPage &page, RecordStore &store) {
    page.entry_count = 0;
    page.page_number = 0;
    page.store = &store;
}

int32_t page_flush(IndexPage &page) {
    uint8_t bytes[INDEX_PAGE_MAX];
    // A page never holds more than INDEX_PAGE_ENTRIES; the bound is spelt
    // out for the compiler, which cannot see it and warns about the buffer.
    const uint16_t count = page.entry_count < INDEX_PAGE_ENTRIES ? page.entry_count : INDEX_PAGE_ENTRIES;
    for (uint16_t i = 0; i < count; ++i)
        put_u32(bytes + i * INDEX_ENTRY_SIZE, page.entries[i]);
    return store_add(*page.store, bytes, count * INDEX_ENTRY_SIZE);
}

int32_t page_add(IndexPage &page, uint32_t value) {
    int32_t result = 0;
    if (page.entry_count >= INDEX_PAGE_ENTRIES) {
        result = page_flush(page);
        page.entry_count = 0;  // also when the flush failed
    }
    page.entries[page.entry_count++] = value;
    return result;
}

int32_t page_get(const IndexPage &page, uint16_t entry) {
    if (entry >= page.entry_count) return RC_BOUNDS;
    return static_cast<int32_t>(page.entries[entry]);
}

int16_t page_load(IndexPage &page, uint32_t position) {
    uint8_t bytes[INDEX_PAGE_MAX];
    uint16_t length = 0;
    page.entry_count = 0;
    int16_t rc = store_read_record(*page.store, position, bytes, INDEX_PAGE_MAX, length);
    if (rc != RC_OK) return rc;
    page.entry_count = static_cast<uint16_t>(length / INDEX_ENTRY_SIZE);
    for (uint16_t i = 0; i < page.entry_count; ++i)
        page.entries[i] = get_u32(bytes + i * INDEX_ENTRY_SIZE);
    return length % INDEX_ENTRY_SIZE == 0 ? RC_OK : RC_MISMATCH;
}

void index_init(CardIndex &index, RecordStore &store) {
    page_init(index.top, store);
    page_init(index.leaf, store);
    index.leaf.page_number = -1;
    index.card_count = 0;
}

int32_t index_add(CardIndex &index, uint32_t position) {
    int32_t r = page_add(index.leaf, position);
    if (r > 0) r = page_add(index.top, static_cast<uint32_t>(r));
    if (r >= 0) index.card_count += 1;
    return r;
}

int32_t index_finish(CardIndex &index) {
    if (index.leaf.entry_count > 0) {
        int32_t r = page_flush(index.leaf);
        if (r < 0) return r;
        r = page_add(index.top, static_cast<uint32_t>(r));
        if (r != 0) return r;
    }
    return page_flush(index.top);
}

int32_t index_lookup(CardIndex &index, uint16_t card) {
    int16_t p = static_cast<int16_t>(card >> 6);
    if (p != index.leaf.page_number) {
        int32_t q = page_get(index.top, static_cast<uint16_t>(p));
        if (q < 0) return q;
        // The page's entries are no longer those of the page it held before.
        index.leaf.page_number = -1;
        int16_t rc = page_load(index.leaf, static_cast<uint32_t>(q));
        if (rc != RC_OK) return rc;
        index.leaf.page_number = p;
    }
    return page_get(index.leaf, static_cast<uint16_t>(card & 63));
}
