// UTF-8 card sources (mkdeck --utf8): the card file's bytes turned into code
// page 437 as they are read, before the source reader sees them, so that the
// widths, the centring and the 256-character limit count characters. Each
// character becomes its code page 437 byte; one that code page 437 lacks, or
// whose byte would be read as something else (a link code, a tab, a line end,
// a Ctrl-Z that starts a line), becomes "?"; a byte order mark at the start is
// skipped; each malformed sequence becomes one "?". The problems are noted with
// their lines and reported when the reader delivers those lines.
// Calls: code page 437 of the screen library, the compiler's diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

struct Diagnostics;

// A problem the conversion met, for its warning.
struct Utf8Note {
    int32_t line;       // the physical line, 1-based
    char32_t ch;        // the character; 0 for malformed UTF-8
    std::string shown;  // the character as UTF-8
    bool control;       // its code page 437 byte is a control byte of the source
};

// The conversion of one reading of the card file.
struct Utf8Source {
    bool on = false;  // --utf8
    // Bytes of a character that the bytes read so far have not completed.
    uint8_t pending[4] = {};
    size_t pending_length = 0;
    bool at_file_start = true;
    bool at_line_start = true;
    bool ended = false;  // a Ctrl-Z started a line: the source ends there
    int32_t line = 1;
    int32_t malformed_line = 0;  // the last line noted as malformed
    std::deque<Utf8Note> notes;  // not yet reported, in line order
};

// A new reading from the start of the file: the state and the notes cleared.
void utf8_restart(Utf8Source &source);

// Room the pending bytes take in front of the next bytes read.
size_t utf8_pending(const Utf8Source &source);

// Converts in place the bytes at `bytes`: first the pending bytes, which it
// copies there, then the `length` bytes read after them (the caller read them
// at bytes + utf8_pending). A character the bytes leave incomplete becomes
// pending again. Returns the bytes of code page 437 written at `bytes`, never
// more than were read. With `last` (the file has ended) the pending bytes are
// malformed: one "?".
size_t utf8_convert(Utf8Source &source, char *bytes, size_t length, bool last);

// Reports (when `report` is on) and drops the notes of the lines up to `line`.
void utf8_report_notes(Utf8Source &source, Diagnostics &diag, int32_t line, bool report);
