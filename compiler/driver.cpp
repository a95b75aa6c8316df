// Compiler driver: the command line, the card and deck file names, the two
// passes with the global menu between them, the final header writes with their
// clamps, the totals and statistics, and the deck's deletion after errors.
#include "compiler/driver.h"

#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/commands.h"
#include "compiler/console.h"
#include "compiler/global_menu.h"
#include "compiler/keyword_table.h"
#include "compiler/source_reader.h"
#include "decklib/card_index.h"
#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "decklib/diag.h"
#include "decklib/huff.h"
#include "decklib/path/path.h"
#include "decklib/result_code.h"
#include "decklib/store.h"

int tab_size;
bool old_style;
bool extra_stats;
char command_char;
char link_marker;
bool size_to_biggest;
char option_command_char;
char option_link_marker;

int32_t warning_count;
int32_t error_count;
int32_t line_number;
int32_t pass_number;
uint32_t total_card_bytes;
uint16_t max_card_size;
uint32_t link_count;
uint32_t keyword_count;

DeckHeader deck_header;
int16_t max_width;
int16_t max_height;
uint16_t biggest_card_width;
uint16_t biggest_card_lines;
bool location_valid;

RecordStore deck_store;
CardIndex card_index;
int card_file = -1;
std::string card_path;
std::string deck_name;

namespace {

const char USAGE[] =
    "Usage: mkdeck <options> cardfile\n"
    "Options:\n"
    "  -ts n  Sets tab size to n columns\n"
    "  -os Allow old-style of input format\n"
    "  -st Prints extra statistics\n"
    "Extension of '.txt' assumed on cardfile\n";

constexpr int TAB_SIZE_DEFAULT = 8;

// Reports one of the four early failures: through the reporter, not counted.
void early_failure(const char *format, const char *argument = "") {
    report(0, MSG_ERROR, 0, "", format, argument);
}

bool option_is(const char *arg, const char *option) { return strcasecmp(arg, option) == 0; }

// A decimal number read like atoi ("12abc" is 12, text is 0), without overflow.
long read_decimal(const char *text) {
    while (is_blank(*text)) text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long n = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        if (n < 1000000) n = n * 10 + (*text - '0');
    return negative ? -n : n;
}

// Reads the options. Returns false when the usage text is due: a value-taking
// option without its value (the last argument), or -cc / -lm with an empty one
// (no character to take). An empty -ts value reads as 0 like any other text.
bool read_options(int argc, char **argv, std::string &card_argument) {
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        bool takes_value = option_is(arg, "-ts") || option_is(arg, "-cc") || option_is(arg, "-lm");
        if (takes_value) {
            if (i + 1 >= argc) return false;
            if (argv[i + 1][0] == '\0' && !option_is(arg, "-ts")) return false;
            const char *value = argv[++i];
            if (option_is(arg, "-ts")) {
                long n = read_decimal(value);
                tab_size = static_cast<int>(n < 0 ? 0 : n > TAB_SIZE_MAX ? TAB_SIZE_MAX : n);
            } else if (option_is(arg, "-cc")) {
                command_char = value[0];
            } else {
                link_marker = value[0];
            }
        } else if (option_is(arg, "-os")) {
            old_style = true;
            size_to_biggest = false;
        } else if (option_is(arg, "-st")) {
            extra_stats = true;
        } else {
            card_argument = arg;
        }
    }
    option_command_char = command_char;
    option_link_marker = link_marker;
    return true;
}

// The deck's name: the card file's base name up to its last "." and ".dck",
// in the current directory.
std::string deck_name_of(const std::string &path) {
    std::string base = path_base_name(path);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    return base + ".dck";
}

// True when the deck name names the card file itself (compiling "help.dck"
// from the current directory), which creating the deck would destroy.
bool deck_is_card_file(const std::string &deck) {
    struct stat card_stat, deck_stat;
    if (::fstat(card_file, &card_stat) != 0 || ::stat(deck.c_str(), &deck_stat) != 0) return false;
    return card_stat.st_dev == deck_stat.st_dev && card_stat.st_ino == deck_stat.st_ino;
}

// Steps 1 to 7 of a run: options, paths, files. Returns -1 to go on, else the
// exit status of an early failure.
int open_files(int argc, char **argv) {
    if (argc < 2) {
        diag_print("%s", USAGE);
        return 1;
    }
    std::string card_argument;
    if (!read_options(argc, argv, card_argument)) {
        diag_print("%s", USAGE);
        return 1;
    }
    if (card_argument.empty() || path_full(card_path, card_argument, ".txt") != RC_OK) {
        early_failure("Invalid path or no path specified\n");
        return 1;
    }
    card_file = ::open(card_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat card_stat;
    if (card_file >= 0 && (::fstat(card_file, &card_stat) != 0 || S_ISDIR(card_stat.st_mode))) {
        ::close(card_file);
        card_file = -1;
    }
    if (card_file < 0) {
        early_failure("Unable to open file %s\n", card_path.c_str());
        return 1;
    }
    deck_name = deck_name_of(card_path);
    if (deck_is_card_file(deck_name) || store_open(deck_store, deck_name, OPEN_CREATE) != RC_OK) {
        if (deck_store.file.open) {  // created, but its first header would not go in
            uf_close(deck_store.file);
            ::unlink(deck_name.c_str());
        }
        early_failure("Unable to create file %s\n", deck_name.c_str());
        return 1;
    }
    return -1;
}

// Step 11: the final clamps and the fixed areas of the deck.
void complete_deck() {
    deck_header.card_count = card_index.card_count;
    deck_header.max_card_size = max_card_size;
    if (!location_valid) deck_header.win_x = deck_header.win_y = -1;
    if (size_to_biggest) {
        deck_header.win_width = static_cast<int16_t>(
            biggest_card_width > deck_header.min_width ? biggest_card_width : deck_header.min_width);
        deck_header.win_height = static_cast<int16_t>(
            biggest_card_lines > deck_header.min_height ? biggest_card_lines : deck_header.min_height);
    }
    if (deck_header.win_width > max_width) deck_header.win_width = max_width;
    if (deck_header.win_height > max_height) deck_header.win_height = max_height;
    deck_header.min_width += 2;
    deck_header.min_height += 2;
    if (menu_length > 0) deck_header.min_height += 2;

    int16_t rc = deck_write_header(deck_store.file, deck_header);
    if (rc < 0) report_error("%s; when writing deck header\n", rc_text(rc));
    rc = huff_write_tree(deck_store.file, CODE_TREE_POS);
    if (rc < 0) report_error("%s; when writing code tree\n", rc_text(rc));
    deck_store.header.format_version = FORMAT_VERSION;
    deck_store.header.format_mark = FORMAT_MARK;
    rc = store_write_header(deck_store);
    if (rc < 0) report_error("%s; when writing store header\n", rc_text(rc));

    if (card_index.card_count != card_measured_total()) report_error("Index cross check failed\n");
    if (card_index.card_count == 0) report_error("No cards in deck\n");
}

// Steps 12 and 13.
void print_totals() {
    unsigned cards = card_index.card_count;
    diag_print("Warnings       : %d\nErrors         : %d\n", warning_count, error_count);
    diag_print("Cards Processed: %u\n", cards);
    if (!extra_stats) return;
    diag_print("Avg card len   : %u bytes\n", cards ? static_cast<unsigned>(total_card_bytes / cards) : 0u);
    diag_print("Max card len   : %u bytes\n", static_cast<unsigned>(max_card_size));
    diag_print("Keywords       : %u (%u bytes)\n", keyword_count,
               keyword_count * uint32_t{KEYWORD_ENTRY_SIZE} + keyword_text_bytes());
    diag_print("Links          : %u (%u bytes)\n", link_count, link_count * uint32_t{LINK_FIXED_BYTES});
}

// Steps 14 and 15. Returns the exit status.
int close_files() {
    ::close(card_file);
    card_file = -1;
    int16_t rc = store_close(deck_store);
    if (rc < 0) {
        report_error("%s; when closing deck\n", rc_text(rc));
        uf_close(deck_store.file);
    }
    if (error_count == 0) {
        diag_print("Compilation complete\n");
        std::fflush(stdout);
        return 0;
    }
    console_fail_line("Compilation not completed");
    ::unlink(deck_name.c_str());
    return 2;
}

int compile() {
    pass_number = 1;
    run_pass1();
    compile_menu();
    pass_number = 2;
    diag_console_write("\r\n");
    run_pass2();
    diag_print("\n");
    if (error_count == 0) complete_deck();
    print_totals();
    return close_files();
}

}  // namespace

void report_warning(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(0, MSG_WARNING, 0, "", format, args);
    va_end(args);
    warning_count++;
}

void report_error(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(0, MSG_ERROR, 0, "", format, args);
    va_end(args);
    error_count++;
}

void driver_reset() {
    tab_size = TAB_SIZE_DEFAULT;
    old_style = extra_stats = false;
    command_char = option_command_char = '#';
    link_marker = option_link_marker = '!';
    size_to_biggest = true;
    warning_count = error_count = line_number = pass_number = 0;
    total_card_bytes = 0;
    max_card_size = 0;
    link_count = keyword_count = 0;
    deck_header = DeckHeader{};
    deck_header.menu_default_link = 2;
    deck_header.min_width = 7;
    deck_header.min_height = 3;
    deck_header.win_width = 256;
    deck_header.win_height = 256;
    max_width = 78;
    max_height = 23;
    biggest_card_width = biggest_card_lines = 0;
    location_valid = false;
    card_path.clear();
    deck_name.clear();
    commands_reset();
    diag_reset();
}

int mkdeck_main(int argc, char **argv) {
    driver_reset();
    store_init(deck_store, DECK_DATA_START, 0);
    index_init(card_index, deck_store);
    int status = open_files(argc, argv);
    if (status < 0) status = compile();
    if (card_file >= 0) ::close(card_file);
    card_file = -1;
    std::fflush(stdout);
    commands_reset();
    return status;
}
