// Card source reader of mkdeck: delivers one converted line at a time from the
// card file or from a text in memory (tabs expanded, link markers turned into
// link codes, line end and trailing white space removed, cut at 256 visible
// characters), counts characters for the Huffman model, and classifies lines.
// Calls: the byte scans, the Huffman coder's counts, the compiler's diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/utf8_source.h"
#include "decklib/deck_records.h"  // the link codes that replace a link's three markers

// Command codes of source_classify_line; every command code has bit 7 set.
enum : int {
    CMD_TEXT = 0,
    CMD_UNKNOWN = 128,
    CMD_CARD = 129,
    CMD_CENTER_LINE = 130,
    CMD_DECK_TITLE = 131,
    CMD_MENU = 132,
    CMD_SIZE_TO_BIGGEST = 133,
    CMD_SIZE = 134,
    CMD_DEFAULT_MENU_LINK = 135,
    CMD_DEFAULT_CARD_LINK = 136,
    CMD_DEFAULT_GLOBAL_LINK = 137,
    CMD_END = 138,
    CMD_CENTER_TEXT = 139,
    CMD_COMMENT = 140,
    CMD_COMMAND_CHAR = 141,
    CMD_LINK_MARKER = 142,
    CMD_LOCATION = 143,
};
constexpr bool source_is_command(int code) { return (code & 0x80) != 0; }

// Read limit of one physical line, terminator included: a line is converted
// from at most its first READ_LIMIT - 1 bytes. The rest of a longer line, up
// to its line feed, is passed over (only measured, for the truncation
// warning), so that it never reads as lines of its own.
constexpr int READ_LIMIT = 1024;
// Longest visible line; longer lines are cut.
constexpr int LINE_VISIBLE_MAX = 256;
constexpr int TAB_SIZE_MAX = 80;
// Room for a converted line: every byte of a piece may be a tab of TAB_SIZE_MAX
// spaces, plus the line feed and the terminating zero.
constexpr size_t CONVERTED_LINE_ROOM = size_t(READ_LIMIT - 1) * TAB_SIZE_MAX + 2;

struct Diagnostics;

// The card file is read in blocks this large, so that a source of megabytes
// takes few system calls.
constexpr size_t SOURCE_BUFFER_SIZE = 256 * 1024;
// Bytes past the read buffer's end that the byte scans may read.
constexpr size_t SOURCE_BUFFER_PADDING = 64;

// The source reader of one compilation: its settings, the line count, the
// current line source and the converted line. It holds its buffers (some
// hundred kilobytes): its owner keeps it on the heap.
struct SourceReader {
    SourceReader() {}  // the buffers are left as they are: each is written before it is read

    // Settings, as the options give them at the start of each pass; the
    // command character and link marker commands change the last two.
    int tab_size = 8;
    char command_char = '#';
    char link_marker = '!';
    // --utf8: the card file's bytes are UTF-8, turned into code page 437 as
    // they are read (utf8.on); set before the file is chosen as the source.
    Utf8Source utf8;
    // Lines delivered from the current source: the number of the line in
    // hand, 1-based. Every choice of a source starts it at 0.
    int32_t line_number = 0;
    // Where the reader reports a cut line or a failed read.
    Diagnostics *diag = nullptr;

    // The converted line, shared by the commands, the card compiler and the
    // menu: it always ends with a line feed and a zero byte after source_read_line.
    char converted_line[CONVERTED_LINE_ROOM];

    // ---- Internal to the reader.
    bool report_truncation = false;
    bool report_conversion = false;
    bool count_characters = false;
    // The current line source: the card file, or a text in memory.
    int fd = -1;
    const char *text = nullptr;  // text in memory, read position
    bool at_end = false;
    // The card file's read buffer: bytes [start, filled) not yet delivered.
    // The byte scans read whole blocks past what they look at: the padding
    // keeps the last block inside the buffer.
    char buffer[SOURCE_BUFFER_SIZE + SOURCE_BUFFER_PADDING];
    size_t start = 0;
    size_t filled = 0;
    bool file_done = false;  // the file has no more bytes (or a read failed)
    // The last converted line: its length before the line feed, and whether
    // it may hold link codes (false only when none of its bytes is 01h).
    size_t line_length = 0;
    bool line_link_codes = true;
    // The raw piece as read: in the file buffer or in the text, not copied.
    const char *raw_line = nullptr;
    // The line of the file buffer that source_plain_line found holding a
    // tab, a marker or a byte 00h to 03h: source_read_line takes the general
    // way for it at once. Only a hint: a line it names wrongly merely takes
    // that way too.
    const char *special_line = nullptr;
    // Per output byte of the conversion: 1 when it is visible.
    uint8_t visible_flag[CONVERTED_LINE_ROOM];
    // Character counts of runs, two bytes at a time (see source_count_run): the
    // 256 x 256 pairs, allocated zeroed when counting first starts, and the
    // single bytes.
    uint32_t *run_pairs = nullptr;
    uint32_t run_counts[256] = {};

    ~SourceReader();
    SourceReader(const SourceReader &) = delete;
    SourceReader &operator=(const SourceReader &) = delete;
};

// Line sources. Each choice clears the end flag and starts the line count at 0.
// The card file: an open descriptor read through a large buffer from its
// current offset; the buffer starts empty at every choice.
void source_from_file(SourceReader &reader, int fd);
// Rewinds the card file that is the current source (start of pass 2); false
// when it cannot seek.
bool source_rewind(SourceReader &reader);
// A text in memory (the built-in menu), delivered line by line up to and
// including each line feed; a rest without a line feed is never delivered.
void source_from_text(SourceReader &reader, const char *text);
// True once the source is exhausted (the end line has been delivered).
bool source_at_end(const SourceReader &reader);

// Truncation reports ("line 12 was truncated: ..." for a line cut at 256
// visible characters or at the read limit, "line 12 was truncated at a zero
// byte: ..." for a line whose text a zero byte ends) are given only while on
// (pass 2), so that each line is reported once. A card line cut at 256
// characters is cut back before the keyword the cut falls into, and its
// warning goes on with the keywords lost ("; 18 keywords lost: a, b, c and 15
// more").
void source_report_truncation(SourceReader &reader, bool on);
// With --utf8, the characters the conversion could not take ("?" put in their
// place) are reported, each with its line when the line is read, only while on
// (pass 1, which reads the whole file).
void source_report_conversion(SourceReader &reader, bool on);
// Character counting for the Huffman model (pass 1 only); the counts are in
// the coder's table once counting is turned off.
void source_count_characters(SourceReader &reader, bool on);

// Reads and converts the next line into `buffer` (at least CONVERTED_LINE_ROOM
// bytes; normally the reader's converted_line) and counts it: one physical
// line however long (see READ_LIMIT), its text ending at a zero byte. Returns
// its visible length 0..256; 5 for the end line (command_char + "end\n") that
// follows the last line or a line that starts with Ctrl-Z; -1 once the source
// is exhausted (buffer untouched, nothing counted).
int source_read_line(SourceReader &reader, char *buffer, int limit = READ_LIMIT);

// The common line of a card file, taken straight from the read buffer: a text
// line that source_read_line would deliver unchanged (no tab, link marker, byte
// 00h to 03h or trailing white space, at most 256 characters, not starting
// with the command character or Ctrl-Z), counted like any text line. Returns
// the line with its line feed (`length` bytes, valid until the next read), or
// null without reading anything when the next line is not one; source_read_line
// then takes it.
const char *source_plain_line(SourceReader &reader, size_t &length);

// The line source_read_line wrote last: its length before the line feed, and
// whether it may hold link codes (false when it holds no 01h byte).
size_t source_line_length(const SourceReader &reader);
bool source_line_may_hold_link_codes(const SourceReader &reader);

// Command code of a line, raw or converted, under the command character.
int source_classify_line(const char *text, char command_char);

// Blanks are the white-space set: space, tab, LF, VT, FF, CR.
constexpr bool source_is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first word of `text` after its blanks: the link target when the text
// starts with LINK_START (up to LINK_TEXT or the end), else up to the next blank.
// A zero byte is written where the word ends; returns the word.
char *source_first_word(char *text);
// Skips leading blanks; if anything remains, removes the trailing blanks in
// place. Returns the first non-blank character.
char *source_trim_blanks(char *text);
