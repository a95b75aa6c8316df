// The batch option line: a viewer command line on the first line of a DOS batch
// file, written from a configuration record and read back into one, and the
// option reader that the viewer's own command line goes through too. Calls the
// configuration record (its layout and default block) and the C stream library.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "viewcfg/config_record.h"

constexpr int BATCH_LINE_MAX = 126;  // characters of the first line that are read
constexpr int BATCH_WORD_MAX = 30;   // words taken from the line

// The first word of a written batch line: the name by which the batch file starts
// the viewer. Starts as "cardview"; loading an executable or a batch line sets it.
extern std::string viewer_name;

// Why a record cannot be written as a batch line, or an empty string when it can.
// A word that holds white space, a control character or one of & | < > ^ " %
// would change what the command interpreter runs; a line longer than
// BATCH_LINE_MAX would not read back whole.
std::string batch_refusal(const ConfigRecord &record);

// The batch line of a record, without its line break.
std::string batch_line(const ConfigRecord &record);

// Writes the batch line with CR LF to a file open for writing. Prints the reason
// on standard output and writes nothing when batch_refusal gives one; false then,
// and when the stream reports a write error.
bool write_batch(FILE *file, const ConfigRecord &record);

// Reads the first line of a file open for reading (CR LF or LF) into record,
// which starts as a copy of default_record; sets viewer_name from a first word
// that is not an option. Returns 0, or the position (the program word is 0) of
// the first word it cannot accept: an unknown option, an option missing value
// words, or a word longer than its field.
int read_batch(FILE *file, ConfigRecord &record);

// The words of a batch file's first line (at most BATCH_LINE_MAX characters,
// BATCH_WORD_MAX words), split at white space.
std::vector<std::string> batch_read_words(FILE *file);

// Applies words[1] onward to record, which keeps whatever the words do not set:
// options with their value words, any other word as the deck (batch_take_deck).
// Returns 0, or the position of the first word it cannot accept, as read_batch.
int batch_apply_words(const std::vector<std::string> &words, ConfigRecord &record);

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
