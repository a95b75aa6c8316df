// The viewer configuration record: the 215-byte block that the viewer carries in
// its executable, how the block is found, read and written in place there, how a
// record is loaded from and saved to either kind of file, and how two records
// compare. Calls the batch line module (batch.h), the C stream library and the
// POSIX file calls; takes the ColorSet type from the screen library. Prints
// nothing: what a load or save has to say comes back to the caller as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "screen/color_set.h"

// Layout of the block (offsets from its first byte, the "%" of the marker; words
// are 16-bit little-endian; no gaps between fields):
//
//   offset size field         meaning
//   ------ ---- ------------- ----------------------------------------------------
//        0    7 marker        six marker characters and a NUL; the search pattern
//        7   12 product       product name and a NUL; never tested on reading
//       19    7 colors        card window colours: border, text, title, hot link,
//                             cold link, scroll bar, arrow (COLOR_* of screen/color_set.h)
//       26    2 style         card window style word (STYLE_* below), unsigned
//       28    7 mono_colors   monochrome colours; carried, never shown or changed
//       35    2 mono_style    monochrome style word; carried, never changed
//       37    2 color_mode    signed: bit 0 colours given, bit 1 monochrome
//       39    2 mouse_mode    signed: 0 no mouse, 2 assume on, 3 turn on
//       41    2 snow_mode     0 do not check, nonzero check
//       43    2 hotkey_mask   BIOS shift-state bits; low byte meaningful
//       45    2 hotkey_scan   signed scan code 0..83
//       47    2 reserved      raw bytes carried through unchanged
//       49    2 history       signed history depth 2..100
//       51    2 context_mode  signed: 0 card number, 1 context string, 2 screen
//       53    2 card_number   signed: 0 FIRST, -1 LAST, -2 PREVIOUS, else a card
//       55   80 deck_name     NUL-terminated deck file name; empty means "%1"
//      135   80 context       NUL-terminated context string
//      215      (end)
constexpr int CONFIG_RECORD_SIZE = 215;
constexpr int CONFIG_MARKER_SIZE = 6;   // the pattern: the block's first six bytes
constexpr int CONFIG_MARKER_FIELD = 7;  // marker characters and their NUL
constexpr int CONFIG_PRODUCT_SIZE = 12;
constexpr int CONFIG_COLOR_COUNT = 7;
static_assert(sizeof(ColorSet) == CONFIG_COLOR_COUNT);
constexpr int CONFIG_TEXT_SIZE = 80;    // deck_name and context: 79 characters and a NUL

constexpr int CFG_OFF_MARKER = 0;
constexpr int CFG_OFF_PRODUCT = 7;
constexpr int CFG_OFF_COLORS = 19;
constexpr int CFG_OFF_STYLE = 26;
constexpr int CFG_OFF_MONO_COLORS = 28;
constexpr int CFG_OFF_MONO_STYLE = 35;
constexpr int CFG_OFF_COLOR_MODE = 37;
constexpr int CFG_OFF_MOUSE_MODE = 39;
constexpr int CFG_OFF_SNOW_MODE = 41;
constexpr int CFG_OFF_HOTKEY_MASK = 43;
constexpr int CFG_OFF_HOTKEY_SCAN = 45;
constexpr int CFG_OFF_RESERVED = 47;
constexpr int CFG_OFF_HISTORY = 49;
constexpr int CFG_OFF_CONTEXT_MODE = 51;
constexpr int CFG_OFF_CARD_NUMBER = 53;
constexpr int CFG_OFF_DECK_NAME = 55;
constexpr int CFG_OFF_CONTEXT = 135;
static_assert(CFG_OFF_CONTEXT + CONFIG_TEXT_SIZE == CONFIG_RECORD_SIZE);
static_assert(CFG_OFF_DECK_NAME + CONFIG_TEXT_SIZE == CFG_OFF_CONTEXT);

// Bits of style. STYLE_FIXED (WIN_SAVE and bits 9, 10, 12) is set on every save.
constexpr uint16_t STYLE_BORDER_MASK = 0x000F;  // 1 single, 2 double, 3 solid
constexpr uint16_t STYLE_SAVE = 0x0100;
constexpr uint16_t STYLE_SHADOW = 0x0800;       // 0 none, 1 south-east
constexpr uint16_t STYLE_BARS_MASK = 0x6000;    // (style >> 13) & 3: none, smart, always
constexpr int STYLE_BARS_SHIFT = 13;
constexpr uint16_t STYLE_FIXED = 0x1700;

// color_mode bits.
constexpr int16_t COLOR_MODE_GIVEN = 1;  // batch option "-a"
constexpr int16_t COLOR_MODE_MONO = 2;   // batch option "-m"

// mouse_mode values; any other value writes no mouse option.
constexpr int16_t MOUSE_OFF = 0;        // "-nm"
constexpr int16_t MOUSE_ASSUME_ON = 2;  // "-ma"
constexpr int16_t MOUSE_TURN_ON = 3;    // "-mi"

// context_mode values.
constexpr int16_t CONTEXT_CARD = 0;    // start at card_number ("-n")
constexpr int16_t CONTEXT_STRING = 1;  // use the context string ("-c", "-d")
constexpr int16_t CONTEXT_SCREEN = 2;  // read the context from the screen ("-r", "-d")

// card_number values with a name.
constexpr int16_t CARD_FIRST = 0;
constexpr int16_t CARD_LAST = -1;
constexpr int16_t CARD_PREVIOUS = -2;

// The kind of a file that viewcfg reads or writes.
enum FileKind { FILE_EXE, FILE_BAT };

// The record in memory, one member per field of the block. Text fields keep
// their NUL; reserved is kept as its two raw bytes.
struct ConfigRecord {
    char marker[CONFIG_MARKER_FIELD];
    char product[CONFIG_PRODUCT_SIZE];
    ColorSet colors;
    uint16_t style;
    ColorSet mono_colors;
    uint16_t mono_style;
    int16_t color_mode;
    int16_t mouse_mode;
    int16_t snow_mode;
    uint16_t hotkey_mask;
    int16_t hotkey_scan;
    uint8_t reserved[2];
    int16_t history;
    int16_t context_mode;
    int16_t card_number;
    char deck_name[CONFIG_TEXT_SIZE];
    char context[CONFIG_TEXT_SIZE];
};

// The 215 bytes of viewcfg's own block, in its initialised data. Its first six
// bytes are the only copy of the marker in the program: any other copy placed
// earlier in the executable would be found instead of the block. Writable only
// so that it stays in initialised data; nothing changes it at run time.
extern uint8_t default_block[CONFIG_RECORD_SIZE];

// The default block as a record: the start of every record read from a batch
// file, and the colours and style of viewcfg's own dialogs and menus. Filled
// from default_block when the program starts; not for use in static initialisers.
extern const ConfigRecord default_record;

// The record as the 215 bytes of a block, and back.
void record_encode(const ConfigRecord &record, uint8_t *bytes);
void record_decode(const uint8_t *bytes, ConfigRecord &record);

// The search reads the file in chunks of this many bytes.
constexpr size_t FIND_BLOCK_CHUNK = 256 * 1024;

// Offset of the first block in an open binary stream, counted from the stream's
// current position, which is where the search starts; 0 when the marker does not
// occur (a marker right at the start also gives 0: such a file holds no block).
// Offsets are 64-bit, so a block past 4 GiB is found where it is. The file is
// read in chunks of `chunk` bytes (tests pass small ones to put chunk borders
// inside the marker); holes of a sparse file, which read as zero bytes and so
// hold no part of the marker, are skipped. The stream is left where it started.
uint64_t record_find_block(FILE *file, size_t chunk = FIND_BLOCK_CHUNK);

// How an in-place write ended.
enum WriteOutcome {
    WRITE_DONE,     // every byte written
    WRITE_UNDONE,   // the write failed, and the file holds its old bytes again
    WRITE_DAMAGED,  // the write failed, and the old bytes could not all be put back
};

// Writes n bytes at `offset` of an open file in place of the bytes there; with
// `cut`, the file then ends after them. The old bytes are read first and kept:
// a write that fails part way (a file size limit, a full disc, an I/O error)
// puts back what it changed and the file's old length. SIGXFSZ is ignored while
// it writes, so a size limit fails the write instead of ending the program.
WriteOutcome record_write_in_place(FILE *file, uint64_t offset, const uint8_t *bytes, size_t n,
                                   bool cut);

// How a load, save or output check ended: whether it did what was asked, and
// what the program says about it on standard output, exactly, line breaks
// included (empty when there is nothing to say).
struct RecordResult {
    bool ok = false;
    std::string message;
};

// Fills record from an open input file of the given kind; the message says why
// it cannot. `viewer` is the name by which a batch line starts the viewer (its
// first word): a batch line that names a program sets it, anything else keeps it.
RecordResult record_load(FILE *file, FileKind kind, ConfigRecord &record, std::string &viewer);

// Sets the STYLE_FIXED bits of record.style and writes the record to an open
// output file: in place of the first block of an executable (open for update),
// or as the batch line of a batch file (open for update; the line replaces the
// file's first line, the lines after it kept), whose first word is `viewer`.
// The message gives the outcome; ok when the output was written. A write that fails leaves the old bytes in place
// (record_write_in_place).
RecordResult record_save(FILE *file, FileKind kind, ConfigRecord &record, const std::string &viewer);

// Checks, before any editing, that record_save can write this output: an
// executable must hold a whole block; a batch line must be able to carry the
// words as they were loaded (the viewer name, the deck name and a context the
// viewer starts by), as batch_words_refusal tells. When not, the message is the
// one record_save would give.
RecordResult record_check_output(FILE *file, FileKind kind, const ConfigRecord &record,
                                 const std::string &viewer);

// Opens a file a configuration is read from (a viewer executable or a batch
// file) as a stream of `mode` ("r" or "rb"): only a regular file, opened
// without waiting, so that a FIFO, a device or a directory named as one is
// refused at once. Null with the reason (the system's, "Is a directory" or
// RECORD_NOT_REGULAR).
constexpr char RECORD_NOT_REGULAR[] = "Not a regular file";
FILE *record_open_read(const std::string &path, const char *mode, std::string &reason);

// True when the fields the user edits differ: style, colors, color_mode,
// mouse_mode, snow_mode, history, hotkey_scan, hotkey_mask, card_number,
// context_mode and the context string.
bool record_differs(const ConfigRecord &a, const ConfigRecord &b);
