// Options of one compilation: the settings the command line gives, and where
// the deck is written.
// Calls: nothing (options.cpp: the source reader's tab size limit).
#pragma once

#include <string>

constexpr int TAB_SIZE_DEFAULT = 8;

struct CompileOptions {
    int tab_size = TAB_SIZE_DEFAULT;  // -ts: columns per tab stop, 0..80 (0: a tab is one space)
    bool old_style = false;           // -os: old-style input (cards may end at any command)
    bool extra_stats = false;         // -st: print the extra statistics
    // -cc and -lm: the command character and link marker both passes start
    // from; the commands of the source change the reader's copies.
    char command_char = '#';
    char link_marker = '!';
    // Directory the deck is written to; empty for the current directory, as
    // mkdeck runs. No argument sets it: a caller compiling in-process (the
    // fuzz target) gives it with the options the command line starts from.
    std::string output_dir;
};

// Reads the arguments argv[1..argc) left to right into the options; the card
// file argument (the last non-option) into card_argument. Returns false when
// the usage text is due: a value-taking option without its value (the last
// argument), or -cc / -lm with an empty one (no character to take). An empty
// -ts value reads as 0 like any other text.
bool options_read(CompileOptions &options, int argc, char **argv, std::string &card_argument);
