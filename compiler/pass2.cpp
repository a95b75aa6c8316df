// Pass 2: the commands between cards, the keywords and the card compiler, then
// the card index and the keyword table (see pass2.h).
#include "compiler/pass2.h"

#include <algorithm>

#include "compiler/card_file.h"
#include "compiler/commands.h"
#include "compiler/compilation.h"
#include "deckwrite/diag.h"
#include "decklib/result_code.h"

namespace {

// Pass 2's own state between cards.
struct Pass2 {
    Compilation &c;
    bool menu_default_link_given = false;
    bool gap_text_warned = false;  // a text warning was given in the current gap between cards
};

void pass2_between_text(Pass2 &p, const char *line) {
    if (line[0] == '\n' || p.gap_text_warned || p.c.options.old_style) return;
    diagnostics_warning(p.c.diag, p.c.reader.line_number, "Extra text found between cards starting on %s.\n",
                        diagnostics_line(p.c.diag, p.c.reader.line_number).c_str());
    p.gap_text_warned = true;
}

void pass2_between_default_menu_link(Pass2 &p, char *line) {
    Compilation &c = p.c;
    if (p.menu_default_link_given) {
        commands_warn_extra(c.diag, c.reader.line_number, "default menu link");
        return;
    }
    int r = commands_parse_default_menu_link(c.deck, c.diag, c.reader.line_number, line);
    if (r >= 0) {
        c.deck.header.menu_default_link = static_cast<int16_t>(r);
        p.menu_default_link_given = true;
    }
}

void pass2_between_cards(Pass2 &p, char *line, int code) {
    Compilation &c = p.c;
    const bool old_style = c.options.old_style;
    const int32_t line_number = c.reader.line_number;
    switch (code) {
    case CMD_TEXT: pass2_between_text(p, line); break;
    case CMD_UNKNOWN:
        if (!old_style) diagnostics_warning(c.diag, line_number, "Unrecognized command on %s\n",
                                             diagnostics_line(c.diag, line_number).c_str());
        break;
    case CMD_CENTER_LINE:
    case CMD_DEFAULT_CARD_LINK:
        if (!old_style && !p.gap_text_warned)
            diagnostics_warning(c.diag, line_number, "Card command on %s not in card.\n",
                                diagnostics_line(c.diag, line_number).c_str());
        break;
    case CMD_SIZE_TO_BIGGEST:
        if (old_style)
            c.deck.size_to_biggest = true;
        else
            diagnostics_warning(c.diag, line_number, "The #size to biggest command on %s is obsolete\n",
                                diagnostics_line(c.diag, line_number).c_str());
        break;
    case CMD_SIZE:
        commands_parse_size(c.deck, c.diag, line_number, line);
        c.deck.size_to_biggest = false;
        break;
    case CMD_LOCATION: c.deck.location_valid = commands_parse_location(c.deck, c.diag, line_number, line); break;
    case CMD_DEFAULT_MENU_LINK: pass2_between_default_menu_link(p, line); break;
    case CMD_DEFAULT_GLOBAL_LINK: {
        int r = commands_parse_default_global_link(c.diag, line_number, line);
        if (r >= 0) c.default_global_link = r;
        break;
    }
    case CMD_CENTER_TEXT:
        if (!old_style)
            diagnostics_warning(c.diag, line_number, "Obsolete center text command on %s\n",
                                diagnostics_line(c.diag, line_number).c_str());
        break;
    case CMD_COMMAND_CHAR:
    case CMD_LINK_MARKER: commands_take_character(c.reader, c.diag, line, code, false); break;
    default: break;  // deck title, menu, end, comment
    }
}

// Reads the lines between cards up to the next card line (or the end).
void pass2_gap(Pass2 &p) {
    SourceReader &reader = p.c.reader;
    char *const line = reader.converted_line;
    p.gap_text_warned = false;
    int code = source_classify_line(line, reader.command_char);
    while (code != CMD_CARD && !source_at_end(reader)) {
        pass2_between_cards(p, line, code);
        if (source_read_line(reader, line) < 0) break;
        code = source_classify_line(line, reader.command_char);
    }
}

// After the last card: the card index and the keyword table.
void pass2_finish(Compilation &c) {
    RecordStore &store = c.deck.store;
    if (store.header.index_root == 0) {
        int32_t top = index_finish(c.deck.card_index);
        if (top < 0) {
            deck_build_store_error(c.deck, c.diag, NO_LINE, top, "writing card index");
            return;
        }
        store.header.index_root = static_cast<uint32_t>(top);
    }
    int32_t root = keyword_table_write(c.keywords, store, c.diag);
    if (root < 0) {  // reported
        deck_build_note_code(c.deck, root);
        return;
    }
    store.header.keyword_root = static_cast<uint32_t>(root);
    int16_t rc = store_write_header(store);
    if (rc < 0) deck_build_store_error(c.deck, c.diag, NO_LINE, rc, "writing store header");
}

}  // namespace

void pass2_run(Compilation &c) {
    SourceReader &reader = c.reader;
    source_from_file(reader, c.card_file);
    source_rewind(reader);
    source_report_truncation(reader, true);
    source_report_conversion(reader, false);
    // Both passes read the source alike: from the option values, with the
    // command character and link marker commands applied in order.
    reader.tab_size = c.options.tab_size;
    reader.command_char = c.options.command_char;
    reader.link_marker = c.options.link_marker;
    reader.utf8.on = c.options.utf8;
    keyword_table_reset(c.keywords);
    c.default_global_link = 0;
    Pass2 p{c};
    // A card file that changed since pass 1 read it (another program writing
    // it, an editor saving in place) would give cards that end early: its
    // size and modification time before and after, and each card's lines
    // against pass 1's measures, tell; then nothing is completed.
    bool changed = !card_file_unchanged(c.card_file, c.card_stamp);
    if (!changed) source_read_line(reader, reader.converted_line);
    for (int card = 0; !changed && card < card_table_total(c.cards); card++) {
        progress(c.pass_number, card + 1);
        pass2_gap(p);
        if (source_classify_line(reader.converted_line, reader.command_char) == CMD_CARD)
            keyword_table_collect(c.keywords, reader.converted_line, card, reader.line_number);
        int width, lines, center;
        card_table_measurements(c.cards, card, &width, &lines, &center);
        if (card_compiler_compile(c, card, card_table_name(c.cards, card), width, lines, center) < 0) break;
        changed = card < card_table_measured_total(c.cards) &&
                  std::min<int>(card_compiler_last_lines_read(c.builder), CARD_LINES_MAX) != lines;
    }
    if (!changed) changed = !card_file_unchanged(c.card_file, c.card_stamp);
    if (changed) diagnostics_error(c.diag, NO_LINE, "Card file changed during compilation\n");
    if (c.diag.error_count == 0) pass2_finish(c);
}
