// Byte scans of the card source reader: the portable versions (the vector
// ones are inline in byte_scan.h, as the reader calls them for every line).
// Calls: nothing.
#include "compiler/byte_scan.h"

namespace {

bool scan_is_low(char c) { return static_cast<unsigned char>(c) <= 3; }

bool scan_is_special(char c, char marker) { return scan_is_low(c) || c == '\t' || c == marker; }

}  // namespace

size_t scan_special_portable(const char *text, size_t length, char marker) {
    for (size_t i = 0; i < length; i++)
        if (scan_is_special(text[i], marker)) return i;
    return length;
}

size_t scan_plain_line_portable(const char *from, size_t look, size_t longest, char marker) {
    if (marker == '\n') return SCAN_NOT_PLAIN;  // then no line feed ends a plain line
    if (look > longest + 1) look = longest + 1;
    for (size_t at = 0; at < look; at++) {
        if (from[at] == '\n') return at + 1;
        if (scan_is_special(from[at], marker)) return SCAN_NOT_PLAIN;
    }
    return 0;
}

int scan_link_markers_portable(const char *text, size_t length, char marker, size_t *at, size_t room) {
    size_t markers = 0;
    for (size_t i = 0; i < length; i++) {
        const char c = text[i];
        if (scan_is_low(c) || c == '\t') return -1;
        if (c != marker) continue;
        if ((i > 0 && text[i - 1] == '\\') || markers == room) return -1;
        at[markers++] = i;
    }
    return static_cast<int>(markers);
}

