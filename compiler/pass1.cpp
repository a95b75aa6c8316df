// Pass 1: card names and measurements, title, menu text, command character and
// link marker, character counts (see pass1.h).
#include "compiler/pass1.h"

#include <string>

#include "compiler/commands.h"
#include "compiler/compilation.h"
#include "deckwrite/diag.h"
#include "deckwrite/huff.h"

namespace {

// Pass 1's own state: the card being measured.
struct Pass1 {
    Compilation &c;
    bool in_card = false;
    int center_pending = 0;  // 1 after a centre line command, 2 on the line it centres
    long card_width = 0;
    long card_lines = 0;
    long card_center_width = 0;
    int32_t card_line = 0;  // the line of its card command
    bool card_limit_warned = false;
};

// Closes the open card. Its name went into the table when it started, so the last name there is
// the one the warning gives, and the measurements must be added before another name is.
void pass1_end_card(Pass1 &p) {
    const CardTable &cards = p.c.cards;
    if (p.card_lines > CARD_LINES_MAX) {
        diagnostics_warning(p.c.diag, p.card_line, "Card %s truncated: %ld -> %d lines.\n",
                            card_table_name(cards, card_table_total(cards) - 1), p.card_lines, CARD_LINES_MAX);
        // Pass 2 caps the lines it read at the same limit before comparing them with this measure;
        // without the cap here, a truncated card would look like a card file changed between the
        // passes.
        p.card_lines = CARD_LINES_MAX;
    }
    card_table_add_measurements(p.c.cards, p.card_width, p.card_lines, p.card_center_width);
    p.in_card = false;
}

// The line after a centre line command moves center_pending from 1 to 2, counts toward the centred
// width only, and puts it back to 0. So a centred line of 60 leaves card_width alone, while
// card_lines goes up for both kinds.
void pass1_measure_text_line(Pass1 &p, int visible) {
    if (p.center_pending != 0) p.center_pending++;
    p.card_lines++;
    if (p.center_pending == 2) {
        if (visible > p.card_center_width) p.card_center_width = visible;
        p.center_pending = 0;
    } else if (visible > p.card_width) {
        p.card_width = visible;
    }
}

void pass1_start_card(Pass1 &p, char *line) {
    Compilation &c = p.c;
    if (card_table_total(c.cards) >= CARD_LIMIT) {
        if (!p.card_limit_warned)
            diagnostics_warning(c.diag, c.reader.line_number, "Sorry, limited to %d cards per deck\n", CARD_LIMIT);
        p.card_limit_warned = true;
        // in_card stays false, so the text lines of a card over the limit are read but not
        // measured.
        return;
    }
    p.in_card = true;
    p.card_width = p.card_lines = p.card_center_width = 0;
    p.center_pending = 0;
    p.card_line = c.reader.line_number;
    char *name = source_first_word(line + ARG_CARD);
    // The "@" is no part of the name, so a lone "@" also gets the default name.
    if (*name == '@') name++;
    std::string default_name;
    if (*name == '\0') {
        const int32_t line_number = c.reader.line_number;
        default_name = "_card" + std::to_string(line_number);
        diagnostics_warning(c.diag, line_number, "Card on %s has no name,\ngiven default - '%s'\n",
                            diagnostics_line(c.diag, line_number).c_str(),
                            default_name.c_str());
        name = default_name.data();
    }
    card_table_add_name(c.cards, name, p.card_line);
    progress(c.pass_number, card_table_total(c.cards));
}

void pass1_take_title(Compilation &c, char *line) {
    if (c.deck.title_given) {
        commands_warn_extra(c.diag, c.reader.line_number, "title");
        return;
    }
    deck_set_title(c.deck.header, source_trim_blanks(line + ARG_DECK_TITLE));
    c.deck.title_given = true;
}

// The first menu command wins; later ones only give a warning.
void pass1_take_menu(Compilation &c, const char *line, int visible) {
    DeckBuild &deck = c.deck;
    if (deck.menu_given) {
        commands_warn_extra(c.diag, c.reader.line_number, "menu");
        return;
    }
    const char *text = line + ARG_MENU;
    int skipped = 0;
    while (*text != '\n' && source_is_blank(*text)) {
        text++;
        skipped++;
    }
    deck.menu_text = text;
    deck.menu_line = c.reader.line_number;
    // The blanks skipped above are not counted: 20 visible characters with 2 blanks skipped give
    // 13. A command without text would go below zero, hence the floor of 0.
    deck.menu_length = visible - 5 - skipped;
    if (deck.menu_length < 0) deck.menu_length = 0;
    deck.header.menu_default_link = 0;
    deck.menu_given = true;
}

void pass1_command(Pass1 &p, char *line, int code, int visible) {
    switch (code) {
    case CMD_CARD: pass1_start_card(p, line); break;
    case CMD_DECK_TITLE: pass1_take_title(p.c, line); break;
    case CMD_MENU: pass1_take_menu(p.c, line, visible); break;
    case CMD_COMMAND_CHAR:
    case CMD_LINK_MARKER: commands_take_character(p.c.reader, p.c.diag, line, code, true); break;
    // Other commands have no effect in pass 1.
    default: break;
    }
}

// One line of pass 1 inside a card: true when the line is done with.
bool pass1_in_card(Pass1 &p, int code, int visible) {
    if (!source_is_command(code)) {
        pass1_measure_text_line(p, visible);
        return true;
    }
    if (p.center_pending != 0) {
        diagnostics_warning(p.c.diag, p.c.reader.line_number,
                            "Can't follow #center line command with another command (%s).\n",
                            diagnostics_line(p.c.diag, p.c.reader.line_number).c_str());
        // The command is used up by the warning, whichever it is: even a card command here neither
        // ends the card nor starts a new one.
        p.center_pending = 0;
        return true;
    }
    if (code == CMD_CENTER_LINE) {
        p.center_pending = 1;
        return true;
    }
    if (code == CMD_DEFAULT_CARD_LINK) return true;
    pass1_end_card(p);
    // False hands the same line on to pass1_command, so the card command that ends one card also
    // starts the next.
    return false;
}

}  // namespace

void pass1_run(Compilation &c) {
    SourceReader &reader = c.reader;
    reader.tab_size = c.options.tab_size;
    reader.command_char = c.options.command_char;
    reader.link_marker = c.options.link_marker;
    reader.utf8.on = c.options.utf8;
    source_report_truncation(reader, false);
    source_report_conversion(reader, true);  // pass 1 reads every line
    // The counts must start empty here and be complete before huff_build makes the code from them.
    huff_reset();
    card_table_init(c.cards);
    Pass1 p{c};
    source_from_file(reader, c.card_file);
    source_rewind(reader);  // from the start, whatever was read of a file before
    source_count_characters(reader, true);
    char *const line = reader.converted_line;
    for (;;) {
        // The common text lines of a card are measured straight from the
        // read buffer.
        if (p.in_card && p.center_pending == 0) {
            // This path is barred while a centre line is pending. A length of 41 is measured as
            // 40.
            size_t length;
            while (source_plain_line(reader, length)) pass1_measure_text_line(p, static_cast<int>(length - 1));
        }
        int visible = source_read_line(reader, line);
        if (visible < 0) break;
        int code = source_classify_line(line, reader.command_char);
        if (p.in_card && pass1_in_card(p, code, visible)) continue;
        if (source_is_command(code)) pass1_command(p, line, code, visible);
    }
    source_count_characters(reader, false);
    utf8_report_plain(reader.utf8, c.diag);
    huff_build();
    // Targets are bound only after the whole file is read, so a link can name a card that comes
    // later in the source.
    card_compiler_bind_targets(c.links, card_table_name_list(c.cards), card_table_total(c.cards));
}
