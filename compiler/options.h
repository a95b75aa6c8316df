// Options of one compilation: the settings the command line gives, and where
// the deck is written.
// Calls: nothing (options.cpp: the source reader's tab size limit, the UTF-8
// conversion).
#pragma once

#include <string>

struct MessageSink;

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
    // The options that begin with "--", all of them off unless given.
    bool werror = false;        // --werror: a warning fails the compilation as an error does
    bool gnu_messages = false;  // --gnu-messages: "FILE:LINE: warning: TEXT" on one line
    bool utf8 = false;          // --utf8: the card file is UTF-8, turned into code page 437
    bool tags = false;          // --tags: a "tags" file for Vim beside the deck
    bool etags = false;         // --etags: a "TAGS" file for Emacs beside the deck
    bool watch = false;         // --watch: compile again at each save of the card file
    // --output PATH as given: the deck goes into the directory PATH names, or
    // is the file PATH (".dck" assumed when it has no extension); empty for
    // the current directory (or output_dir).
    std::string output;
    // A caller compiling in-process may take the warnings and errors itself
    // (compiler/diagnostics.h); no argument sets it. Null: they are printed.
    MessageSink *message_sink = nullptr;
};

// What the command line asks for.
enum class OptionsAction {
    compile,  // compile the card file
    usage,    // print the usage text (status 1)
    help,     // --help: print the help text (status 0)
    version,  // --version: print the version (status 0)
};

// Reads the arguments argv[1..argc) left to right into the options; the card
// file argument (the last non-option) into card_argument. The usage text is
// due for a value-taking option without its value (the last argument), or -cc
// / -lm / --output with an empty one, or a -cc / -lm value whose character
// (under --utf8: the first character, UTF-8) is no one code page 437 byte; an
// empty -ts value reads as 0 like any other text. --help and --version end the reading where they
// stand. The options of one dash are compared without regard to case, those
// of two dashes exactly; any other argument is the card file, "-xyz" and
// "--xyz" too.
OptionsAction options_read(CompileOptions &options, int argc, char **argv, std::string &card_argument);
