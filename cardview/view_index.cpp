// The keyword index window.
// Calls: the viewer, the keyword index and the deck view.
#include "cardview/view_index.h"

#include "cardview/viewer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace {

// Shows a window of rows over the deck's keyword table and goes to the card of the keyword chosen.
// Keys and wheel change the selection or the typed text, then index_rows scrolls the list to the
// selection and rebuilds the rows, which a click reads to find its keyword. Choosing one closes
// the window first, then records the keyword in v.lookup, where the next-equal command and the
// next opening start. Card names are kept in a map that is emptied whole when full, so a name is
// read again after that.
std::string index_card_name(Viewer &v, uint16_t card) {
    std::map<uint16_t, std::string> &names = v.index.names;
    auto kept = names.find(card);
    if (kept != names.end()) return kept->second;
    if (names.size() >= INDEX_NAMES_KEPT) names.clear();
    std::string name;
    if (!deck_view_card_name(*v.deck, card, name)) name = "(card " + std::to_string(card) + ")";
    names.emplace(card, name);
    return name;
}

// Moves `top` so that the selection is among the rows shown.
void index_keep_shown(Viewer &v) {
    IndexWindow &w = v.index;
    if (w.selected < w.top) {
        w.top = w.selected;
        return;
    }
    // Looks for the selection among the rows now shown; when found, the list stays where it is.
    KeywordPlace p = w.top;
    for (int r = 0; r < INDEX_LIST_ROWS; ++r) {
        if (p == w.selected) return;
        if (!keyword_next(v.keywords, *v.deck, p)) break;
    }
    // The selection is below the rows: it becomes the last row, by stepping back one row less than
    // the list holds, or to the table's start.
    w.top = w.selected;
    for (int r = 1; r < INDEX_LIST_ROWS && keyword_prev(v.keywords, *v.deck, w.top); ++r) {}
}

// The rows shown from `top`, with the card names, and the thumb.
void index_rows(Viewer &v) {
    IndexWindow &w = v.index;
    index_keep_shown(v);
    w.rows.clear();
    KeywordPlace p = w.top;
    bool ended = false;  // the table ends on a row shown: nothing below is hidden
    for (int r = 0; r < INDEX_LIST_ROWS && !ended; ++r) {
        DeckKeyword k;
        if (!keyword_at(v.keywords, *v.deck, p, k)) {
            ended = true;
            break;
        }
        w.rows.push_back({p, k.text, index_card_name(v, k.card)});
        ended = !keyword_next(v.keywords, *v.deck, p);
    }
    // Both ends must be in view: the last keyword was reached and the list starts at the first.
    w.fits = ended && w.top == KeywordPlace{};
    w.thumb = keyword_position(v.keywords, w.selected, INDEX_LIST_ROWS - 3);
}

// Moving drops the typed text, even with 0 steps, which Home and End use for just that. At most
// one of the loops runs, and it stops early at the table's end or start.
void index_move(Viewer &v, int steps) {
    IndexWindow &w = v.index;
    w.typed.clear();
    w.typed_found = true;
    for (; steps > 0 && keyword_next(v.keywords, *v.deck, w.selected); --steps) {}
    for (; steps < 0 && keyword_prev(v.keywords, *v.deck, w.selected); ++steps) {}
}

void index_narrow(Viewer &v) {
    IndexWindow &w = v.index;
    KeywordPlace found;
    // With nothing typed, or no match, the selection and the list stay where they were.
    w.typed_found = w.typed.empty() || keyword_lookup(v.keywords, *v.deck, w.typed, true, found);
    if (!w.typed.empty() && w.typed_found) {
        w.selected = found;
        // The match as the first row shown, unless the list ends before.
        w.top = found;
        KeywordPlace p = found;
        // Counts the keywords that can follow the match, then moves the top back to fill the list.
        // In a list of 10 rows with 2 keywords after the match, the top goes back 7: 7 + 1 + 2
        // rows.
        int after = 0;
        while (after < INDEX_LIST_ROWS - 1 && keyword_next(v.keywords, *v.deck, p)) ++after;
        for (int r = after; r < INDEX_LIST_ROWS - 1 && keyword_prev(v.keywords, *v.deck, w.top); ++r) {}
    }
}

bool index_typed_char(uint16_t key) {
    // The unsigned byte lets characters from 0x80 up pass; blanks, control codes and keys with a
    // zero low byte are refused.
    const uint8_t c = static_cast<uint8_t>(key & 0xFF);
    return c > 0x20 && c != 0x7F;
}

void index_close(Viewer &v) {
    v.overlay = ViewOverlay::NONE;
    v.index.rows.clear();
}

}  // namespace

void view_index_open(Viewer &v) {
    if (!keyword_open(v.keywords, *v.deck)) {
        viewer_notice(v, v.keywords.fault.empty() ? "This deck has no keyword index."
                                                  : "The keyword index cannot be read:\n" + v.keywords.fault);
        return;
    }
    IndexWindow &w = v.index;
    w.typed.clear();
    w.typed_found = true;
    // Back on the keyword gone to last, else on the first.
    w.selected = v.lookup.valid ? v.lookup.place : KeywordPlace{};
    // The list from its start, scrolled only as far as the selection needs.
    w.top = KeywordPlace{};
    v.overlay = ViewOverlay::INDEX;
    index_rows(v);
}

bool view_index_go(Viewer &v, const KeywordPlace &place) {
    DeckKeyword k;
    if (!keyword_at(v.keywords, *v.deck, place, k)) return false;
    // Recorded before the card number is checked, so the next-equal command can go on past a
    // keyword whose card is not in the deck.
    v.lookup = {true, place, k.text};
    if (k.card >= v.deck->card_count) {
        viewer_notice(v, "The keyword \"" + k.text + "\" names card " + std::to_string(k.card) +
                             ", but the deck has " + std::to_string(v.deck->card_count) + " cards.");
        return false;
    }
    return viewer_goto(v, k.card);
}

void view_index_key(Viewer &v, uint16_t key) {
    IndexWindow &w = v.index;
    switch (key) {
    case KEY_ESC: index_close(v); return;
    case KEY_ENTER: {
        const KeywordPlace place = w.selected;
        // Closed before the jump, since closing resets the overlay and would undo a notice the
        // jump puts up.
        index_close(v);
        view_index_go(v, place);
        return;
    }
    case KEY_UP: index_move(v, -1); break;
    case KEY_DOWN: index_move(v, 1); break;
    // One row less than the list, so a page down from the top row lands on the bottom row.
    case VKEY_PGUP: index_move(v, -(INDEX_LIST_ROWS - 1)); break;
    case VKEY_PGDN: index_move(v, INDEX_LIST_ROWS - 1); break;
    case KEY_HOME:
        index_move(v, 0);
        w.selected = {};
        break;
    case KEY_END:
        index_move(v, 0);
        w.selected = keyword_last(v.keywords, *v.deck);
        break;
    case KEY_BACKSPACE:
        if (!w.typed.empty()) w.typed.pop_back();
        index_narrow(v);
        break;
    default:
        // A refused key changes nothing, so the rows are not rebuilt.
        if (!index_typed_char(key) || w.typed.size() >= INDEX_TYPED_MAX) return;
        w.typed.push_back(static_cast<char>(key & 0xFF));
        index_narrow(v);
        break;
    }
    index_rows(v);
}

void view_index_mouse(Viewer &v, uint16_t event, int col, int row) {
    if (event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN) {
        index_move(v, event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES);
        index_rows(v);
        return;
    }
    if (event != MOUSE_LEFT_DOWN) return;
    if (row == INDEX_Y && col == INDEX_X + 1) {  // the close glyph
        index_close(v);
        return;
    }
    // Row 0 is just under the top border. Clicks on the side borders, or below the last keyword of
    // a short list, are ignored.
    const int r = row - (INDEX_Y + 1);
    if (col <= INDEX_X || col >= INDEX_X + INDEX_WIDTH - 1 || r < 0 ||
        r >= static_cast<int>(v.index.rows.size()))
        return;
    // Copied out, because closing clears the rows.
    const KeywordPlace place = v.index.rows[static_cast<size_t>(r)].place;
    index_close(v);
    view_index_go(v, place);
}

void view_index_next_equal(Viewer &v) {
    if (!v.lookup.valid) {
        v.status = "No keyword gone to yet: i opens the keyword index";
        return;
    }
    // Steps on a copy, so that running out of equal keywords leaves the lookup in place. Only the
    // direct neighbour is compared: equal keywords must stand together in the table.
    KeywordPlace p = v.lookup.place;
    DeckKeyword k;
    if (!keyword_next(v.keywords, *v.deck, p) || !keyword_at(v.keywords, *v.deck, p, k) ||
        deck_keyword_compare(k.text, v.lookup.text) != 0) {
        v.status = "No more keywords \"" + v.lookup.text + "\"";
        return;
    }
    view_index_go(v, p);
}
