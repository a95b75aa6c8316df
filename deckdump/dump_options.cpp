// deckdump's command line: the words of every mode in one pass.
#include "deckdump/dump_options.h"

#include <ostream>
#include <string_view>
#include <vector>

namespace {

// The usage message and the help text both take their synopses from these two strings.
constexpr char DUMP_SYNOPSIS[] = "deckdump [--check | --links | --card NAME|NUMBER] DECK";
constexpr char SITE_SYNOPSIS[] = "deckdump --html DIR [--config FILE] [--html-files] DECK";

// A word that is a DIR, DECK or NAME: not an option. An empty word is one in
// the report modes (it names no deck, as the load then says), not in --html.
bool dump_options_positional(std::string_view word, DumpMode mode) {
    // The empty case is decided first because word[0] must not be read on an empty view. A lone
    // "-" counts as an option and is therefore refused as a name.
    return word.empty() ? mode != DumpMode::Html : word[0] != '-';
}

}  // namespace

// Starts from fresh options, so nothing is left from an earlier parse. On false the options may be
// partly filled and should not be used.
bool dump_options_parse(int argc, char **argv, DumpOptions &options) {
    options = DumpOptions{};
    // Skips the program name. With argc 0 both ends of the range are argv, which gives an empty
    // list and not a range that runs backwards.
    const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    // Help and version count only as the sole word. In "--help DECK" the first word reaches the
    // loop below, is not a positional there and makes the parse fail.
    if (words.size() == 1 && words[0] == "--help") {
        options.mode = DumpMode::Help;
        return true;
    }
    if (words.size() == 1 && words[0] == "--version") {
        options.mode = DumpMode::Version;
        return true;
    }
    size_t i = 0;
    // A mode word is recognised only in first place. In "DECK --check" the second word is refused
    // by the loop below.
    if (!words.empty()) {
        const std::string_view first = words[0];
        if (first == "--html" || first == "--check" || first == "--links") {
            options.mode = first == "--html" ? DumpMode::Html : first == "--check" ? DumpMode::Check : DumpMode::Links;
            i = 1;
        } else if (first == "--card") {
            options.mode = DumpMode::Card;
            if (words.size() < 2) return false;
            // The word after --card is taken as it stands, even if it starts with "-", so a card
            // with such a name can be asked for.
            options.card = std::string(words[1]);
            i = 2;
        }
    }
    const bool site = options.mode == DumpMode::Html;
    std::vector<std::string> positional;
    for (; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // As the last word, --config has no value to take. It then falls through to the final
        // branch and fails, since it starts with "-". If it is given twice, the later file wins.
        if (site && word == "--config" && i + 1 < words.size()) {
            options.config = std::string(words[++i]);
        } else if (site && word == "--html-files") {
            options.copy_files = true;
        } else if (dump_options_positional(word, options.mode) && positional.size() < (site ? 2u : 1u)) {
            positional.emplace_back(word);
        } else {
            return false;
        }
    }
    // The loop refuses surplus words, so this catches missing ones. "--html out my.deck" gives two
    // positionals, out as the directory and my.deck as the deck. In other modes the only one is
    // the deck, so back() fits both cases.
    if (positional.size() != (site ? 2u : 1u)) return false;
    if (site) options.site_dir = positional[0];
    options.deck = positional.back();
    return true;
}

// For --html only its own synopsis is shown, for every other mode both.
void dump_options_usage(DumpMode mode, std::ostream &out) {
    if (mode == DumpMode::Html) {
        out << "usage: " << SITE_SYNOPSIS << "\n";
        return;
    }
    out << "usage: " << DUMP_SYNOPSIS << "\n"
        << "       " << SITE_SYNOPSIS << "\n";
}

void dump_options_help(std::ostream &out) {
    // Passing Dump makes the usage print both synopses above the help text.
    dump_options_usage(DumpMode::Dump, out);
    out << "Prints, checks and cross-references a compiled deck.\n"
           "\n"
           "  deckdump DECK                     headers, menu, every card, keywords, faults\n"
           "  deckdump --check DECK             one line per fault, then sound or the count\n"
           "  deckdump --links DECK             cards nothing reaches, cards without links,\n"
           "                                    the targets of each card, the files its\n"
           "                                    links name (found or not), and the cards\n"
           "                                    whose name repeats an earlier card's\n"
           "  deckdump --card NAME|NUMBER DECK  one card, decoded\n"
        << "  " << SITE_SYNOPSIS << "\n"
        << "                                    the deck as a web site in DIR, colours\n"
           "                                    from a viewer configuration, with copies\n"
           "                                    of the files its links name\n"
           "  deckdump --help                   this text\n"
           "  deckdump --version                the version\n"
           "\n"
           "Exit status: 0 for a sound deck, 1 when faults were found, 2 when the deck\n"
           "cannot be read, the arguments are wrong or --card names no card.\n";
}
