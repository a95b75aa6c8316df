// Deck and card commands: pass 1 (card names and measurements, title, menu
// text, command character and link marker), pass 2 (commands between cards,
// keywords, the card compiler) and the command argument parsers.
#include "compiler/commands.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/card_compiler.h"
#include "compiler/driver.h"
#include "compiler/global_menu.h"
#include "compiler/keyword_table.h"
#include "compiler/source_reader.h"
#include "decklib/card_index.h"
#include "decklib/deck_format.h"
#include "decklib/diag.h"
#include "decklib/huff.h"
#include "decklib/result_code.h"
#include "decklib/store.h"
#include "decklib/vstr.h"

bool menu_given = false;
char *menu_text = nullptr;
int menu_length = 0;
bool title_given = false;
int default_global_link = 0;
bool menu_default_link_given = false;

namespace {

constexpr int TABLE_ROOM = 100;
constexpr int TABLE_GROWTH = 30;

Vstr card_names;          // char *: heap copies of the names
Vstr card_widths;         // uint16_t: widest plain line
Vstr card_line_counts;    // uint16_t: text lines, at most 256
Vstr card_center_widths;  // uint16_t: widest centred line

// Pass 1 state.
bool in_card = false;
int center_pending = 0;
long card_width = 0;
long card_lines = 0;
long card_center_width = 0;
bool card_limit_warned = false;

// Pass 2 state: a text warning was given in the current gap between cards.
bool gap_text_warned = false;

// Lengths of the command keywords: an argument starts after them and the
// command character.
constexpr int ARG_CARD = 1 + 4;
constexpr int ARG_DECK_TITLE = 1 + 10;
constexpr int ARG_MENU = 1 + 4;
constexpr int ARG_COMMAND_CHAR = 1 + 17;
constexpr int ARG_LINK_MARKER = 1 + 11;
constexpr int ARG_SIZE = 1 + 4;
constexpr int ARG_LOCATION = 1 + 8;
constexpr int ARG_DEFAULT_MENU_LINK = 1 + 17;
constexpr int ARG_DEFAULT_CARD_LINK = 1 + 17;
constexpr int ARG_DEFAULT_GLOBAL_LINK = 1 + 24;

uint16_t table_u16(const Vstr &table, int index) {
    const uint8_t *p = vstr_elem(table, static_cast<unsigned>(index));
    uint16_t value = 0;
    if (p) std::memcpy(&value, p, sizeof value);
    return value;
}

void append_u16(Vstr &table, long value) {
    uint16_t v = static_cast<uint16_t>(value);
    vstr_insert(table, table.count, &v, 1);
}

// The command line as messages quote it: without its trailing blanks and line end.
std::string quoted_line(const char *line) {
    size_t n = std::strlen(line);
    while (n > 0 && is_blank(line[n - 1])) n--;
    return std::string(line, n);
}

void syntax_error_one_dash(const std::string &line) {
    report_error("Command syntax - %s\n", line.c_str());
}

void syntax_error_two_dashes(const std::string &line) {
    report_error("Command syntax -- %s\n", line.c_str());
}

// A decimal number as strtol reads it in base 10, saturating at the 32-bit
// range. Returns false when no digit follows the blanks and the sign.
bool read_number(const char *&text, long &value) {
    const char *p = text;
    while (is_blank(*p)) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        n = n * 10 + (*p - '0');
        if (n > static_cast<long long>(INT32_MAX) + 1) n = static_cast<long long>(INT32_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT32_MAX) n = INT32_MAX;
    if (n < INT32_MIN) n = INT32_MIN;
    value = static_cast<long>(n);
    text = p;
    return true;
}

bool starts_with_word(const char *text, const char *word) {
    for (; *word; text++, word++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// Links of the global menu, as its stored record counts them (its first byte);
// 0 when no menu record was stored.
int menu_link_total() {
    if (deck_header.menu_pos == 0) return 0;
    std::vector<uint8_t> record;
    if (store_read_record(deck_store, deck_header.menu_pos, record) < 0 || record.empty()) return 0;
    return record[0];
}

const char *skip_blanks(const char *text) {
    while (is_blank(*text)) text++;
    return text;
}

// ---- Pass 1

void end_card_measuring() {
    append_u16(card_widths, card_width);
    if (card_lines > CARD_LINES_MAX) {
        report_warning("Card %s truncated: %ld -> %d lines.\n", card_name(card_total() - 1),
                       card_lines, CARD_LINES_MAX);
        card_lines = CARD_LINES_MAX;
    }
    append_u16(card_line_counts, card_lines);
    append_u16(card_center_widths, card_center_width);
    in_card = false;
}

void measure_text_line(int visible) {
    if (center_pending != 0) center_pending++;
    card_lines++;
    if (center_pending == 2) {
        if (visible > card_center_width) card_center_width = visible;
        center_pending = 0;
    } else if (visible > card_width) {
        card_width = visible;
    }
}

void start_card(char *line) {
    if (card_names.count >= CARD_LIMIT) {
        if (!card_limit_warned) report_warning("Sorry, limited to %d cards per deck\n", CARD_LIMIT);
        card_limit_warned = true;
        return;
    }
    in_card = true;
    card_width = card_lines = card_center_width = 0;
    center_pending = 0;
    char *name = first_word(line + ARG_CARD);
    if (*name == '@') name++;
    std::string default_name;
    if (*name == '\0') {
        default_name = "_card" + std::to_string(line_number);
        report_warning("Card on line %d has no name,\ngiven default - '%s'\n", line_number,
                       default_name.c_str());
        name = default_name.data();
    }
    char *copy = strdup(name);
    vstr_insert(card_names, card_names.count, &copy, 1);
    progress(pass_number, card_total());
}

void take_title(char *line) {
    if (title_given) {
        report_warning("Extra title command found on line %d.\nOnly the first one given will be used.\n",
                       line_number);
        return;
    }
    deck_set_title(deck_header, trim_blanks(line + ARG_DECK_TITLE));
    title_given = true;
}

void take_menu(const char *line, int visible) {
    if (menu_given) {
        report_warning("Extra menu command found on line %d.\nOnly the first one given will be used.\n",
                       line_number);
        return;
    }
    const char *text = line + ARG_MENU;
    int skipped = 0;
    while (*text != '\n' && is_blank(*text)) {
        text++;
        skipped++;
    }
    std::free(menu_text);
    menu_text = strdup(text);
    menu_length = visible - 5 - skipped;
    if (menu_length < 0) menu_length = 0;
    deck_header.menu_default_link = 0;
    menu_given = true;
}

// The argument of the command character and link marker commands: a character
// in double quotes. Returns it, or 0 when the argument is not of that form.
char quoted_character(char *line, int argument_at) {
    const char *arg = trim_blanks(line + argument_at);
    if (arg[0] == '"' && arg[1] != '\0' && arg[2] == '"') return arg[1];
    return 0;
}

// Applies a command character or link marker command; reports its syntax
// error when asked (pass 1 only, so that each is reported once).
void take_character_command(char *line, int code, bool report) {
    std::string quoted = quoted_line(line);
    char c = quoted_character(line, code == CMD_COMMAND_CHAR ? ARG_COMMAND_CHAR : ARG_LINK_MARKER);
    if (c == 0) {
        if (report) syntax_error_one_dash(quoted);
        return;
    }
    if (code == CMD_COMMAND_CHAR) {
        command_char = c;
    } else {
        // The line was read with the current marker, so quoting that marker
        // ("!" while "!" is the marker) gives its link code: the marker stays.
        if (c == LINK_START) c = link_marker;
        link_marker = c;
    }
}

void pass1_command(char *line, int code, int visible) {
    switch (code) {
    case CMD_CARD: start_card(line); break;
    case CMD_DECK_TITLE: take_title(line); break;
    case CMD_MENU: take_menu(line, visible); break;
    case CMD_COMMAND_CHAR:
    case CMD_LINK_MARKER: take_character_command(line, code, true); break;
    default: break;
    }
}

// One line of pass 1 inside a card: true when the line is done with.
bool pass1_in_card(int code, int visible) {
    if (!is_command(code)) {
        measure_text_line(visible);
        return true;
    }
    if (center_pending != 0) {
        report_warning("Can't follow #center line command with another command (line %d).\n",
                       line_number);
        center_pending = 0;
        return true;
    }
    if (code == CMD_CENTER_LINE) {
        center_pending = 1;
        return true;
    }
    if (code == CMD_DEFAULT_CARD_LINK) return true;
    end_card_measuring();
    return false;
}

// ---- Pass 2

void between_text(const char *line) {
    if (line[0] == '\n' || gap_text_warned || old_style) return;
    report_warning("Extra text found between cards starting on line %d.\n", line_number);
    gap_text_warned = true;
}

void between_default_menu_link(char *line) {
    if (menu_default_link_given) {
        report_warning("Extra default menu link command found on line %d.\nOnly the first one given will be used.\n",
                       line_number);
        return;
    }
    int r = parse_default_menu_link(line);
    if (r >= 0) {
        deck_header.menu_default_link = static_cast<int16_t>(r);
        menu_default_link_given = true;
    }
}

void between_cards(char *line, int code) {
    switch (code) {
    case CMD_TEXT: between_text(line); break;
    case CMD_UNKNOWN:
        if (!old_style) report_warning("Unrecognized command on line %d\n", line_number);
        break;
    case CMD_CENTER_LINE:
    case CMD_DEFAULT_CARD_LINK:
        if (!old_style && !gap_text_warned) report_warning("Card command on line %d not in card.\n", line_number);
        break;
    case CMD_SIZE_TO_BIGGEST:
        if (old_style)
            size_to_biggest = true;
        else
            report_warning("The #size to biggest command on line %d is obsolete\n", line_number);
        break;
    case CMD_SIZE:
        parse_size(line);
        size_to_biggest = false;
        break;
    case CMD_LOCATION: location_valid = parse_location(line); break;
    case CMD_DEFAULT_MENU_LINK: between_default_menu_link(line); break;
    case CMD_DEFAULT_GLOBAL_LINK: {
        int r = parse_default_global_link(line);
        if (r >= 0) default_global_link = r;
        break;
    }
    case CMD_CENTER_TEXT:
        if (!old_style) report_warning("Obsolete center text command on line %d\n", line_number);
        break;
    case CMD_COMMAND_CHAR:
    case CMD_LINK_MARKER: take_character_command(line, code, false); break;
    default: break;  // deck title, menu, end, comment
    }
}

// Reads the lines between cards up to the next card line (or the end).
void pass2_gap() {
    gap_text_warned = false;
    int code = classify_line(converted_line);
    while (code != CMD_CARD && !source_at_end()) {
        between_cards(converted_line, code);
        if (read_card_line(converted_line) < 0) break;
        code = classify_line(converted_line);
        line_number++;
    }
}

// After the last card: the card index and the keyword table.
void pass2_finish() {
    if (deck_store.header.index_root == 0) {
        int32_t top = index_finish(card_index);
        if (top < 0) {
            report_error("%s; when writing card index\n", rc_text(top));
            return;
        }
        deck_store.header.index_root = static_cast<uint32_t>(top);
    }
    int32_t root = write_keyword_table();
    if (root < 0) {
        report_error("Error building keyword table\n");
        return;
    }
    deck_store.header.keyword_root = static_cast<uint32_t>(root);
    int16_t rc = store_write_header(deck_store);
    if (rc < 0) report_error("%s; when writing store header\n", rc_text(rc));
}

}  // namespace

// ---- Tables

int card_total() { return card_names.count; }

const char *card_name(int card) {
    const uint8_t *p = vstr_elem(card_names, static_cast<unsigned>(card));
    if (!p) return "";
    const char *name = nullptr;
    std::memcpy(&name, p, sizeof name);
    return name;
}

const char *const *card_name_list() {
    static const char *const none[1] = {nullptr};
    if (!card_names.data) return none;
    return reinterpret_cast<const char *const *>(card_names.data);
}

int card_measured_total() { return card_widths.count; }

void card_measurements(int card, int *width, int *line_count, int *center_width) {
    *width = table_u16(card_widths, card);
    *line_count = table_u16(card_line_counts, card);
    *center_width = table_u16(card_center_widths, card);
}

// ---- Passes

void run_pass1() {
    line_number = 0;
    source_report_truncation(false);
    huff_reset();
    vstr_init(card_names, TABLE_ROOM, sizeof(char *), TABLE_GROWTH);
    vstr_init(card_widths, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
    vstr_init(card_line_counts, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
    vstr_init(card_center_widths, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
    in_card = false;
    center_pending = 0;
    source_from_file(card_file);
    source_rewind();  // from the start, whatever was read of a file before
    source_count_characters(true);
    for (;;) {
        // The common text lines of a card are measured straight from the
        // read buffer.
        if (in_card && center_pending == 0) {
            size_t length;
            while (source_plain_line(length)) {
                line_number++;
                measure_text_line(static_cast<int>(length - 1));
            }
        }
        int visible = read_card_line(converted_line);
        if (visible < 0) break;
        int code = classify_line(converted_line);
        line_number++;
        if (in_card && pass1_in_card(code, visible)) continue;
        if (is_command(code)) pass1_command(converted_line, code, visible);
    }
    source_count_characters(false);
    huff_build();
    bind_link_targets(card_name_list(), card_total());
}

void run_pass2() {
    source_from_file(card_file);
    source_rewind();
    source_report_truncation(true);
    // Both passes read the source alike: from the option values, with the
    // command character and link marker commands applied in order.
    command_char = option_command_char;
    link_marker = option_link_marker;
    keyword_reset();
    default_global_link = 0;
    menu_default_link_given = false;
    line_number = 0;
    read_card_line(converted_line);
    line_number = 1;
    for (int card = 0; card < card_total(); card++) {
        progress(pass_number, card + 1);
        pass2_gap();
        if (classify_line(converted_line) == CMD_CARD) collect_card_keywords(converted_line, card);
        int width, lines, center;
        card_measurements(card, &width, &lines, &center);
        if (compile_card(card, card_name(card), width, lines, center) < 0) break;
    }
    if (error_count == 0) pass2_finish();
}

// ---- Parsers

void parse_size(char *line) {
    const char *p = line + ARG_SIZE;
    long w, h;
    if (!read_number(p, w) || !read_number(p, h)) {
        syntax_error_one_dash(quoted_line(line));
        return;
    }
    deck_header.win_width = static_cast<int16_t>(w);
    deck_header.win_height = static_cast<int16_t>(h);
    if (w > max_width || w < deck_header.min_width) {
        report_warning("Width command out of range <%d - %d>: %ld\n", deck_header.min_width, max_width, w);
        deck_header.win_width = deck_header.min_width;
    }
    if (h > max_height || h < 3) {
        report_warning("Height command out of range <%d - %d>: %ld\n", 3, max_height, h);
        deck_header.win_height = 3;
    }
}

bool parse_location(char *line) {
    const char *p = line + ARG_LOCATION;
    long x, y;
    if (!read_number(p, x) || !read_number(p, y)) {
        syntax_error_one_dash(quoted_line(line));
        return false;
    }
    bool valid = true;
    deck_header.win_x = static_cast<int16_t>(x);
    deck_header.win_y = static_cast<int16_t>(y);
    if (x > 79 || x < -1) {
        report_warning("X position command out of range <%d - %d>: %ld\n", -1, 79, x);
        deck_header.win_x = -1;
        valid = false;
    }
    if (y > 24 || y < -1) {
        report_warning("Y position command out of range <%d - %d>: %ld\n", -1, 24, y);
        deck_header.win_y = -1;
        valid = false;
    }
    return valid;
}

int parse_default_menu_link(char *line) {
    const char *p = line + ARG_DEFAULT_MENU_LINK;
    long n;
    if (!read_number(p, n)) {
        syntax_error_two_dashes(quoted_line(line));
        return RC_SYNTAX;
    }
    int links = menu_link_total();
    if (n < 1 || n > links) {
        report_warning("Default menu link out of range <%d - %d>: %ld\n", 1, links, n);
        return RC_BOUNDS;
    }
    return static_cast<int>(n - 1);
}

namespace {

// "first" or "last" after the blanks: 0 or LAST_LINK; -1 for neither.
int first_or_last(const char *arg) {
    if (starts_with_word(arg, "first")) return 0;
    if (starts_with_word(arg, "last")) return LAST_LINK;
    return -1;
}

}  // namespace

int parse_default_global_link(char *line) {
    int r = first_or_last(skip_blanks(line + ARG_DEFAULT_GLOBAL_LINK));
    if (r >= 0) return r;
    syntax_error_two_dashes(quoted_line(line));
    return RC_SYNTAX;
}

int parse_default_card_link(char *line) {
    const char *p = skip_blanks(line + ARG_DEFAULT_CARD_LINK);
    int r = first_or_last(p);
    if (r >= 0) return r;
    long n;
    if (read_number(p, n)) return n <= INT_MIN ? INT_MIN : static_cast<int>(n - 1);
    syntax_error_two_dashes(quoted_line(line));
    return RC_SYNTAX;
}

void commands_reset() {
    for (int i = 0; i < card_total(); i++) std::free(const_cast<char *>(card_name(i)));
    vstr_free(card_names);
    vstr_free(card_widths);
    vstr_free(card_line_counts);
    vstr_free(card_center_widths);
    std::free(menu_text);
    menu_text = nullptr;
    menu_given = title_given = false;
    menu_length = 0;
    default_global_link = 0;
    menu_default_link_given = false;
    in_card = false;
    center_pending = 0;
    card_limit_warned = false;
}
