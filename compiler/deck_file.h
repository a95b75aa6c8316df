// The deck's file while mkdeck writes it: a new temporary file in the deck's
// directory, renamed over the deck's name only when the compilation is
// complete, and removed otherwise, also when SIGINT, SIGTERM or SIGHUP end
// the run. So the deck's name holds the old deck or the complete new one,
// never a mix; a symlink or hard link of that name is replaced as a name and
// the file it led to is not touched.
// Calls: the record store, the deck layout (to tell a deck by its header),
// the console (to leave the terminal as it was when a signal ends the run)
// and the system's file and signal calls.
#pragma once

#include <cstdint>
#include <string>

struct RecordStore;

// Creates the temporary file beside `deck_name` (".<deck name>-" and six
// characters: a hidden name that no deck has) and opens `store` on it with a
// fresh header. From then on until deck_file_release, SIGINT, SIGTERM and
// SIGHUP remove the temporary file while there is one, leave the terminal as
// it was and end the program as the signal does (a signal the program was
// started with ignored stays ignored). Returns 0, or RC_OPEN or RC_IO with
// nothing left behind and the signals as they were: also when `deck_name` is
// a directory, which no file can be renamed over.
int16_t deck_file_create(RecordStore &store, const std::string &deck_name);

// The temporary file's path while there is one, else "".
const std::string &deck_file_temp_path();

// Once the store is closed: renames the temporary file over the deck's name,
// with the signals held back, so that a signal finds the old deck or the new
// one under the name and no temporary file left. Returns 0, or RC_IO when the
// rename failed (the temporary file is removed then).
int16_t deck_file_install();

// Removes the temporary file, if there is one (the store closed first). The
// deck's name is not touched.
void deck_file_discard();

// At the end of a run: deck_file_discard, and the signals handed back.
void deck_file_release();

// After a compilation whose source made no deck: removes the deck's name
// when it holds a deck, so that no deck is left that looks current. Only a
// regular file (or a symlink to one: the name only, what it leads to is not
// touched) whose store header reads as a deck's is removed; anything else
// under the name (the author's thesis.md named by --output, a directory, a
// FIFO, a device) stays.
void deck_file_remove_stale(const std::string &deck_name);
