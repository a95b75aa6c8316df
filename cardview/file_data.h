// What a link's file data names: the text a card source writes after $FILE,
// $EXEC or $EXPT (at most 79 bytes). A deck is untrusted, so the data is
// taken as it stands and nothing in it is expanded: no shell sees it, "~",
// "$NAME" and patterns are plain characters. Blanks (spaces and tabs) around
// it are dropped; a byte below 20h other than a tab is refused, since the
// system would cut a name at a NUL and a control byte in a name is never what
// an author meant. A relative name is taken from the deck's directory; an
// absolute one stands as written.
// Calls: the C library and POSIX only.
#pragma once

#include <string>
#include <vector>

// The file a $FILE or $EXPT link names: its path (the deck's directory in
// front of a relative name); false with the reason when the data names none
// or holds a control byte.
bool file_data_path(const std::string &deck_dir, const std::string &data, std::string &path,
                    std::string &error);

// A program line of an $EXEC link: the words of the data split at blanks, the
// first the program. The program is run directly (never through a shell) with
// the words as its arguments, in the deck's directory.
struct ProgramLine {
    std::string program;            // the file that runs: a path
    std::vector<std::string> args;  // args[0] is the program word as written
    std::string dir;                // the working directory: the deck's
};

// The program line of the data. A program word with a "/" is a path (taken
// from the deck's directory when relative); a word without one is looked up
// in the directories of `path_env` (the PATH value; null: the system's
// default, "/usr/local/bin:/usr/bin:/bin"), relative ones taken from the
// deck's directory, as the system's own lookup does in the directory the
// program runs in. False with the reason when the data is empty, holds a
// control byte, or names no program that can be run.
bool file_data_program(const std::string &deck_dir, const std::string &data, const char *path_env,
                       ProgramLine &line, std::string &error);

// A word or a path as a question shows it, so that what the reader sees is
// what is used: as it is, or quoted when it is empty, holds a quote or a
// backslash, begins or ends with a blank, or holds FFh, the byte that shows
// as a blank on the page. In the quotes " and \ are escaped with a
// backslash and FFh is written \xFF.
std::string file_data_quoted(const std::string &text);

// The words of a program line shown one after another, each as
// file_data_quoted shows it (a blank cannot occur in a word).
std::string file_data_shown(const std::vector<std::string> &args);
