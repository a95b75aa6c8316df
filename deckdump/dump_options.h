// deckdump's command line: one parser for every mode, its usage lines and
// help text, and the exit statuses the modes end with.
//
//   deckdump DECK                     headers, menu, every card, keywords
//   deckdump --check DECK             one line per fault
//   deckdump --links DECK             link graph report
//   deckdump --card NAME|NUMBER DECK  one card
//   deckdump --html DIR [--config FILE] [--html-files] DECK
//                                     the deck as a web site in DIR
//   deckdump --help | --version       the help text or the version, status 0
//
// Calls nothing of the deck.
#pragma once

#include <iosfwd>
#include <string>

// Exit status: 0 for a sound deck (or a site written), 1 when faults were
// found, 2 when the file cannot be read, the arguments or the card asked for
// are wrong, or a site cannot be made.
constexpr int DUMP_SOUND = 0;
constexpr int DUMP_FAULTS = 1;
constexpr int DUMP_FAILED = 2;

enum class DumpMode { Dump, Check, Links, Card, Html, Help, Version };

struct DumpOptions {
    DumpMode mode = DumpMode::Dump;
    std::string deck;
    std::string card;      // --card: a card's name or number
    std::string site_dir;  // --html: the site's folder
    std::string config;    // --html --config: the viewer configuration
    bool copy_files = false;  // --html --html-files
};

// Reads the words after the program's name. The mode word comes first:
// --check, --links and --card NAME take one DECK after them; --html takes DIR
// and DECK in that order with --config FILE and --html-files anywhere among
// them; --help and --version stand alone. False for anything else, with
// options.mode telling which usage line to show.
bool dump_options_parse(int argc, char **argv, DumpOptions &options);

// The usage lines of the mode that was being read (the site's line alone for
// --html, both lines otherwise), and the help text.
void dump_options_usage(DumpMode mode, std::ostream &out);
void dump_options_help(std::ostream &out);
