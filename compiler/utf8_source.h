// UTF-8 card sources (mkdeck --utf8): the card file's bytes turned into code
// page 437 as they are read, before the source reader sees them, so that the
// widths, the centring and the 256-character limit count the characters
// written. Each character becomes its code page 437 byte; one that code page
// 437 lacks is written in its plain form (plain_form.h: "'" for a curly
// quotation mark, "--" for an em dash), a form of several characters counting
// as what it is. One without a plain form, or whose byte would be read as
// something else (a link code, a tab, a line end, a Ctrl-Z that starts a
// line) and that has no plain form either, becomes "?"; a byte order mark at
// the start is skipped; each malformed sequence becomes one "?". The "?" are
// noted with their lines and reported when the reader delivers those lines;
// the plain forms are counted and reported once per character.
// Calls: code page 437 of the screen library, the plain forms, the
// compiler's diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct Diagnostics;

// A "?" the conversion wrote, for its warning.
struct Utf8Note {
    int32_t line;       // the physical line, 1-based
    char32_t ch;        // the character; 0 for malformed UTF-8
    std::string shown;  // the character as UTF-8
    bool control;       // its code page 437 byte is a control byte of the source
};

// A character written in its plain form: where first, and how often.
struct Utf8Plain {
    char32_t ch;
    std::string shown;  // the character as UTF-8
    const char *form;   // code page 437 bytes
    int32_t first_line;
    int32_t times;
};

// Bytes of the card file taken in one read under --utf8.
constexpr size_t UTF8_INPUT_SIZE = 64 * 1024;

// The conversion of one reading of the card file.
struct Utf8Source {
    bool on = false;  // --utf8
    // The file's bytes as read and not yet converted: [input_start, input_end)
    // of `input`; a character they leave incomplete waits there for the rest.
    std::vector<char> input;
    size_t input_start = 0;
    size_t input_end = 0;
    bool input_ended = false;  // the file has no more bytes
    bool at_file_start = true;
    bool at_line_start = true;
    bool ended = false;  // a Ctrl-Z started a line: the source ends there
    int32_t line = 1;
    int32_t malformed_line = 0;  // the last line noted as malformed
    std::deque<Utf8Note> notes;  // not yet reported, in line order
    std::vector<Utf8Plain> plain;   // in the order first written
    std::vector<int32_t> plain_at;  // per plain form table entry: its index in `plain`, or -1
};

// A new reading from the start of the file: the state, the bytes read and
// the notes cleared.
void utf8_restart(Utf8Source &source);

// Where the next bytes read from the file go, and how many fit (at least one).
char *utf8_input(Utf8Source &source, size_t &room);
// `length` bytes were read at utf8_input.
void utf8_input_read(Utf8Source &source, size_t length);
// The file has ended: the bytes of an incomplete character are malformed.
void utf8_input_end(Utf8Source &source);
// The file has ended and every byte read is converted.
bool utf8_input_done(const Utf8Source &source);

// Converts the bytes read into code page 437 at `out`, as many characters as
// their forms fit in `room` bytes. Returns the bytes written; 0 when the
// bytes read are used up (or end in an incomplete character) or the next
// form does not fit.
size_t utf8_convert(Utf8Source &source, char *out, size_t room);

// Reports (when `report` is on) and drops the notes of the lines up to `line`.
void utf8_report_notes(Utf8Source &source, Diagnostics &diag, int32_t line, bool report);

// Reports each character written in its plain form once, about the first
// line it is on, with how many times it occurs.
void utf8_report_plain(const Utf8Source &source, Diagnostics &diag);

// The one code page 437 byte that the first character of `text` (UTF-8) is
// written as, for the command character and link marker options; -1 when it
// is malformed, has none, or is written as no byte or several.
int utf8_character_byte(const char *text);
