// Compiler driver: the command line, the card and deck file names, the two
// passes with the global menu between them, the final header writes with their
// clamps, the totals and statistics, and the deck put under its name, or
// deleted after errors.
#include "compiler/driver.h"

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/card_file.h"
#include "compiler/compilation.h"
#include "compiler/console.h"
#include "compiler/deck_file.h"
#include "compiler/global_menu.h"
#include "compiler/pass1.h"
#include "compiler/pass2.h"
#include "compiler/tag_file.h"
#include "compiler/watch.h"
#include "decklib/deck_records.h"
#include "deckwrite/diag.h"
#include "deckwrite/huff.h"
#include "deckpath/path.h"
#include "decklib/result_code.h"
#include "helpkit_version.h"

namespace {

const char USAGE[] =
    "Usage: mkdeck <options> cardfile\n"
    "Options:\n"
    "  -ts n  Sets tab size to n columns\n"
    "  -os Allow old-style of input format\n"
    "  -st Prints extra statistics\n"
    "Extension of '.txt' assumed on cardfile\n";

// --help: every option, those the usage text leaves out included.
const char HELP[] =
    "Usage: mkdeck <options> cardfile\n"
    "Compiles a card source into a deck: the card file's base name with \".dck\",\n"
    "written in the current directory (or where --output says).\n"
    "Options:\n"
    "  -ts n           Sets tab size to n columns (0 to 80; default 8)\n"
    "  -os             Allow old-style of input format\n"
    "  -st             Prints extra statistics\n"
    "  -cc c           Command character c (default #)\n"
    "  -lm c           Link marker c (default !)\n"
    "  --gnu-messages  Messages as FILE:LINE: warning: TEXT, one line each\n"
    "  --werror        Warnings count as errors: no deck, exit status 2\n"
    "  --utf8          The card file is UTF-8 (else code page 437 bytes)\n"
    "  --output PATH   The deck goes into the directory PATH, or is the file PATH\n"
    "                  (\".dck\" assumed when it has no extension)\n"
    "  --tags          Also writes a tags file for Vim beside the deck: each card\n"
    "                  name, and each keyword that names no card, to its card line\n"
    "  --etags         Also writes a TAGS file for Emacs beside the deck (the same)\n"
    "  --watch         Compiles again each time the card file is saved, until\n"
    "                  interrupted (Ctrl-C ends it with exit status 0)\n"
    "  --help          Prints this text\n"
    "  --version       Prints the version\n"
    "Extension of '.txt' assumed on cardfile\n"
    "Exit status: 0 compilation complete, 1 usage or files, 2 not completed\n";

// The card file as messages in the located form name it: the argument as
// given, with ".txt" when it has no extension; "mkdeck" when none was given.
std::string driver_card_file_as_named(const std::string &argument) {
    if (argument.empty()) return "mkdeck";
    std::string name = argument;
    return path_default_ext(name, ".txt");
}

// The deck's name: the card file's base name up to its last "." and ".dck",
// in the current directory (or in the options' output directory); with
// --output, in the directory it names, or the file it names with ".dck"
// assumed.
std::string driver_deck_name(const std::string &path, const CompileOptions &options) {
    std::string base = path_base_name(path);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    base += ".dck";
    std::string output = options.output;
    if (output.empty()) return options.output_dir.empty() ? base : options.output_dir + "/" + base;
    struct stat st;
    if (output.back() == '/' || (::stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return output.back() == '/' ? output + base : output + "/" + base;
    return path_default_ext(output, ".dck");
}

// True when the deck name names the card file itself, in any spelling: the
// name resolves, through symlinks or as a hard link, to the card file
// (compiling "help.dck" from the current directory, or --output naming the
// card file), which a deck must never take the place of.
bool driver_deck_is_card_file(int card_file, const std::string &deck) {
    struct stat card_stat, deck_stat;
    if (::fstat(card_file, &card_stat) != 0 || ::stat(deck.c_str(), &deck_stat) != 0) return false;
    return card_stat.st_dev == deck_stat.st_dev && card_stat.st_ino == deck_stat.st_ino;
}

// True when the name leads to something that is neither a regular file nor
// a directory (/dev/null, a FIFO, a terminal): no deck goes there, nor
// beside it with ".dck" added.
bool driver_no_place_for_deck(const std::string &name) {
    struct stat st;
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Steps 1 to 7 of a run: options, paths, files. Returns -1 to go on, else the
// exit status of an early failure.
int driver_open_files(Compilation &c, int argc, char **argv) {
    if (argc < 2) {
        diag_print("%s", USAGE);
        return 1;
    }
    std::string card_argument;
    switch (options_read(c.options, argc, argv, card_argument)) {
    case OptionsAction::usage: diag_print("%s", USAGE); return 1;
    case OptionsAction::help: diag_print("%s", HELP); return 0;
    case OptionsAction::version: diag_print("mkdeck (helpkit) %s\n", HELPKIT_VERSION); return 0;
    case OptionsAction::compile: break;
    }
    c.diag.located = c.options.gnu_messages;
    c.diag.sink = c.options.message_sink;
    c.diag.card_file = driver_card_file_as_named(card_argument);
    c.deck.size_to_biggest = !c.options.old_style;
    std::string &card_path = c.card_path;
    int &card_file = c.card_file;
    std::string &deck_name = c.deck_name;
    RecordStore &deck_store = c.deck.store;
    if (card_argument.empty() || !path_full(card_path, card_argument, ".txt")) {
        diagnostics_uncounted_error(c.diag, NO_LINE, "Invalid path or no path specified\n");
        return 1;
    }
    std::string refused;
    card_file = card_file_open(card_path, refused);
    if (card_file < 0) {
        if (refused.empty())
            diagnostics_uncounted_error(c.diag, NO_LINE, "Unable to open file %s\n", card_path.c_str());
        else
            diagnostics_uncounted_error(c.diag, NO_LINE, "Unable to open file %s: %s\n", card_path.c_str(),
                                        refused.c_str());
        return 1;
    }
    c.card_stamp = card_file_stamp(card_file);  // the card file as pass 1 reads it
    deck_name = driver_deck_name(card_path, c.options);
    // --output names where the deck goes: a name that is no place for one is
    // refused (a deck name of its own making that is a FIFO is replaced as a
    // name, as any other).
    for (const std::string &name : {c.options.output, c.options.output.empty() ? "" : deck_name}) {
        if (!driver_no_place_for_deck(name)) continue;
        diagnostics_uncounted_error(c.diag, NO_LINE, "Unable to create file %s: not a regular file or a directory\n",
                                    name.c_str());
        return 1;
    }
    // The deck goes into a new file of its own until it is complete; the
    // deck's name is not touched before then.
    if (driver_deck_is_card_file(card_file, deck_name) || deck_file_create(deck_store, deck_name) != RC_OK) {
        diagnostics_uncounted_error(c.diag, NO_LINE, "Unable to create file %s\n", deck_name.c_str());
        return 1;
    }
    return -1;
}

// Step 11: the final clamps and the fixed areas of the deck.
void driver_complete_deck(Compilation &c) {
    DeckBuild &deck = c.deck;
    DeckHeader &header = deck.header;
    RecordStore &store = deck.store;
    header.card_count = deck.card_index.card_count;
    header.max_card_size = deck.max_card_size;
    if (!deck.location_valid) header.win_x = header.win_y = -1;
    if (deck.size_to_biggest) {
        header.win_width = static_cast<int16_t>(
            deck.biggest_card_width > header.min_width ? deck.biggest_card_width : header.min_width);
        header.win_height = static_cast<int16_t>(
            deck.biggest_card_lines > header.min_height ? deck.biggest_card_lines : header.min_height);
    }
    if (header.win_width > deck.max_width) header.win_width = deck.max_width;
    if (header.win_height > deck.max_height) header.win_height = deck.max_height;
    header.min_width += 2;
    header.min_height += 2;
    if (deck.menu_length > 0) header.min_height += 2;

    int16_t rc = deck_write_header(store.file, header);
    if (rc < 0) deck_build_store_error(deck, c.diag, NO_LINE, rc, "writing deck header");
    rc = huff_write_tree(store.file, CODE_TREE_POS);
    if (rc < 0) deck_build_store_error(deck, c.diag, NO_LINE, rc, "writing code tree");
    store.header.format_version = FORMAT_VERSION;
    store.header.format_mark = FORMAT_MARK;
    rc = store_write_header(store);
    if (rc < 0) deck_build_store_error(deck, c.diag, NO_LINE, rc, "writing store header");

    if (deck.card_index.card_count != card_table_measured_total(c.cards))
        diagnostics_error(c.diag, NO_LINE, "Index cross check failed\n");
    if (deck.card_index.card_count == 0) diagnostics_error(c.diag, NO_LINE, "No cards in deck\n");
}

// Steps 12 and 13.
void driver_print_totals(const Compilation &c) {
    const DeckBuild &deck = c.deck;
    unsigned cards = deck.card_index.card_count;
    diag_print("Warnings       : %d\nErrors         : %d\n", c.diag.warning_count, c.diag.error_count);
    diag_print("Cards Processed: %u\n", cards);
    if (!c.options.extra_stats) return;
    const uint32_t keyword_count = c.keywords.keyword_count;
    const uint32_t link_count = c.links.link_count;
    diag_print("Avg card len   : %u bytes\n", cards ? static_cast<unsigned>(deck.total_card_bytes / cards) : 0u);
    diag_print("Max card len   : %u bytes\n", static_cast<unsigned>(deck.max_card_size));
    diag_print("Keywords       : %u (%u bytes)\n", keyword_count,
               keyword_count * uint32_t{KEYWORD_ENTRY_SIZE} + keyword_table_text_bytes(c.keywords));
    diag_print("Links          : %u (%u bytes)\n", link_count, link_count * uint32_t{LINK_FIXED_BYTES});
}

// Whether the compilation failed: an error was reported, or a warning under
// --werror.
bool driver_failed(const Compilation &c) {
    return c.diag.error_count > 0 || (c.options.werror && c.diag.warning_count > 0);
}

// Steps 14 and 15. Returns the exit status.
int driver_close_files(Compilation &c) {
    RecordStore &deck_store = c.deck.store;
    ::close(c.card_file);
    c.card_file = -1;
    int16_t rc = store_close(deck_store);
    if (rc < 0) {
        deck_build_store_error(c.deck, c.diag, NO_LINE, rc, "closing deck");
        uf_close(deck_store.file);
    }
    // The complete deck takes the deck's name; what the name held goes.
    if (!driver_failed(c) && deck_file_install() != RC_OK) {
        diagnostics_error(c.diag, NO_LINE, "Unable to create file %s\n", c.deck_name.c_str());
        c.deck.write_failed = true;
    }
    if (!driver_failed(c)) {
        diag_print("Compilation complete\n");
        std::fflush(stdout);
        return 0;
    }
    console_fail_line("Compilation not completed");
    deck_file_discard();
    // A deck the source could not make goes, so that none is left that looks
    // current; one that only lacked room to be written keeps the old deck. A
    // watch keeps the last good deck for the viewer until the source mends.
    if (!c.deck.write_failed && !c.options.watch) deck_file_remove_stale(c.deck_name);
    return 2;
}

int driver_compile(Compilation &c) {
    c.pass_number = 1;
    pass1_run(c);
    menu_compile(c);
    c.pass_number = 2;
    diag_console_write("\r\n");
    pass2_run(c);
    diag_print("\n");
    if (c.diag.error_count == 0) driver_complete_deck(c);
    tag_file_write_for(c, c.options.tags, c.options.etags);
    driver_print_totals(c);
    return driver_close_files(c);
}

// One compilation over the arguments, a run of its own.
int driver_run(int argc, char **argv, const CompileOptions &defaults) {
    // The reporter (decklib) is the process's: its progress line starts afresh.
    diag_reset();
    auto run = std::make_unique<Compilation>();
    run->options = defaults;
    int status = driver_open_files(*run, argc, argv);
    if (status < 0) status = driver_compile(*run);
    if (run->card_file >= 0) ::close(run->card_file);
    run->card_file = -1;
    deck_file_release();  // no temporary file is left, whichever way the run ended
    std::fflush(stdout);
    return status;
}

// --watch: the card file's full path when the arguments ask for a watch of a
// card file the run can name; "" otherwise (the run then reports as ever).
std::string driver_watched_path(int argc, char **argv, const CompileOptions &defaults, Diagnostics &diag) {
    CompileOptions options = defaults;
    std::string card_argument, card_path;
    if (argc < 2 || options_read(options, argc, argv, card_argument) != OptionsAction::compile || !options.watch)
        return "";
    if (card_argument.empty() || !path_full(card_path, card_argument, ".txt")) return "";
    diag.located = options.gnu_messages;
    diag.card_file = driver_card_file_as_named(card_argument);
    return card_path;
}

}  // namespace

int mkdeck_main(int argc, char **argv, const CompileOptions &defaults) {
    Diagnostics diag;
    std::string watched = driver_watched_path(argc, argv, defaults, diag);
    if (watched.empty()) return driver_run(argc, argv, defaults);
    return watch_run(watched, diag, [&] { return driver_run(argc, argv, defaults); });
}
