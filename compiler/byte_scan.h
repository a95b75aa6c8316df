// Byte scans of the card source reader: the first byte that ends a run of plain
// text, the end of a plain line, and the link markers of a line with whole
// links. Each scan has a portable version (byte_scan.cpp), always compiled, and
// a vector version (SSE2, inline below: the reader calls the scans for every
// line) where the processor has one and DECK_NO_VECTOR_SCANS is not defined.
// The scan_ functions take the vector version when it is there; both give the
// same result for every input.
// Calls: nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(DECK_NO_VECTOR_SCANS)
#define BYTE_SCAN_VECTOR 1
#include <emmintrin.h>
#else
#define BYTE_SCAN_VECTOR 0
#endif

// Whether the vector versions are compiled in.
constexpr bool SCAN_HAS_VECTOR = BYTE_SCAN_VECTOR;

// The bytes that end a run of plain text are a tab, the link marker and the
// bytes 00h to 03h (the zero byte that ends a line's text, and the values of
// the link codes).

// Position of the first such byte in text[0, length), or length when there is
// none. Reads only inside the text.
size_t scan_special_portable(const char *text, size_t length, char marker);

// The result of scan_plain_line for a line that holds one of those bytes
// before its line feed.
constexpr size_t SCAN_NOT_PLAIN = ~size_t{0};
// Bytes a buffer must hold past `look` for scan_plain_line.
constexpr size_t SCAN_PLAIN_PADDING = 64;

// Length of the plain text line at `from` (line feed included) within the
// `look` bytes there: a line that holds no tab, link marker or byte 00h to 03h
// before its line feed and has at most `longest` bytes before it; 0 for a line
// whose line feed is not within those bounds, SCAN_NOT_PLAIN for one that holds
// such a byte before its line feed (and for every line when the marker is a
// line feed). The vector version reads whole blocks of 64 bytes (most lines
// end in the first): up to SCAN_PLAIN_PADDING bytes past `look` may be read,
// and are never taken for the line's.
size_t scan_plain_line_portable(const char *from, size_t look, size_t longest, char marker);

// Bytes a buffer must hold past `length` for scan_link_markers.
constexpr size_t SCAN_MARKERS_PADDING = 16;

// The link markers of text[0, length) for the common line with links: their
// positions go to `at` (room for `room`), and their number is returned. -1
// when the text holds a tab or a byte 00h to 03h, a marker just after a
// backslash (an escaped one), or more than `room` markers. The vector version
// reads whole blocks of 16 bytes: up to SCAN_MARKERS_PADDING bytes past
// `length` may be read, and are never taken for the text's.
int scan_link_markers_portable(const char *text, size_t length, char marker, size_t *at, size_t room);

#if BYTE_SCAN_VECTOR

// ---- SSE2 versions: 16 bytes to a compare, one bit per byte of a block.

// Lanes of x that hold 00h to 03h.
inline __m128i scan_low_lanes(__m128i x) { return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(3)), x); }

inline __m128i scan_load(const char *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }

inline unsigned scan_lane_bits(__m128i lanes) { return static_cast<unsigned>(_mm_movemask_epi8(lanes)); }

// The tabs, markers and bytes 00h to 03h among 16 bytes.
inline unsigned scan_special_bits(const char *p, char marker) {
    const __m128i x = scan_load(p);
    return scan_lane_bits(_mm_or_si128(_mm_or_si128(scan_low_lanes(x), _mm_cmpeq_epi8(x, _mm_set1_epi8('\t'))),
                                _mm_cmpeq_epi8(x, _mm_set1_epi8(marker))));
}

// Line feeds and the bytes that end a plain line among 16 bytes.
inline unsigned scan_line_stops(const char *p, __m128i tab, __m128i marker, __m128i line_feed) {
    const __m128i x = scan_load(p);
    return scan_lane_bits(_mm_or_si128(_mm_or_si128(scan_low_lanes(x), _mm_cmpeq_epi8(x, tab)),
                                _mm_or_si128(_mm_cmpeq_epi8(x, marker), _mm_cmpeq_epi8(x, line_feed))));
}

// Short texts a byte at a time; longer ones in blocks, the last block
// overlapping the one before, so that nothing past the text is read.
inline size_t scan_special_vector(const char *text, size_t length, char marker) {
    if (length < 16) return scan_special_portable(text, length, marker);
    size_t i = 0;
    for (; i + 16 <= length; i += 16)
        if (unsigned bits = scan_special_bits(text + i, marker)) return i + static_cast<unsigned>(__builtin_ctz(bits));
    if (i < length) {
        const unsigned bits = scan_special_bits(text + length - 16, marker) >> (16 - (length - i));
        if (bits) return i + static_cast<unsigned>(__builtin_ctz(bits));
    }
    return length;
}

inline __attribute__((always_inline)) size_t scan_plain_line_vector(const char *from, size_t look, size_t longest,
                                                                    char marker) {
    if (marker == '\n') return SCAN_NOT_PLAIN;  // then no line feed ends a plain line
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i marks = _mm_set1_epi8(marker);
    if (look > longest + 1) look = longest + 1;
    for (size_t i = 0; i < look; i += 64) {
        const uint64_t bits = uint64_t{scan_line_stops(from + i, tab, marks, line_feed)} |
                              uint64_t{scan_line_stops(from + i + 16, tab, marks, line_feed)} << 16 |
                              uint64_t{scan_line_stops(from + i + 32, tab, marks, line_feed)} << 32 |
                              uint64_t{scan_line_stops(from + i + 48, tab, marks, line_feed)} << 48;
        if (bits == 0) continue;
        const size_t at = i + static_cast<unsigned>(__builtin_ctzll(bits));
        if (at >= look) return 0;
        return from[at] == '\n' ? at + 1 : SCAN_NOT_PLAIN;
    }
    return 0;
}

inline int scan_link_markers_vector(const char *text, size_t length, char marker, size_t *at, size_t room) {
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i marks = _mm_set1_epi8(marker);
    const __m128i backslash = _mm_set1_epi8('\\');
    size_t markers = 0;
    unsigned after_backslash = 0;  // 1 when the byte before the block is a backslash
    for (size_t i = 0; i < length; i += 16) {
        const __m128i x = scan_load(text + i);
        const unsigned keep = length - i >= 16 ? 0xFFFFu : (1u << (length - i)) - 1;
        const unsigned others = scan_lane_bits(_mm_or_si128(scan_low_lanes(x), _mm_cmpeq_epi8(x, tab)));
        const unsigned found = scan_lane_bits(_mm_cmpeq_epi8(x, marks)) & keep;
        const unsigned slashes = scan_lane_bits(_mm_cmpeq_epi8(x, backslash)) & keep;
        if ((others & keep) != 0 || (found & (slashes << 1 | after_backslash)) != 0) return -1;
        after_backslash = (slashes >> 15) & 1;
        for (unsigned m = found; m != 0; m &= m - 1) {
            if (markers == room) return -1;
            at[markers++] = i + static_cast<unsigned>(__builtin_ctz(m));
        }
    }
    return static_cast<int>(markers);
}

inline size_t scan_special(const char *text, size_t length, char marker) {
    return scan_special_vector(text, length, marker);
}
inline __attribute__((always_inline)) size_t scan_plain_line(const char *from, size_t look, size_t longest,
                                                             char marker) {
    return scan_plain_line_vector(from, look, longest, marker);
}
inline int scan_link_markers(const char *text, size_t length, char marker, size_t *at, size_t room) {
    return scan_link_markers_vector(text, length, marker, at, room);
}

#else

inline size_t scan_special(const char *text, size_t length, char marker) {
    return scan_special_portable(text, length, marker);
}
inline size_t scan_plain_line(const char *from, size_t look, size_t longest, char marker) {
    return scan_plain_line_portable(from, look, longest, marker);
}
inline int scan_link_markers(const char *text, size_t length, char marker, size_t *at, size_t room) {
    return scan_link_markers_portable(text, length, marker, at, room);
}

#endif
