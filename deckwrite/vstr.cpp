// Vstr growable arrays: creation, growth, deletion and insertion of elements.
#include "deckwrite/vstr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "decklib/result_code.h"

namespace {

size_t vstr_bytes(const Vstr &v, size_t elements) { return elements * v.elem_size; }

// The allocator is never asked for zero bytes, so that an array of capacity 0
// still has storage and stays usable.
void *vstr_alloc_zero(size_t bytes) { return std::calloc(std::max<size_t>(bytes, 1), 1); }

void vstr_release(Vstr &v) {
    std::free(v.data);
    v.data = nullptr;
    v.count = 0;
    v.capacity = 0;
}

// Moves `elements` elements from index `from` to index `to`; the ranges may overlap.
void vstr_move(Vstr &v, size_t to, size_t from, size_t elements) {
    if (elements > 0 && to != from)
        std::memmove(v.data + vstr_bytes(v, to), v.data + vstr_bytes(v, from), vstr_bytes(v, elements));
}

void vstr_copy_in(Vstr &v, size_t to, const void *source, size_t elements) {
    if (elements > 0)
        std::memmove(v.data + vstr_bytes(v, to), source, vstr_bytes(v, elements));
}

// Fixed capacity and short of room: store what fits from `index` on. The
// elements in front of the capacity that make room move up; those pushed past
// it are lost.
int vstr_insert_fixed(Vstr &v, size_t index, const void *source, size_t number) {
    if (index > v.count)
        index = v.count;  // appending, as an array with a growth step would
    if (index >= v.capacity)
        return RC_TRUNCATED;
    size_t fit = std::min<size_t>(number, v.capacity - index);
    if (fit == number)
        vstr_move(v, index + number, index, v.capacity - number - index);
    vstr_copy_in(v, index, source, fit);
    v.count = static_cast<uint16_t>(std::min<size_t>(v.count + fit, v.capacity));
    return RC_OK;
}

}  // namespace

Vstr::Vstr(Vstr &&other) noexcept
    : capacity(other.capacity), count(other.count), elem_size(other.elem_size),
      grow_by(other.grow_by), data(std::exchange(other.data, nullptr)) {
    std::memcpy(sig, other.sig, sizeof sig);
    other.count = 0;
    other.capacity = 0;
}

Vstr &Vstr::operator=(Vstr &&other) noexcept {
    if (this != &other) {
        std::free(data);
        std::memcpy(sig, other.sig, sizeof sig);
        capacity = other.capacity;
        count = other.count;
        elem_size = other.elem_size;
        grow_by = other.grow_by;
        data = std::exchange(other.data, nullptr);
        other.count = 0;
        other.capacity = 0;
    }
    return *this;
}

Vstr::~Vstr() { std::free(data); }

int vstr_valid(const Vstr &v) { return std::strcmp(v.sig, VSTR_SIG) == 0 ? 1 : 0; }

int vstr_create(Vstr &v, unsigned capacity, unsigned elem_size, unsigned grow_by) {
    if (vstr_valid(v))
        vstr_release(v);
    else
        v.data = nullptr;  // a never-created array holds no storage of its own
    size_t bytes = static_cast<size_t>(capacity) * elem_size;
    if (bytes > VSTR_MAX_BYTES || elem_size > VSTR_MAX_BYTES || grow_by > VSTR_MAX_BYTES)
        return RC_NO_MEMORY;
    void *storage = vstr_alloc_zero(bytes);
    if (!storage)
        return RC_NO_MEMORY;
    v.data = static_cast<uint8_t *>(storage);
    v.capacity = static_cast<uint16_t>(capacity);
    v.count = 0;
    v.grow_by = static_cast<uint16_t>(grow_by);
    v.elem_size = static_cast<uint16_t>(elem_size);
    std::memcpy(v.sig, VSTR_SIG, sizeof v.sig);
    return RC_OK;
}

int vstr_init(Vstr &v, unsigned capacity, unsigned elem_size, unsigned grow_by) {
    if (!v.data)
        return vstr_create(v, capacity, elem_size, grow_by);
    if (!vstr_valid(v))
        return RC_NO_VSTR;
    v.count = 0;
    return RC_OK;
}

int vstr_resize(Vstr &v, unsigned capacity) {
    if (!vstr_valid(v))
        return RC_NO_VSTR;
    if (v.grow_by == 0)
        return RC_NO_MEMORY;  // a fixed array never changes its capacity
    size_t bytes = vstr_bytes(v, capacity);
    if (bytes > VSTR_MAX_BYTES || capacity > VSTR_MAX_BYTES)
        return RC_NO_MEMORY;
    void *storage = std::realloc(v.data, std::max<size_t>(bytes, 1));
    if (!storage)
        return RC_NO_MEMORY;
    v.data = static_cast<uint8_t *>(storage);
    v.capacity = static_cast<uint16_t>(capacity);
    v.count = std::min(v.count, v.capacity);
    return RC_OK;
}

int vstr_free(Vstr &v) {
    if (!v.data)
        return RC_OK;
    if (!vstr_valid(v))
        return RC_NO_VSTR;
    vstr_release(v);
    return RC_OK;
}

int vstr_delete(Vstr &v, int first, int number) {
    if (!vstr_valid(v))
        return RC_NO_VSTR;
    if (first < 0 || number <= 0 || first >= v.count)
        return RC_OK;
    size_t end = static_cast<size_t>(first) + static_cast<size_t>(number);
    if (end >= v.count) {
        v.count = static_cast<uint16_t>(first);
        return RC_OK;
    }
    vstr_move(v, first, end, v.count - end);
    v.count = static_cast<uint16_t>(v.count - number);
    return RC_OK;
}

int vstr_insert(Vstr &v, int index, const void *source, int number) {
    if (!vstr_valid(v))
        return RC_NO_VSTR;
    if (index < 0)
        return RC_BOUNDS;
    if (number <= 0)
        return RC_OK;
    size_t at = static_cast<size_t>(index);
    size_t n = static_cast<size_t>(number);

    // Growing or moving would change the bytes under a source inside the
    // array itself, so such a source is copied out first.
    std::vector<uint8_t> own_copy;
    const uint8_t *src = static_cast<const uint8_t *>(source);
    if (v.data && src >= v.data && src < v.data + vstr_bytes(v, v.capacity)) {
        own_copy.assign(src, src + vstr_bytes(v, n));
        src = own_copy.data();
    }

    long shortfall = static_cast<long>(v.count) + number - v.capacity;
    if (shortfall > 0) {
        if (v.grow_by == 0)
            return vstr_insert_fixed(v, at, src, n);
        int rc = vstr_resize(v, v.capacity + static_cast<unsigned>(std::max<long>(v.grow_by, shortfall)));
        if (rc != RC_OK)
            return rc;
    }
    if (at >= v.count)
        at = v.count;
    else
        vstr_move(v, at + n, at, v.count - at);
    vstr_copy_in(v, at, src, n);
    v.count = static_cast<uint16_t>(v.count + n);
    return RC_OK;
}
