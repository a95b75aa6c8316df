// Vstr: the growable array of fixed-size elements that holds every list the
// compiler builds. Results are the codes of decklib/result_code.h. Calls only
// the C allocator.
//
// An array starts out all zero (`Vstr v{};`: no storage, no signature) and is
// valid once vstr_create or vstr_init has given it storage. It owns its
// storage: vstr_free releases it, and so does the destructor, so an array
// cannot be copied (it can be moved). The storage of one array is at most
// 65535 bytes (capacity x elem_size); a request for more is refused with
// RC_NO_MEMORY instead of wrapping round.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char VSTR_SIG[5] = {'(', '@', ')', '%', '\0'};
constexpr unsigned VSTR_MAX_BYTES = 65535;

struct Vstr {
    char sig[5] = {};        // "(@)%" and its NUL once storage was created
    uint16_t capacity = 0;   // elements the storage can hold
    uint16_t count = 0;      // elements in use, never more than capacity
    uint16_t elem_size = 0;  // bytes per element
    uint16_t grow_by = 0;    // elements added at least when growing; 0 = fixed capacity
    uint8_t *data = nullptr; // the element storage, or none

    Vstr() = default;
    Vstr(const Vstr &) = delete;
    Vstr &operator=(const Vstr &) = delete;
    Vstr(Vstr &&other) noexcept;
    Vstr &operator=(Vstr &&other) noexcept;
    ~Vstr();
};

// 1 when the signature reads "(@)%", else 0.
int vstr_valid(const Vstr &v);

// New zero-filled storage for `capacity` elements of `elem_size` bytes: 0, or
// RC_NO_MEMORY with no storage (the array is then not usable). Storage the
// array already had is released first.
int vstr_create(Vstr &v, unsigned capacity, unsigned elem_size, unsigned grow_by);

// vstr_create when the array has no storage; otherwise RC_NO_VSTR when it is
// not valid, else it is emptied (count 0, storage and capacity kept, the
// arguments ignored) and 0.
int vstr_init(Vstr &v, unsigned capacity, unsigned elem_size, unsigned grow_by);

// Changes the capacity to `capacity`, keeping the contents up to the smaller
// size: 0, RC_NO_VSTR, or RC_NO_MEMORY (also for a fixed-capacity array) with
// the array unchanged.
int vstr_resize(Vstr &v, unsigned capacity);

// Releases the storage (count and capacity 0, the signature stays): 0, or
// RC_NO_VSTR for storage without a valid signature. No storage gives 0.
int vstr_free(Vstr &v);

// Removes `number` elements from index `first` (fewer when the array ends
// first): 0 or RC_NO_VSTR. A negative index, a number that is not positive or
// an index at or beyond count does nothing.
int vstr_delete(Vstr &v, int first, int number);

// Inserts `number` elements from `source` in front of index `index` (an index
// at or beyond count appends). An array with a growth step grows by the larger
// of its step and the shortfall. A fixed-capacity array that is short of room
// stores what fits and still returns 0; when nothing fits the result is
// RC_TRUNCATED. Other results: RC_NO_VSTR, RC_BOUNDS for a negative index,
// RC_NO_MEMORY when growing fails. A number that is not positive stores
// nothing. The source may lie inside the array's own storage.
int vstr_insert(Vstr &v, int index, const void *source, int number);

// The address of element `index`, or null when it is not below count.
inline uint8_t *vstr_elem(Vstr &v, unsigned index) {
    return index < v.count ? v.data + static_cast<size_t>(index) * v.elem_size : nullptr;
}
inline const uint8_t *vstr_elem(const Vstr &v, unsigned index) {
    return index < v.count ? v.data + static_cast<size_t>(index) * v.elem_size : nullptr;
}
