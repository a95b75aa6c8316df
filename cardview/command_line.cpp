// cardview's command line over the batch line reader.
// Calls: the batch line reader and the path utilities.
#include "cardview/command_line.h"

#include <cstdio>
#include <cstring>

#include "deckpath/path.h"
#include "helpkit_version.h"
#include "viewerconf/batch.h"

namespace {

// The long options, taken before the batch options are applied so that the
// --config line lies under the command line wherever it is written.
struct Sorted {
    std::vector<std::string> words{"cardview"};  // batch options and the names, in order
    std::vector<std::string> names;              // names after "--"
};

bool command_line_long(const std::vector<std::string> &args, size_t &i, CommandLine &c) {
    const std::string &a = args[i];
    if (a == "--help") c.help = true;
    else if (a == "--no-exec") c.no_exec = true;
    else if (a == "--full") c.full = true;
    else if (a == "--plain") c.plain = true;
    else if (a == "--follow") c.follow = true;
    else if (a == "--no-reload") c.no_reload = true;
    else if (a == "--version") c.version = true;
    else if (a.rfind("--config=", 0) == 0) c.config = a.substr(9);
    else if (a == "--config") {
        if (i + 1 >= args.size()) {
            c.error = "option --config needs a file";
            return false;
        }
        c.config = args[++i];
    } else {
        c.error = "unknown option " + a;
        return false;
    }
    return true;
}

bool command_line_sort(const std::vector<std::string> &args, CommandLine &c, Sorted &s) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "--") {
            s.names.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            return true;
        }
        if (a.rfind("--", 0) == 0) {
            if (!command_line_long(args, i, c)) return false;
            continue;
        }
        s.words.push_back(a);
    }
    return true;
}

// The --config file's first line over the settings; its deck word lands in
// deck_name, where it names the deck when the command line does not.
bool command_line_config(CommandLine &c) {
    std::string reason;
    FILE *file = record_open_read(c.config, "r", reason);
    if (!file) {
        c.error = c.config + ": cannot open: " + reason;
        return false;
    }
    BatchLineWords line = batch_read_line(file);
    std::fclose(file);
    // The first word is the program the batch file starts, never an option. A
    // line beyond the limits of the batch line is refused at its first word
    // past them, as viewcfg refuses it.
    int bad = batch_apply_words(line.words, c.settings, line.limit);
    if (bad != 0) {
        const size_t at = static_cast<size_t>(bad);
        c.error = c.config + ": invalid batch line at word " + std::to_string(bad) +
                  (at < line.words.size() ? " (\"" + line.words[at] + "\")" : "");
        return false;
    }
    return true;
}

// The batch options of the command line over the settings; the other words
// are the deck and the word, in that order.
bool command_line_options(const Sorted &s, CommandLine &c, std::vector<std::string> &names) {
    for (size_t i = 1; i < s.words.size(); ++i) {
        const std::string &w = s.words[i];
        if (w.size() < 2 || w[0] != '-') {
            names.push_back(w);
            continue;
        }
        size_t bad = 0;
        int used = batch_take_option(s.words, i, c.settings, bad);
        if (used == 0) {
            c.error = bad == i ? "unknown option or missing value: " + w
                               : "value not accepted: " + s.words[bad];
            return false;
        }
        i += static_cast<size_t>(used) - 1;
    }
    names.insert(names.end(), s.names.begin(), s.names.end());
    return true;
}

}  // namespace

CommandLine command_line_read(const std::vector<std::string> &args, const ConfigRecord &base) {
    CommandLine c;
    c.settings = base;
    Sorted sorted;
    if (!command_line_sort(args, c, sorted)) return c;
    if (c.help || c.version) return c;
    if (!c.config.empty() && !command_line_config(c)) return c;
    std::vector<std::string> names;
    if (!command_line_options(sorted, c, names)) return c;
    if (names.size() > 2) {
        c.error = "too many names: " + names[2];
        return c;
    }
    if (!names.empty()) c.deck = names[0];
    else c.deck.assign(c.settings.deck_name, strnlen(c.settings.deck_name, CONFIG_TEXT_SIZE));
    if (names.size() == 2) c.word = names[1];
    if (c.deck.empty()) {
        c.error = "no deck named";
        return c;
    }
    path_default_ext(c.deck, ".dck");
    return c;
}

std::string command_line_usage() {
    return "Usage: cardview [options] [deck] [word]\n"
           "Shows a compiled help deck (\".dck\" is assumed when the name has no extension).\n"
           "\n"
           "Options (those of the viewer's batch line, as viewcfg writes it):\n"
           "  -a STYLE B T TI H C S A  window style word and colours: border, text, title,\n"
           "                           hot link, cold link, scroll bar, arrow\n"
           "  -m                       monochrome colours (with -a: the colours as given)\n"
           "  -nm, -ma, -mi            no mouse, mouse assumed on, mouse turned on\n"
           "  -s, -ns                  snow control (no meaning on a terminal)\n"
           "  -k SCAN MASK             pop-up hot key\n"
           "  -h DEPTH                 history depth, 2 to 100\n"
           "  -n CARD                  start at card CARD (0 first, -1 last, -2 where the\n"
           "                           deck was last closed)\n"
           "  -d CARD                  the card for a start by context that finds nothing\n"
           "  -c WORD, -r              start by context: the word given, the word after the deck\n"
           "                           (a card of that name, else a keyword equal to it, else\n"
           "                           one beginning with it, else the -d card)\n"
           "  --config FILE            the settings of a batch file's first line (the command\n"
           "                           line wins over it, it wins over the executable's block)\n"
           "  --no-exec                no $EXEC link runs a program (each says it is off)\n"
           "  --full                   the card window fills the terminal (f switches)\n"
           "  --plain                  the frame, bars and shadow in ASCII (+ - |)\n"
           "  --follow                 after the deck file is replaced and read again, go to\n"
           "                           the first card whose text changed\n"
           "  --no-reload              do not watch the deck file (it is read again, in place,\n"
           "                           each time it is replaced)\n"
           "  --help, --version\n"
           "\n"
           "Keys: F1 or ? in the viewer lists them. Exit status: 0 after quitting, 1 when\n"
           "the deck cannot be opened, 2 for a usage error.\n";
}

std::string command_line_version() { return std::string("cardview (helpkit) ") + HELPKIT_VERSION + "\n"; }
