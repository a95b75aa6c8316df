// The keyword index window.
// Calls: the window table, the viewer's host interface, the keyword index,
// the deck view and the shared drawing.
#include "cardview/index_window.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
#include "viewerconf/card_look.h"

const char *const INDEX_HINTS = " Type to find  Up Down PgUp PgDn Home End move  Enter go  Esc close";

namespace {

IndexWindow &index_state(const ViewWindow &window) { return *view_window_state<IndexWindow>(window, INDEX_WINDOW); }

std::string index_card_name(ViewHost &host, IndexWindow &w, uint16_t card) {
    std::map<uint16_t, std::string> &names = w.names;
    auto kept = names.find(card);
    if (kept != names.end()) return kept->second;
    if (names.size() >= INDEX_NAMES_KEPT) names.clear();
    std::string name;
    if (!deck_view_card_name(host.deck(), card, name)) name = "(card " + std::to_string(card) + ")";
    names.emplace(card, name);
    return name;
}

// Moves `top` so that the selection is among the rows shown.
void index_keep_shown(ViewHost &host, IndexWindow &w) {
    if (w.selected < w.top) {
        w.top = w.selected;
        return;
    }
    KeywordIndex &keywords = host.keywords();
    KeywordPlace p = w.top;
    for (int r = 0; r < INDEX_LIST_ROWS; ++r) {
        if (p == w.selected) return;
        if (!keyword_next(keywords, host.deck(), p)) break;
    }
    w.top = w.selected;
    for (int r = 1; r < INDEX_LIST_ROWS && keyword_prev(keywords, host.deck(), w.top); ++r) {}
}

// The rows shown from `top`, with the card names, and the thumb.
void index_rows(ViewHost &host, IndexWindow &w) {
    index_keep_shown(host, w);
    KeywordIndex &keywords = host.keywords();
    w.rows.clear();
    KeywordPlace p = w.top;
    bool ended = false;  // the table ends on a row shown: nothing below is hidden
    for (int r = 0; r < INDEX_LIST_ROWS && !ended; ++r) {
        DeckKeyword k;
        if (!keyword_at(keywords, host.deck(), p, k)) {
            ended = true;
            break;
        }
        w.rows.push_back({p, k.text, index_card_name(host, w, k.card)});
        ended = !keyword_next(keywords, host.deck(), p);
    }
    w.fits = ended && w.top == KeywordPlace{};
    w.thumb = keyword_position(keywords, w.selected, INDEX_LIST_ROWS - 3);
}

std::string index_fold(const std::string &text) {
    std::string folded = text;
    for (char &c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// Every keyword in the table's order, then every card's name that is not a
// keyword of its own card already.
void index_read_entries(ViewHost &host, IndexWindow &w) {
    if (w.entries_read) return;
    w.entries_read = true;
    KeywordIndex &keywords = host.keywords();
    std::set<std::pair<std::string, uint16_t>> seen;
    KeywordPlace p;
    DeckKeyword k;
    for (bool more = keyword_at(keywords, host.deck(), p, k); more;
         more = keyword_next(keywords, host.deck(), p) && keyword_at(keywords, host.deck(), p, k)) {
        IndexEntry e{false, p, k.card, k.text, index_fold(k.text)};
        seen.emplace(e.folded, e.card);
        w.entries.push_back(std::move(e));
    }
    for (uint16_t card = 0; card < host.deck().card_count; ++card) {
        std::string name;
        if (!deck_view_card_name(host.deck(), card, name) || name.empty()) continue;
        IndexEntry e{true, {}, card, name, index_fold(name)};
        if (seen.count({e.folded, card})) continue;
        w.entries.push_back(std::move(e));
    }
}

// Where the folded typed text stands in the folded text, a blank typed taking
// a blank, "_" or "-"; npos when nowhere.
size_t index_find(const std::string &text, const std::string &typed) {
    if (typed.size() > text.size()) return std::string::npos;
    for (size_t at = 0; at + typed.size() <= text.size(); ++at) {
        size_t j = 0;
        for (; j < typed.size(); ++j) {
            const char t = typed[j], c = text[at + j];
            if (t == ' ' ? (c != ' ' && c != '_' && c != '-') : c != t) break;
        }
        if (j == typed.size()) return at;
    }
    return std::string::npos;
}

// The entries that hold the typed text: those that begin with it first. With
// none the matches shown before stay, and the window says so.
void index_narrow(ViewHost &host, IndexWindow &w) {
    if (w.typed.empty()) {
        w.typed_found = true;
        w.matches.clear();
        return;
    }
    index_read_entries(host, w);
    const std::string typed = index_fold(w.typed);
    std::vector<size_t> first, then;
    for (size_t i = 0; i < w.entries.size(); ++i) {
        const size_t at = index_find(w.entries[i].folded, typed);
        if (at == 0) first.push_back(i);
        else if (at != std::string::npos) then.push_back(i);
    }
    w.typed_found = !first.empty() || !then.empty();
    if (!w.typed_found) return;
    first.insert(first.end(), then.begin(), then.end());
    w.matches = std::move(first);
    w.match = w.match_top = 0;
}

// The rows of the matches, from the first shown, the selection among them.
void index_match_rows(ViewHost &host, IndexWindow &w) {
    const size_t rows = INDEX_LIST_ROWS;
    if (w.match < w.match_top) w.match_top = w.match;
    if (w.match >= w.match_top + rows) w.match_top = w.match - rows + 1;
    w.rows.clear();
    for (size_t m = w.match_top; m < w.matches.size() && m < w.match_top + rows; ++m) {
        const IndexEntry &e = w.entries[w.matches[m]];
        if (m == w.match && !e.is_card) w.selected = e.place;  // where the whole table opens again
        w.rows.push_back({e.place, e.text, e.is_card ? "(a card's name)" : index_card_name(host, w, e.card),
                          static_cast<int>(m)});
    }
    w.fits = w.matches.size() <= rows;
    const size_t last = w.matches.empty() ? 0 : w.matches.size() - 1;
    w.thumb = last == 0 ? 0 : static_cast<int>(w.match * (INDEX_LIST_ROWS - 3) / last);
}

bool index_filtered(const IndexWindow &w) { return !w.typed.empty() && !w.matches.empty(); }

void index_move(ViewHost &host, IndexWindow &w, int steps) {
    if (index_filtered(w)) {
        const long to = static_cast<long>(w.match) + steps;
        w.match = static_cast<size_t>(std::clamp<long>(to, 0, static_cast<long>(w.matches.size()) - 1));
        return;
    }
    w.typed.clear();
    w.typed_found = true;
    KeywordIndex &keywords = host.keywords();
    for (; steps > 0 && keyword_next(keywords, host.deck(), w.selected); --steps) {}
    for (; steps < 0 && keyword_prev(keywords, host.deck(), w.selected); ++steps) {}
}

bool index_typed_char(uint16_t key) {
    const uint8_t c = static_cast<uint8_t>(key & 0xFF);
    return c >= 0x20 && c != 0x7F;
}

void index_show(ViewHost &host, IndexWindow &w) {
    if (index_filtered(w)) index_match_rows(host, w);
    else index_rows(host, w);
}

// Closes the window, then goes to the keyword's card.
void index_enter(ViewHost &host, KeywordPlace place) {
    host.close();
    index_window_go(host, place);
}

// Closes the window, then goes to the card of a match: a keyword's as above,
// a card's name to that card.
void index_enter_match(ViewHost &host, const IndexWindow &w, size_t match) {
    const IndexEntry e = w.entries[w.matches[match]];
    if (!e.is_card) {
        index_enter(host, e.place);
        return;
    }
    host.close();
    host.go(e.card);
}

void index_key(ViewWindow &window, ViewHost &host, uint16_t key) {
    IndexWindow &w = index_state(window);
    switch (key) {
    case KEY_ESC: host.close(); return;
    case KEY_ENTER:
        if (index_filtered(w)) index_enter_match(host, w, w.match);
        else index_enter(host, w.selected);
        return;
    case KEY_UP: index_move(host, w, -1); break;
    case KEY_DOWN: index_move(host, w, 1); break;
    case KEY_PGUP: index_move(host, w, -(INDEX_LIST_ROWS - 1)); break;
    case KEY_PGDN: index_move(host, w, INDEX_LIST_ROWS - 1); break;
    case KEY_HOME:
        if (index_filtered(w)) {
            w.match = 0;
            break;
        }
        index_move(host, w, 0);
        w.selected = {};
        break;
    case KEY_END:
        if (index_filtered(w)) {
            w.match = w.matches.size() - 1;
            break;
        }
        index_move(host, w, 0);
        w.selected = keyword_last(host.keywords(), host.deck());
        break;
    case KEY_BACKSPACE:
        if (w.typed.empty()) return;
        w.typed.pop_back();  // none left: the whole table, on the last keyword selected
        index_narrow(host, w);
        break;
    default:
        if (!index_typed_char(key) || w.typed.size() >= INDEX_TYPED_MAX) return;
        w.typed.push_back(static_cast<char>(key & 0xFF));
        index_narrow(host, w);
        break;
    }
    index_show(host, w);
}

// The bar beside the list as the look draws it.
LookBars index_bars(const IndexWindow &w, const ViewLook &look) {
    LookBars bars;
    const int type = paint_bar_type(look);
    bars.vertical = type == 2 || (type == 1 && !w.fits);
    bars.v_rows = INDEX_LIST_ROWS;
    bars.v_thumb = w.thumb;
    return bars;
}

// The bar: an arrow moves a line, the track a page as PgUp and PgDn do; held,
// only an arrow repeats. False off the bar.
bool index_bar_click(ViewHost &host, IndexWindow &w, uint16_t event, int col, int row) {
    const LookBarHit hit = look_bar_at(index_bars(w, host.look()), index_window_x(), index_window_y(), INDEX_WIDTH,
                                       INDEX_HEIGHT, col, row);
    if (hit.part == LookBarPart::NONE) return false;
    const int step = look_bar_step(hit, INDEX_LIST_ROWS - 1);
    if (step == 0 || (event == MOUSE_LEFT_HELD && !look_bar_arrow(hit))) return true;
    index_move(host, w, step);
    index_show(host, w);
    return true;
}

void index_mouse(ViewWindow &window, ViewHost &host, uint16_t event, int col, int row) {
    IndexWindow &w = index_state(window);
    if (event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN) {
        index_move(host, w, event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES);
        index_show(host, w);
        return;
    }
    if (index_bar_click(host, w, event, col, row) || event != MOUSE_LEFT_DOWN) return;
    const int x = index_window_x(), y = index_window_y();
    if (row == y && col == x + 1) {  // the close glyph
        host.close();
        return;
    }
    const int r = row - (y + 1);
    if (col <= x || col >= x + INDEX_WIDTH - 1 || r < 0 || r >= static_cast<int>(w.rows.size()))
        return;
    const IndexRow &hit = w.rows[static_cast<size_t>(r)];
    if (hit.match >= 0) index_enter_match(host, w, static_cast<size_t>(hit.match));
    else index_enter(host, hit.place);
}

// The list with the selected row in the hot colour, the bar beside it, the
// separator and the typed text.
void index_draw(const ViewWindow &window, const ViewLook &look) {
    const ColorSet &c = *look.colors;
    Window *win = paint_window(index_window_x(), index_window_y(), INDEX_WIDTH, INDEX_HEIGHT, " Keyword index ", look);
    if (!win) return;
    const IndexWindow &w = index_state(window);
    const int cols = INDEX_WIDTH - 2;
    for (size_t r = 0; r < w.rows.size(); ++r) {
        const IndexRow &row = w.rows[r];
        std::string text = " " + row.keyword.substr(0, INDEX_KEYWORD_COLS - 2);
        text.resize(INDEX_KEYWORD_COLS, ' ');
        text += row.card;
        text.resize(static_cast<size_t>(cols) - 1, ' ');
        const bool selected = row.match >= 0 ? row.match == static_cast<int>(w.match) : row.place == w.selected;
        paint_put(0, static_cast<int>(r), text.data(), cols - 1, selected ? c[COLOR_HOT] : c[COLOR_TEXT]);
        if (selected) paint_focus(1, static_cast<int>(r));
    }
    look_draw_separator(win, INDEX_LIST_ROWS);
    std::string find = " Find: " + w.typed;
    if (!w.typed_found) find += "   (no keyword or card name holds it)";
    paint_put(0, INDEX_LIST_ROWS + 1, find.data(), std::min(static_cast<int>(find.size()), cols), c[COLOR_TEXT]);
    look_draw_bars(win, index_bars(w, look));
}

ViewRow index_last_row(const ViewWindow &) { return {INDEX_HINTS, false}; }

}  // namespace

int index_window_x() { return (page_cols() - INDEX_WIDTH) / 2; }
int index_window_y() { return (page_rows() - INDEX_HEIGHT) / 2; }

const ViewWindowMode INDEX_WINDOW = {
    .name = "keyword index",
    .takes_text = true,
    .key = index_key,
    .mouse = index_mouse,
    .draw = index_draw,
    .last_row = index_last_row,
    .close = view_window_no_close,
};

void index_window_open(ViewHost &host) {
    KeywordIndex &keywords = host.keywords();
    if (!keyword_open(keywords, host.deck())) {
        host.notice(keywords.fault.empty() ? "This deck has no keyword index."
                                           : "The keyword index cannot be read:\n" + keywords.fault);
        return;
    }
    auto w = std::make_shared<IndexWindow>();
    // Back on the keyword gone to last, else on the first; the list from its
    // start, scrolled only as far as the selection needs.
    const KeywordLookup &last = host.last_keyword();
    w->selected = last.valid ? last.place : KeywordPlace{};
    index_rows(host, *w);
    host.open({&INDEX_WINDOW, w});
}

const IndexWindow *index_window_of(const ViewWindow &window) {
    return view_window_state<IndexWindow>(window, INDEX_WINDOW);
}

bool index_window_go(ViewHost &host, const KeywordPlace &place) {
    DeckKeyword k;
    if (!keyword_at(host.keywords(), host.deck(), place, k)) return false;
    host.last_keyword() = {true, place, k.text};
    const uint16_t cards = host.deck().card_count;
    if (k.card >= cards) {
        host.notice("The keyword \"" + k.text + "\" names card " + std::to_string(k.card) + ", but the deck has " +
                    std::to_string(cards) + " cards.");
        return false;
    }
    return host.go(k.card);
}

void index_window_next_equal(ViewHost &host) {
    const KeywordLookup &last = host.last_keyword();
    if (!last.valid) {
        host.status("No keyword gone to yet: i opens the keyword index");
        return;
    }
    KeywordIndex &keywords = host.keywords();
    KeywordPlace p = last.place;
    DeckKeyword k;
    if (!keyword_next(keywords, host.deck(), p) || !keyword_at(keywords, host.deck(), p, k) ||
        deck_keyword_compare(k.text, last.text) != 0) {
        host.status("No more keywords \"" + last.text + "\"");
        return;
    }
    index_window_go(host, p);
}
