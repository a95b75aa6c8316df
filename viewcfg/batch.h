// The batch option line: a viewer command line on the first line of a DOS batch
// file, written from a configuration record and read back into one. Calls the
// configuration record (its layout and default block) and the C stream library.
#pragma once

#include <cstdio>
#include <string>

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
