// Compiler driver of mkdeck: one run over its arguments. It owns the run's
// Compilation (compiler/compilation.h): reads the options into it, opens the
// card file and creates the deck, runs pass 1, the global menu and pass 2,
// completes the deck header, prints the totals and keeps or deletes the deck.
// Calls: the options, both passes, the global menu, the keyword table, the
// record store, the card index, the Huffman coder, the path utilities, the
// diagnostics reporter, the console, the deck file, the tag files and the
// watch.
#pragma once

#include "compiler/options.h"

// One run of mkdeck over its arguments, after the console is open (argv[0] is
// the program name). The options start from `defaults` (what the command line
// cannot set, such as the output directory, comes from there). Returns the exit
// status: 1 for the early failures (usage, path, open, create), 0 after
// "Compilation complete", 2 after "Compilation not completed". Each call is a
// run of its own: nothing of one run reaches the next. With --watch the run is
// repeated at each save of the card file until a signal ends the watch
// (compiler/watch.h): status 0 after SIGINT.
int mkdeck_main(int argc, char **argv, const CompileOptions &defaults = CompileOptions{});
