// cardview's command line: `cardview [options] [deck] [word]`. The options of
// the batch line are read by the same reader as viewcfg's batch files, so that
// a line viewcfg writes (with "%1" replaced by a deck) is a valid command line;
// `--config FILE` takes the first line of such a batch file. The settings are
// layered: the block of the executable, then the --config line, then the
// command line, later ones winning.
// Calls: the batch line reader and the path utilities.
#pragma once

#include <string>
#include <vector>

#include "viewerconf/config_record.h"

struct CommandLine {
    ConfigRecord settings{};
    std::string deck;        // the deck file to open, ".dck" added when it has no extension
    std::string word;        // the word after the deck (the context of the start by context)
    std::string config;      // the --config file, if any
    bool no_exec = false;    // --no-exec: no $EXEC link runs a program
    bool full = false;       // --full: the card window fills the terminal
    bool plain = false;      // --plain: the frame, bars and shadow in ASCII
    bool follow = false;     // --follow: after a reload, the first card whose text changed
    bool no_reload = false;  // --no-reload: the deck file is not watched
    bool help = false;       // --help: the usage text, exit 0
    bool version = false;    // --version
    std::string error;       // a usage error: its message; empty when the line is fine
};

// Reads the arguments (argv[0] is the program) over `base`, the settings of the
// executable's block.
CommandLine command_line_read(const std::vector<std::string> &args, const ConfigRecord &base);

// The usage text.
std::string command_line_usage();

// The --version line: "cardview (helpkit) " and the kit's version.
std::string command_line_version();
