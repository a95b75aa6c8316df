// The batch option line: a viewer command line on the first line of a DOS batch
// file, written from a configuration record and read back into one, and the
// option reader that the viewer's own command line goes through too. Calls the
// configuration record (its layout, default block and in-place writer) and the C
// stream library. The viewer name, the line's first word, is the caller's: it
// is passed in to be written and handed back when a line is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "viewerconf/config_record.h"

constexpr int BATCH_LINE_MAX = 126;  // characters of the first line that are read
constexpr int BATCH_WORD_MAX = 30;   // words taken from the line

// batch_read's result when the program word itself (position 0) is refused.
constexpr int BATCH_BAD_PROGRAM = -1;

// The first word of a written batch line, the name by which the batch file
// starts the viewer, until an executable or a batch line gives another.
constexpr char BATCH_DEFAULT_VIEWER[] = "cardview";

// True for a character no word of a batch line may hold: white space, a control
// character, or one that the DOS command interpreter or a POSIX shell acts on
// (& | < > ^ " % ; ` $ ( ) ' \ * ? [ ] ~ # ! { }).
bool batch_char_unsafe(uint8_t c);

// Why a record cannot be written as a batch line, or an empty string when it can.
// A word that holds a character batch_char_unsafe refuses would change what the
// command interpreter runs; a deck or viewer name beginning with "-" would read
// as an option; a line longer than BATCH_LINE_MAX would not read back whole.
// `viewer` is the line's first word.
std::string batch_refusal(const ConfigRecord &record, const std::string &viewer);

// As batch_refusal for the words that the editing screen cannot change: the
// viewer name and the deck name.
std::string batch_fixed_refusal(const ConfigRecord &record, const std::string &viewer);

// As batch_refusal for the words of the line alone: the viewer name, the deck
// name and, when the record starts by context, the context. What a loaded
// record is checked against before the editing screen opens, so that no
// edits are made for a save that would be refused.
std::string batch_words_refusal(const ConfigRecord &record, const std::string &viewer);

// The batch line of a record that starts the viewer by the name `viewer`,
// without its line break.
std::string batch_line(const ConfigRecord &record, const std::string &viewer);

// Makes the batch line with CR LF the first line of a file open for update, in
// place of the first line it had (up to and with its line break, or the whole
// file when it has none); the lines after it stay byte for byte
// (record_write_in_place: a write that fails puts the old contents back). Writes
// nothing when batch_refusal gives a reason, which is then the message (with its
// line break); not ok then, and when the write fails. The message is empty
// after a write.
RecordResult batch_write(FILE *file, const ConfigRecord &record, const std::string &viewer);

// Reads the first line of a file open for reading (CR LF or LF) into record,
// which starts as a copy of default_record; sets `viewer` from a first word that
// is not an option, and leaves it alone otherwise. Returns 0, or the position
// (the program word is 0) of the first word it cannot accept: an unknown option,
// an option missing value words, a word longer than its field, or the first word
// past the thirtieth or reaching past the line's first BATCH_LINE_MAX
// characters. That position is BATCH_BAD_PROGRAM for the program word.
int batch_read(FILE *file, ConfigRecord &record, std::string &viewer);

// The message for a line batch_read refused at position `bad` (not 0),
// without a line break: "Invalid batch file format at argument N", N the
// word's position, 0 for the program word. Every reader of a batch file
// reports a bad line with it.
std::string batch_read_message(int bad);

// batch_apply_words' limit when every word of the line is within the limits.
constexpr size_t BATCH_NO_LIMIT = static_cast<size_t>(-1);

// The words of a batch file's first line, split at white space: those in its
// first BATCH_LINE_MAX characters (a word the limit cuts included, cut), and
// `limit`, the position of the first word beyond the limits (the first past the
// thirtieth, or the first reaching past those characters), or BATCH_NO_LIMIT.
struct BatchLineWords {
    std::vector<std::string> words;
    size_t limit = BATCH_NO_LIMIT;
};
BatchLineWords batch_read_line(FILE *file);

// The words of a batch file's first line that lie within the limits (at most
// BATCH_LINE_MAX characters, BATCH_WORD_MAX words); the words beyond them are
// left out. batch_read_line says where such words begin.
std::vector<std::string> batch_read_words(FILE *file);

// Applies words[1] onward to record, which keeps whatever the words do not set:
// options with their value words, any other word as the deck (batch_take_deck).
// Returns 0, or the position of the first word it cannot accept, as batch_read.
// With a limit (batch_read_line's), the line is read whole or refused: words
// from the limit on are refused at the limit, and so is an option whose value
// words reach there.
int batch_apply_words(const std::vector<std::string> &words, ConfigRecord &record,
                      size_t limit = BATCH_NO_LIMIT);

// Applies the option at words[at] (a word beginning with "-") and the value
// words it consumes to record. Returns the number of words taken (the option
// and its values), or 0 with `bad` set to the position of the word that cannot
// be accepted: an unknown option, one whose value words are missing, or a
// value longer than its field.
int batch_take_option(const std::vector<std::string> &words, size_t at, ConfigRecord &record,
                      size_t &bad);

// A deck word: "%1" empties deck_name, any other word is copied into it; false
// when it is longer than the field.
bool batch_take_deck(const std::string &word, ConfigRecord &record);
