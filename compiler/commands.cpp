// Command arguments: the parsers of the size, location and default link
// commands, and the command character and link marker commands (see commands.h).
// Calls: the source reader's blanks, the record store, the deck layout and the
// compiler's diagnostics.
#include "compiler/commands.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/deck_build.h"
#include "compiler/diagnostics.h"
#include "compiler/source_reader.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"

namespace {

// The command line as messages quote it: without its trailing blanks and line end.
std::string commands_quoted_line(const char *line) {
    size_t n = std::strlen(line);
    while (n > 0 && source_is_blank(line[n - 1])) n--;
    return std::string(line, n);
}

void commands_syntax_error_one_dash(Diagnostics &diag, int32_t line_number, const std::string &line) {
    diagnostics_error(diag, line_number, "Command syntax - %s\n", line.c_str());
}

void commands_syntax_error_two_dashes(Diagnostics &diag, int32_t line_number, const std::string &line) {
    diagnostics_error(diag, line_number, "Command syntax -- %s\n", line.c_str());
}

// A decimal number as strtol reads it in base 10, saturating at the 32-bit
// range. Returns false when no digit follows the blanks and the sign.
bool commands_read_number(const char *&text, long &value) {
    const char *p = text;
    while (source_is_blank(*p)) p++;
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

bool commands_starts_with_word(const char *text, const char *word) {
    for (; *word; text++, word++) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    return true;
}

// Links of the global menu, as its stored record counts them (its first byte);
// 0 when no menu record was stored.
int commands_menu_link_total(DeckBuild &deck) {
    if (deck.header.menu_pos == 0) return 0;
    std::vector<uint8_t> record;
    if (store_read_record(deck.store, deck.header.menu_pos, record) < 0 || record.empty()) return 0;
    return record[0];
}

const char *commands_skip_blanks(const char *text) {
    while (source_is_blank(*text)) text++;
    return text;
}

// The argument of the command character and link marker commands: a character
// in double quotes. Returns it, or 0 when the argument is not of that form.
char commands_quoted_character(char *line, int argument_at) {
    const char *arg = source_trim_blanks(line + argument_at);
    if (arg[0] == '"' && arg[1] != '\0' && arg[2] == '"') return arg[1];
    return 0;
}

// "first" or "last" after the blanks: 0 or LAST_LINK; -1 for neither.
int commands_first_or_last(const char *arg) {
    if (commands_starts_with_word(arg, "first")) return 0;
    if (commands_starts_with_word(arg, "last")) return LAST_LINK;
    return -1;
}

}  // namespace

void commands_parse_size(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line) {
    const char *p = line + ARG_SIZE;
    long w, h;
    if (!commands_read_number(p, w) || !commands_read_number(p, h)) {
        commands_syntax_error_one_dash(diag, line_number, commands_quoted_line(line));
        return;
    }
    DeckHeader &header = deck.header;
    header.win_width = static_cast<int16_t>(w);
    header.win_height = static_cast<int16_t>(h);
    if (w > deck.max_width || w < header.min_width) {
        diagnostics_warning(diag, line_number, "Width command out of range <%d - %d>: %ld\n", header.min_width,
                            deck.max_width, w);
        header.win_width = header.min_width;
    }
    if (h > deck.max_height || h < 3) {
        diagnostics_warning(diag, line_number, "Height command out of range <%d - %d>: %ld\n", 3, deck.max_height, h);
        header.win_height = 3;
    }
}

bool commands_parse_location(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line) {
    const char *p = line + ARG_LOCATION;
    long x, y;
    if (!commands_read_number(p, x) || !commands_read_number(p, y)) {
        commands_syntax_error_one_dash(diag, line_number, commands_quoted_line(line));
        return false;
    }
    DeckHeader &header = deck.header;
    bool valid = true;
    header.win_x = static_cast<int16_t>(x);
    header.win_y = static_cast<int16_t>(y);
    if (x > 79 || x < -1) {
        diagnostics_warning(diag, line_number, "X position command out of range <%d - %d>: %ld\n", -1, 79, x);
        header.win_x = -1;
        valid = false;
    }
    if (y > 24 || y < -1) {
        diagnostics_warning(diag, line_number, "Y position command out of range <%d - %d>: %ld\n", -1, 24, y);
        header.win_y = -1;
        valid = false;
    }
    return valid;
}

int commands_parse_default_menu_link(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line) {
    const char *p = line + ARG_DEFAULT_MENU_LINK;
    long n;
    if (!commands_read_number(p, n)) {
        commands_syntax_error_two_dashes(diag, line_number, commands_quoted_line(line));
        return RC_SYNTAX;
    }
    int links = commands_menu_link_total(deck);
    if (n < 1 || n > links) {
        diagnostics_warning(diag, line_number, "Default menu link out of range <%d - %d>: %ld\n", 1, links, n);
        return RC_BOUNDS;
    }
    return static_cast<int>(n - 1);
}

int commands_parse_default_global_link(Diagnostics &diag, int32_t line_number, char *line) {
    int r = commands_first_or_last(commands_skip_blanks(line + ARG_DEFAULT_GLOBAL_LINK));
    if (r >= 0) return r;
    commands_syntax_error_two_dashes(diag, line_number, commands_quoted_line(line));
    return RC_SYNTAX;
}

int commands_parse_default_card_link(Diagnostics &diag, int32_t line_number, char *line) {
    const char *p = commands_skip_blanks(line + ARG_DEFAULT_CARD_LINK);
    int r = commands_first_or_last(p);
    if (r >= 0) return r;
    long n;
    if (commands_read_number(p, n)) return n <= INT_MIN ? INT_MIN : static_cast<int>(n - 1);
    commands_syntax_error_two_dashes(diag, line_number, commands_quoted_line(line));
    return RC_SYNTAX;
}

void commands_take_character(SourceReader &reader, Diagnostics &diag, char *line, int code, bool report) {
    std::string quoted = commands_quoted_line(line);
    char c = commands_quoted_character(line, code == CMD_COMMAND_CHAR ? ARG_COMMAND_CHAR : ARG_LINK_MARKER);
    if (c == 0) {
        if (report) commands_syntax_error_one_dash(diag, reader.line_number, quoted);
        return;
    }
    if (code == CMD_COMMAND_CHAR) {
        reader.command_char = c;
    } else {
        // The line was read with the current marker, so quoting that marker
        // ("!" while "!" is the marker) gives its link code: the marker stays.
        if (c == LINK_START) c = reader.link_marker;
        reader.link_marker = c;
    }
}

void commands_warn_extra(Diagnostics &diag, int32_t line_number, const char *what) {
    diagnostics_warning(diag, line_number, "Extra %s command found on %s.\nOnly the first one given will be used.\n",
                        what, diagnostics_line(diag, line_number).c_str());
}
