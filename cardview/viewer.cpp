// The viewer's model: layout, selection, scrolling, history, targets, keys,
// mouse, and the host of the window open.
// Calls: the deck view, the history, the key table, the window modules and
// the outside targets, the search kept, the hot key, the configuration
// record, the card look (for the bar positions) and the key and mouse codes.
#include "cardview/viewer.h"

#include <algorithm>

#include "cardview/hotkey.h"
#include "cardview/key_table.h"
#include "cardview/keys_window.h"
#include "cardview/notice_window.h"
#include "cardview/outside.h"
#include "cardview/search_prompt.h"
#include "cardview/view_host.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"

namespace {

// What a window over the card reaches of the viewer.
struct ViewerHost final : ViewHost {
    // The host holds a plain reference, so it must not outlive the viewer. The functions below
    // build one on the stack for a single call.
    Viewer &v;
    explicit ViewerHost(Viewer &viewer) : v(viewer) {}
    ViewDeck &deck() override { return *v.deck; }
    const ViewCard &card() override { return v.card; }
    ViewPlace &place() override { return viewer_place(v); }
    KeywordIndex &keywords() override { return v.keywords; }
    KeywordLookup &last_keyword() override { return v.lookup; }
    ViewSearch &search() override { return v.search; }
    ViewLook look() override { return viewer_look(v); }
    bool go(uint16_t card) override { return viewer_goto(v, card); }
    void show(int line, int col, int len) override { viewer_show(v, line, col, len); }
    void notice(const std::string &text) override { viewer_notice(v, text); }
    void status(const std::string &text) override { v.status = text; }
    void open(ViewWindow window) override { viewer_open(v, std::move(window)); }
    void close() override { viewer_close(v); }
};

constexpr int TEXT_COLS_MAX = SCREEN_COLS - 2;  // 78: the deck's window fits the PC's page
constexpr int TEXT_ROWS_MAX = SCREEN_ROWS - 2;  // 23
constexpr int MENU_ROWS = 2;                    // separator and menu line
constexpr int HINT_ROWS = 1;                    // the full window leaves the hint row

int viewer_clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// This count is the border in the Tab order: lower indexes are the card's links, the rest the
// menu's. With 3 card links, index 3 is the menu's first link.
int viewer_card_links(const Viewer &v) { return static_cast<int>(v.card.links.size()); }

// The selection on entering a card: its default link, or the menu's default
// link when it has none; none at all when neither has links.
int viewer_default_selection(const Viewer &v, const ViewCard &card) {
    const int card_links = static_cast<int>(card.links.size());
    // A default link past the card's last link falls back to link 0, so the result can be used as
    // an index.
    if (card_links > 0) return card.default_link < card_links ? card.default_link : 0;
    const int menu_links = static_cast<int>(v.deck->menu.links.size());
    if (menu_links == 0) return -1;
    const int d = v.deck->menu_default_link;
    // The menu index serves as the Tab-order index here without an offset, because the card has no
    // links before it.
    return d >= 0 && d < menu_links ? d : 0;
}

bool viewer_link_shown(const Viewer &v, const ViewLink &link) {
    const ViewPlace &p = viewer_place(v);
    // The row must lie within the window, but a partly visible link counts sideways. With left 10,
    // a link at column 8 of length 3 covers 8 to 10, and 8 + 3 > 10 makes it shown.
    return link.row >= p.top && link.row < p.top + v.layout.text_rows && link.col + link.len > p.left &&
           link.col < p.left + v.layout.text_cols;
}

// After a scroll: a selected card link that left the window gives way to the
// first card link shown; with none shown the selection stays.
void viewer_fix_selection(Viewer &v) {
    ViewPlace &p = viewer_place(v);
    // No selection (-1) and menu links are left alone: the menu line does not scroll, so a scroll
    // cannot hide them.
    if (p.selected < 0 || p.selected >= viewer_card_links(v)) return;
    if (viewer_link_shown(v, v.card.links[static_cast<size_t>(p.selected)])) return;
    for (int i = 0; i < viewer_card_links(v); ++i)
        if (viewer_link_shown(v, v.card.links[static_cast<size_t>(i)])) {
            p.selected = i;
            return;
        }
}

// Scrolls just enough to show the selected card link.
void viewer_show_selected(Viewer &v) {
    ViewPlace &p = viewer_place(v);
    // For a menu link or no selection there is nothing to scroll to, so stepping through the menu
    // leaves the card where it is.
    if (p.selected < 0 || p.selected >= viewer_card_links(v)) return;
    const ViewLink &link = v.card.links[static_cast<size_t>(p.selected)];
    int top = p.top, left = p.left;
    if (link.row < top) top = link.row;
    // Puts the link on the last text row. With 20 rows, top 5 and the link on row 30, top becomes
    // 30 - 20 + 1 = 11, which shows rows 11 to 30.
    if (link.row >= top + v.layout.text_rows) top = link.row - v.layout.text_rows + 1;
    if (link.col < left) left = link.col;
    // Aligns the link's end with the right edge, unless the link is wider than the window; then
    // its start wins. With 40 columns, a link at 60 of length 5 gives min(60, 25) = 25, one at 10
    // of length 50 gives min(10, 20) = 10.
    if (link.col + link.len > left + v.layout.text_cols)
        left = std::min(link.col, link.col + link.len - v.layout.text_cols);
    p.top = viewer_clamp(top, 0, viewer_max_top(v));
    p.left = viewer_clamp(left, 0, viewer_max_left(v));
}

void viewer_select_step(Viewer &v, int step) {
    const int count = viewer_link_count(v);
    if (count == 0) return;
    ViewPlace &p = viewer_place(v);
    // With nothing selected, a step forward takes the first link and a step back the last.
    // Otherwise the selection wraps; adding count keeps the remainder from going negative, so with
    // 5 links a step back from 0 gives (0 - 1 + 5) % 5 = 4.
    if (p.selected < 0) p.selected = step > 0 ? 0 : count - 1;
    else p.selected = (p.selected + step + count) % count;
    viewer_show_selected(v);
}

// Loads a card into `card`, or false with the notice naming it and the fault.
bool viewer_load(Viewer &v, uint16_t n, ViewCard &card) {
    // The card is loaded into the caller's own object, so a failure leaves v.card and the history
    // as they were and the caller can simply give up.
    std::string reason;
    if (deck_view_card(*v.deck, n, card, reason)) return true;
    viewer_notice(v, "Card " + std::to_string(n) + " cannot be shown:\n" + reason);
    return false;
}

// Shows a card already loaded, at a place.
void viewer_enter(Viewer &v, ViewCard &card, const ViewPlace &place) {
    v.card = std::move(card);
    // This overwrites the history's current entry, so callers push or move in the history first.
    // Called before that, it would replace the place of the card being left.
    viewer_place(v) = place;
    viewer_relayout(v);
    ViewPlace &p = viewer_place(v);
    // The limits come from v.card and the layout, so both must be the new ones before a place
    // restored from the history is clamped. The window may have changed its size since that place
    // was stored.
    p.top = viewer_clamp(p.top, 0, viewer_max_top(v));
    p.left = viewer_clamp(p.left, 0, viewer_max_left(v));
    // A stored index past the last link goes to the first link, or to -1 when neither the card nor
    // the menu has any.
    if (p.selected >= viewer_link_count(v)) p.selected = viewer_link_count(v) > 0 ? 0 : -1;
    view_search_mark(v.search, v.card.lines);
}

ViewPlace viewer_fresh_place(const Viewer &v, const ViewCard &card) {
    ViewPlace place;
    place.card = card.number;
    place.selected = viewer_default_selection(v, card);
    return place;
}

// Goes to the history's current place after a move in it; a card that no
// longer loads keeps the viewer where it was.
bool viewer_restore(Viewer &v, size_t from) {
    ViewPlace place = viewer_place(v);
    ViewCard card;
    if (!viewer_load(v, place.card, card)) {
        // Undoes the history move, so that the current place and v.card again describe the same
        // card. The notice from viewer_load tells the reader why nothing moved.
        v.history.at = from;
        return false;
    }
    viewer_enter(v, card, place);
    return true;
}

void viewer_page(Viewer &v, int pages) {
    const ViewPlace &p = viewer_place(v);
    // A page is a full window height with no line repeated; viewer_scroll trims the last step.
    // With 50 lines in 20 rows, paging down goes 0, 20, then 30 instead of 40.
    viewer_scroll(v, p.top + pages * v.layout.text_rows, p.left);
}

void viewer_lines(Viewer &v, int lines) {
    const ViewPlace &p = viewer_place(v);
    viewer_scroll(v, p.top + lines, p.left);
}

void viewer_columns(Viewer &v, int columns) {
    const ViewPlace &p = viewer_place(v);
    viewer_scroll(v, p.top, p.left + columns);
}

// The menu link whose hot key is the Alt key word's scan code.
bool viewer_hot_key(Viewer &v, uint16_t key) {
    // A nonzero low byte means the key carries a character, such as a letter typed without Alt. An
    // Alt key has 0 there and its scan code in the high byte: 0x2100 gives 0x21.
    if ((key & 0xFF) != 0 || key == 0) return false;
    const uint8_t scan = static_cast<uint8_t>(key >> 8);
    const std::vector<uint8_t> &keys = v.deck->menu.hot_keys;
    // An entry of 0 is skipped as no hot key. The position in hot_keys is taken as the menu link's
    // index and moved past the card's links; viewer_follow drops an index beyond the last link.
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != 0 && keys[i] == scan) {
            viewer_follow(v, viewer_card_links(v) + static_cast<int>(i));
            return true;
        }
    return false;
}

// ---- mouse ------------------------------------------------------------------

// A click inside the text rows or on the menu line: the link under it.
bool viewer_click_link(Viewer &v, int col, int row) {
    const ViewLayout &l = v.layout;
    // Turns the page cell into a cell of the client area; the 1 steps over the frame. With the
    // frame at x 1, a click in column 5 gives c = 3.
    const int c = col - (l.x + 1), r = row - (l.y + 1);
    if (c < 0 || c >= l.text_cols || r < 0) return false;
    const ViewPlace &p = viewer_place(v);
    if (r < l.text_rows) {
        // Adding the scroll position gives the card's own line and column, the coordinates the
        // links are kept in. With left 10, c = 3 is card column 13.
        const int line = p.top + r, at = p.left + c;
        for (int i = 0; i < viewer_card_links(v); ++i) {
            const ViewLink &link = v.card.links[static_cast<size_t>(i)];
            if (link.row == line && at >= link.col && at < link.col + link.len) {
                viewer_place(v).selected = i;
                viewer_follow(v, i);
                return true;
            }
        }
        return false;
    }
    // Row text_rows is the separator and the row after it the menu line. With 20 text rows, r = 20
    // hits nothing and r = 21 is looked up in the menu.
    if (!l.menu || r != l.text_rows + 1) return false;
    const std::vector<ViewLink> &menu = v.deck->menu.links;
    // The menu line stays put when the card scrolls sideways, so c is compared with the link
    // columns without adding p.left.
    for (size_t i = 0; i < menu.size(); ++i)
        if (c >= menu[i].col && c < menu[i].col + menu[i].len) {
            viewer_follow(v, viewer_card_links(v) + static_cast<int>(i));
            return true;
        }
    return false;
}

// The bars: an arrow scrolls a line or a column, the track a window's
// height or width. False off the bars.
bool viewer_click_bars(Viewer &v, int col, int row, bool arrows_only) {
    const ViewLayout &l = v.layout;
    const LookBarHit hit = look_bar_at(viewer_bars(v), l.x, l.y, l.width, l.height, col, row);
    // A held button passes arrows_only, so holding it on the track does not go on paging. False
    // also tells viewer_click to try the links next.
    if (hit.part == LookBarPart::NONE || (arrows_only && !look_bar_arrow(hit))) return false;
    if (hit.vertical) viewer_lines(v, look_bar_step(hit, l.text_rows));
    else viewer_columns(v, look_bar_step(hit, l.text_cols));
    return true;
}

void viewer_click(Viewer &v, int col, int row) {
    const ViewLayout &l = v.layout;
    // The second cell of the frame's top row quits, and the last but one, tested below, toggles
    // the full window. Both are tested before the bars and the links.
    if (row == l.y && col == l.x + 1) {
        v.quit = true;
        return;
    }
    if (row == l.y && col == l.x + l.width - 2) {
        // A made-up link sends the click through viewer_target, so it does the same as a link in
        // the deck with that target.
        ViewLink size;
        size.target = TARGET_FWIN;
        viewer_target(v, size);
        return;
    }
    if (viewer_click_bars(v, col, row, false)) return;
    viewer_click_link(v, col, row);
}

}  // namespace

// ---- state ------------------------------------------------------------------

void viewer_init(Viewer &v, ViewDeck &deck, const ConfigRecord &settings, bool colour_screen) {
    // Clears every field, `full` and `tools` included, so a caller that wants other values there
    // sets them after this call. The deck is kept by pointer and must outlive the viewer.
    v = Viewer{};
    v.deck = &deck;
    v.settings = settings;
    v.colour_screen = colour_screen;
    // Gives the history an entry at once, since viewer_place has to return one even before a card
    // is shown.
    history_init(v.history, settings.history, ViewPlace{});
    viewer_relayout(v);
}

bool viewer_start(Viewer &v, uint16_t n) {
    ViewCard card;
    bool loaded = viewer_load(v, n, card);
    for (uint16_t i = 0; !loaded && i < v.deck->card_count; ++i) {
        // The reasons of these further tries are dropped, so the notice still speaks of the card
        // that was asked for. That card is not tried again.
        std::string reason;
        loaded = i != n && deck_view_card(*v.deck, i, card, reason);
    }
    // With no card loaded, whatever the last try left in `card` is discarded and an empty card is
    // entered, so the rest of the viewer has a card to work on.
    if (!loaded) card = ViewCard{};
    const ViewPlace place = viewer_fresh_place(v, card);
    // Starts the history over with the card really shown, so Back cannot lead to a start card that
    // failed to load.
    history_init(v.history, v.settings.history, place);
    viewer_enter(v, card, place);
    return loaded;
}

// Scrolling and selecting write through this reference into the history entry itself. That is how
// Back finds a card the way the reader left it.
ViewPlace &viewer_place(Viewer &v) { return history_current(v.history); }
const ViewPlace &viewer_place(const Viewer &v) { return v.history.places[v.history.at]; }

int viewer_link_count(const Viewer &v) {
    return viewer_card_links(v) + static_cast<int>(v.deck->menu.links.size());
}

// The index must lie between 0 and viewer_link_count - 1; viewer_follow tests this before calling.
// With 3 card links, index 4 is menu link 1.
const ViewLink &viewer_link(const Viewer &v, int index) {
    if (index < viewer_card_links(v)) return v.card.links[static_cast<size_t>(index)];
    return v.deck->menu.links[static_cast<size_t>(index - viewer_card_links(v))];
}

bool viewer_link_in_menu(const Viewer &v, int index) { return index >= viewer_card_links(v); }

const ColorSet &viewer_colors(const Viewer &v) {
    switch (v.settings.color_mode) {
    case 2: return v.settings.mono_colors;
    case 3: return v.settings.colors;
    default: return v.colour_screen ? v.settings.colors : v.settings.mono_colors;
    }
}

uint16_t viewer_style(const Viewer &v) {
    uint16_t style = static_cast<uint16_t>(v.settings.style | WIN_SAVE);
    if ((style & WIN_BORDER) == BORDER_NONE) style |= BORDER_SINGLE;
    return style;
}

int viewer_max_top(const Viewer &v) {
    // The last line stops at the window's bottom: 50 lines in 20 rows give 30. A card that fits
    // gives 0, which keeps the upper limit of the clamps from falling below the lower one.
    return std::max(0, static_cast<int>(v.card.lines.size()) - v.layout.text_rows);
}

int viewer_max_left(const Viewer &v) { return std::max(0, v.card.width - v.layout.text_cols); }

LookBars viewer_bars(const Viewer &v) {
    LookBars bars;
    const int type = (v.settings.style & STYLE_BARS_MASK) >> STYLE_BARS_SHIFT;
    if (type == 0) return bars;
    // Type 0 has returned above and type 1 shows a bar just where there is something to scroll, so
    // any other value shows both bars.
    const bool always = type != 1;
    bars.vertical = always || viewer_max_top(v) > 0;
    bars.horizontal = always || viewer_max_left(v) > 0;
    const ViewPlace &p = viewer_place(v);
    bars.v_rows = v.layout.text_rows;
    bars.v_thumb = look_thumb(p.top, viewer_max_top(v), v.layout.text_rows - 2);
    // The frame's width is text_cols + 2, so width - 4 equals text_cols - 2, the same measure as
    // the rows above. A frame 42 wide has 40 text columns and passes 38.
    bars.h_thumb = look_thumb(p.left, viewer_max_left(v), v.layout.width - 4);
    return bars;
}

// Works from the deck, the page size and `full`, and leaves the scroll position alone. Callers
// that already show a card must bring top and left back within the new limits afterwards.
void viewer_relayout(Viewer &v) {
    ViewLayout &l = v.layout;
    const ViewDeck &d = *v.deck;
    const int cols = page_cols(), rows = page_rows();
    l.menu = !d.menu.line.empty();
    const int menu_rows = l.menu ? MENU_ROWS : 0;
    if (v.full) {
        // The whole page but the hint row.
        l.text_cols = cols - 2;
        // On 25 rows with a menu this leaves 25 - 2 - 2 - 1 = 20 text rows: frame, menu and hint
        // row are taken off. At least one row is kept however low the page is.
        l.text_rows = std::max(1, rows - 2 - menu_rows - HINT_ROWS);
    } else {
        l.text_cols = viewer_clamp(d.win_width, 1, TEXT_COLS_MAX);
        // The menu's rows come off the limit so that the frame still fits the PC's page: at most
        // 23 - 2 = 21 text rows with a menu, and 21 + 2 + 2 = 25 in all.
        l.text_rows = viewer_clamp(d.win_height, 1, TEXT_ROWS_MAX - menu_rows);
    }
    l.width = l.text_cols + 2;
    l.height = l.text_rows + menu_rows + 2;
    // The deck's position on the PC's page, that page centred on a larger one;
    // centred when the deck gives none; moved onto the page.
    const int page_x = (cols - SCREEN_COLS) / 2, page_y = (rows - SCREEN_ROWS) / 2;
    // On a page 100 columns wide, page_x is 10, so a deck asking for column 5 gets 15. A negative
    // position centres the window on the real page instead.
    l.x = v.full ? 0 : d.win_x < 0 ? (cols - l.width) / 2 : page_x + d.win_x;
    l.y = v.full ? 0 : d.win_y < 0 ? (rows - l.height) / 2 : page_y + d.win_y;
    // Moves a frame that would stick out back onto the page: 42 wide at column 60 of 80 goes to
    // 38.
    l.x = viewer_clamp(l.x, 0, cols - l.width);
    l.y = viewer_clamp(l.y, 0, rows - l.height);
}

void viewer_resized(Viewer &v) {
    viewer_relayout(v);
    // Clamps directly instead of calling viewer_scroll, which would hand the selection to another
    // link if the selected one fell outside the new window.
    ViewPlace &p = viewer_place(v);
    p.top = viewer_clamp(p.top, 0, viewer_max_top(v));
    p.left = viewer_clamp(p.left, 0, viewer_max_left(v));
}

void viewer_notice(Viewer &v, const std::string &text) {
    ViewerHost host(v);
    notice_window_open(host, v.window, text);
}

void viewer_open(Viewer &v, ViewWindow window) {
    // The old window's close function runs before the new window is stored. The parameter is a
    // value of its own, so emptying v.window here does not touch it.
    viewer_close(v);
    v.window = std::move(window);
}

void viewer_close(Viewer &v) {
    if (!v.window.mode) return;
    // The window is taken out of the viewer before its close function runs. If that function
    // closes again through the host, the test above finds no window and the calls end; the local
    // object keeps the mode alive meanwhile.
    ViewWindow closing = std::move(v.window);
    v.window = ViewWindow{};
    ViewerHost host(v);
    closing.mode->close(closing, host);
}

ViewLook viewer_look(const Viewer &v) { return {&viewer_colors(v), viewer_style(v)}; }

std::unique_ptr<ViewHost> viewer_host(Viewer &v) { return std::make_unique<ViewerHost>(v); }

void viewer_show(Viewer &v, int line, int col, int len) {
    const ViewPlace &p = viewer_place(v);
    const ViewLayout &l = v.layout;
    int top = p.top, left = p.left;
    // A line out of sight comes a third of the window down.
    if (line < top || line >= top + l.text_rows) top = line - l.text_rows / 3;
    if (col < left) left = col;
    if (col + len > left + l.text_cols) left = std::min(col, col + len - l.text_cols);
    viewer_scroll(v, top, left);
}

void viewer_scroll(Viewer &v, int top, int left) {
    ViewPlace &p = viewer_place(v);
    // Callers pass positions past either end freely, such as top - 1 at the first line; the clamp
    // here is what stops them.
    p.top = viewer_clamp(top, 0, viewer_max_top(v));
    p.left = viewer_clamp(left, 0, viewer_max_left(v));
    viewer_fix_selection(v);
}

// ---- moving between cards ---------------------------------------------------

bool viewer_goto(Viewer &v, uint16_t n) {
    ViewCard card;
    if (!viewer_load(v, n, card)) return false;
    const ViewPlace place = viewer_fresh_place(v, card);
    // Pushed after the card has loaded, so a failed jump adds nothing to the history, and before
    // viewer_enter, which writes to the entry pushed here.
    history_push(v.history, place);
    viewer_enter(v, card, place);
    return true;
}

bool viewer_back(Viewer &v) {
    // Remembered before the move so that viewer_restore can undo it. At the end of the history the
    // move itself fails and no card is loaded.
    const size_t from = v.history.at;
    return history_back(v.history) && viewer_restore(v, from);
}

bool viewer_forward(Viewer &v) {
    const size_t from = v.history.at;
    return history_forward(v.history) && viewer_restore(v, from);
}

void viewer_follow(Viewer &v, int index) {
    // Enter passes the selection as it stands, so -1 for no selection ends here.
    if (index < 0 || index >= viewer_link_count(v)) return;
    // Stored before the jump, so that coming Back finds the followed link selected.
    viewer_place(v).selected = index;
    // A copy, because following the link can replace v.card, and with it the list that holds the
    // link.
    const ViewLink link = viewer_link(v, index);
    viewer_target(v, link);
}

void viewer_target(Viewer &v, const ViewLink &link) {
    const int16_t t = link.target;
    // Targets from 0 up are card numbers and negative ones are commands. The outside targets are
    // picked out before the switch handles the viewer's own.
    if (t >= 0) {
        if (t < v.deck->card_count) viewer_goto(v, static_cast<uint16_t>(t));
        else viewer_notice(v, "The link leads to card " + std::to_string(t) + ", but the deck has " +
                                  std::to_string(v.deck->card_count) + " cards.");
        return;
    }
    if (outside_target(t)) {
        ViewerHost host(v);
        outside_follow(host, v.tools, link);
        return;
    }
    switch (t) {
    case TARGET_FWIN: viewer_toggle_full(v); break;
    case TARGET_HOME: viewer_goto(v, 0); break;
    case TARGET_PREV: viewer_back(v); break;
    case TARGET_NEXT:
        // On the last card this does nothing, where the ] key reports it in the status line.
        if (v.card.number + 1 < v.deck->card_count) viewer_goto(v, static_cast<uint16_t>(v.card.number + 1));
        break;
    case TARGET_QUIT: v.quit = true; break;
    case TARGET_PGUP: viewer_page(v, -1); break;
    case TARGET_PGDN: viewer_page(v, 1); break;
    default: viewer_notice(v, "The link has a target this viewer does not know (" + std::to_string(t) + ").");
    }
}

// ---- keys and mouse ----------------------------------------------------------

namespace {

// ] and [: the next or the previous card in deck order, as a link goes.
void viewer_step_card(Viewer &v, int step) {
    // Reckoned as int, so a step back from card 0 gives -1 and is caught below; as uint16_t it
    // would wrap round to 65535.
    const int n = v.card.number + step;
    if (n < 0) v.status = "This is the first card";
    else if (n >= v.deck->card_count) v.status = "This is the last card";
    else viewer_goto(v, static_cast<uint16_t>(n));
}

// Keys that type a character while a window takes text.
bool viewer_types(const Viewer &v, uint16_t key) {
    const uint8_t c = static_cast<uint8_t>(key & 0xFF);
    // Such a key belongs to the text being typed, so viewer_key does not take it for the pop-up
    // hot key. Control codes and 0x7F are not counted as text.
    return v.window.mode && v.window.mode->takes_text && c >= 0x20 && c != 0x7F;
}

// ---- the card's keys: the functions of the key table's rows ----------------

void viewer_key_next_link(Viewer &v) { viewer_select_step(v, 1); }
void viewer_key_prev_link(Viewer &v) { viewer_select_step(v, -1); }
void viewer_key_follow(Viewer &v) { viewer_follow(v, viewer_place(v).selected); }
void viewer_key_back(Viewer &v) { viewer_back(v); }
void viewer_key_forward(Viewer &v) { viewer_forward(v); }
void viewer_key_line_up(Viewer &v) { viewer_lines(v, -1); }
void viewer_key_line_down(Viewer &v) { viewer_lines(v, 1); }
void viewer_key_page_up(Viewer &v) { viewer_page(v, -1); }
void viewer_key_page_down(Viewer &v) { viewer_page(v, 1); }
void viewer_key_top(Viewer &v) { viewer_scroll(v, 0, 0); }
// Goes to the last lines but keeps the column, while the top key also returns to column 0.
void viewer_key_bottom(Viewer &v) { viewer_scroll(v, viewer_max_top(v), viewer_place(v).left); }
void viewer_key_column_left(Viewer &v) { viewer_columns(v, -1); }
void viewer_key_column_right(Viewer &v) { viewer_columns(v, 1); }
void viewer_key_home_card(Viewer &v) { viewer_goto(v, 0); }
void viewer_key_next_card(Viewer &v) { viewer_step_card(v, 1); }
void viewer_key_prev_card(Viewer &v) { viewer_step_card(v, -1); }
void viewer_key_full(Viewer &v) { viewer_toggle_full(v); }
void viewer_key_quit(Viewer &v) { v.quit = true; }

void viewer_key_index(Viewer &v) {
    ViewerHost host(v);
    index_window_open(host);
}

void viewer_key_next_keyword(Viewer &v) {
    ViewerHost host(v);
    index_window_next_equal(host);
}

void viewer_key_search(Viewer &v) {
    ViewerHost host(v);
    search_prompt_open(host);
}

void viewer_key_next_match(Viewer &v) {
    ViewerHost host(v);
    view_search_step(host, true);
}

void viewer_key_prev_match(Viewer &v) {
    ViewerHost host(v);
    view_search_step(host, false);
}

void viewer_key_list(Viewer &v) {
    ViewerHost host(v);
    keys_window_open(host, key_table_help(viewer_keys()));
}

// A row without a function documents something handled elsewhere, such as the menu's Alt keys or
// the mouse. A row without texts shares the help line of a neighbouring row. The number is 0 where
// the hint text is null and otherwise 1 to 7, each used once. Upper and lower case are different
// keys here: n and N, g and G.
constexpr KeyRow VIEWER_KEYS[] = {
    {viewer_key_next_link, {KEY_TAB}, "Tab, Shift-Tab", "next / previous link", 2, "Tab link"},
    {viewer_key_prev_link, {KEY_SHIFT_TAB}, nullptr, nullptr, 0, nullptr},
    {viewer_key_follow, {KEY_ENTER}, "Enter", "follow the selected link", 3, "Enter follow"},
    {nullptr, {}, "Alt + menu letter", "follow that menu link", 0, nullptr},
    {viewer_key_back, {KEY_BACKSPACE, 'l', KEY_ALT_LEFT}, "Backspace, l", "back (also Alt-Left)", 4, "l back"},
    {viewer_key_forward, {'r', KEY_ALT_RIGHT}, "r", "forward (also Alt-Right)", 0, nullptr},
    {viewer_key_line_up, {KEY_UP}, "Up, Down", "scroll a line", 0, nullptr},
    {viewer_key_line_down, {KEY_DOWN}, nullptr, nullptr, 0, nullptr},
    {viewer_key_page_up, {KEY_PGUP, 'b'}, "PgUp b, PgDn Space", "scroll a page", 0, nullptr},
    {viewer_key_page_down, {KEY_PGDN, KEY_SPACE}, nullptr, nullptr, 0, nullptr},
    {viewer_key_top, {KEY_HOME, 'g'}, "Home g, End G", "top, bottom of the card", 0, nullptr},
    {viewer_key_bottom, {KEY_END, 'G'}, nullptr, nullptr, 0, nullptr},
    {viewer_key_column_left, {KEY_LEFT}, "Left, Right", "scroll sideways", 0, nullptr},
    {viewer_key_column_right, {KEY_RIGHT}, nullptr, nullptr, 0, nullptr},
    {viewer_key_home_card, {'t'}, "t", "the home card", 0, nullptr},
    {viewer_key_next_card, {']'}, "], [", "next / previous card in the deck", 0, nullptr},
    {viewer_key_prev_card, {'['}, nullptr, nullptr, 0, nullptr},
    {viewer_key_full, {'f'}, "f", "the window: the deck's size / the whole terminal", 0, nullptr},
    {viewer_key_index, {'i'}, "i", "the keyword index (type to find)", 5, "i index"},
    {viewer_key_next_keyword, {','}, ",", "the next keyword with the same text", 0, nullptr},
    {viewer_key_search, {'/'}, "/, n, N", "search; next, previous match", 6, "/ search"},
    {viewer_key_next_match, {'n'}, nullptr, nullptr, 0, nullptr},
    {viewer_key_prev_match, {'N'}, nullptr, nullptr, 0, nullptr},
    {viewer_key_list, {KEY_F1, '?'}, "F1, ?", "this list", 1, "F1 keys"},
    {viewer_key_quit, {KEY_ESC, KEY_F10, 'q'}, "q, Esc, F10", "quit (Esc first clears a message)", 7, "q quit"},
    {nullptr, {}, "", "Mouse: click a link or a bar; Shift-drag selects", 0, nullptr},
};

}  // namespace

KeyTable viewer_keys() { return VIEWER_KEYS; }

void viewer_toggle_full(Viewer &v) {
    v.full = !v.full;
    viewer_relayout(v);
    // Scrolling to the same position applies the new limits and the selection rule. With 50 lines,
    // top 40 is valid in 10 rows, but in 20 rows it comes back to 30.
    viewer_scroll(v, viewer_place(v).top, viewer_place(v).left);
}

// A key is offered in a fixed order: clearing the status line, the pop-up hot key, the open
// window, the key table, and last the menu's Alt keys. An open window takes the key whole, so the
// card's keys rest while it is there.
void viewer_key(Viewer &v, uint16_t key) {
    // Esc takes a message away first; the next one quits.
    if (key == KEY_ESC && !v.status.empty() && !v.window.mode) {
        v.status.clear();
        return;
    }
    v.status.clear();
    if (!viewer_types(v, key) && hotkey_matches(key, v.settings.hotkey_scan, v.settings.hotkey_mask)) {
        v.quit = true;  // the pop-up hot key closes the viewer from anywhere
        return;
    }
    if (v.window.mode) {
        ViewWindow window = v.window;  // its state lasts through the call, whatever the window opens
        ViewerHost host(v);
        window.mode->key(window, host, key);
        return;
    }
    const KeyRow *row = key_table_find(VIEWER_KEYS, key);
    // The menu's letters are tried when the table has no row for the key, so a key in the table
    // wins over a menu hot key.
    if (!row) viewer_hot_key(v, key);
    else if (row->act) row->act(v);
}

namespace {

// Keeps the left button's press and release; true for a held event that is to
// repeat: on the cell of the press, the same window open, past the delay.
bool viewer_hold(Viewer &v, uint16_t event, int col, int row) {
    ViewHold &h = v.hold;
    // Notes the window open before the press is acted on. If the press opens or closes a window,
    // the modes differ from then on and holding the button does not act on what has appeared.
    if (event == MOUSE_LEFT_DOWN) h = {true, col, row, v.window.mode, 0};
    if (event == MOUSE_LEFT_UP) h.down = false;
    if (event != MOUSE_LEFT_HELD || !h.down) return false;
    if (col != h.col || row != h.row || v.window.mode != h.mode) return false;
    // The count goes up just for held events on the pressed cell. With a delay of 5, the first
    // four return false and the fifth and later ones repeat.
    return ++h.held >= VIEW_HOLD_DELAY;
}

}  // namespace

void viewer_mouse(Viewer &v, uint16_t event, int col, int row) {
    const bool wheel = event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN;
    // Called before the filter below, because a release does nothing else but must still end the
    // hold.
    const bool repeat = viewer_hold(v, event, col, row);
    // Releases and held events that do not repeat stop here, so letting go of the button leaves
    // the status line's text standing.
    if (!wheel && !repeat && event != MOUSE_LEFT_DOWN) return;
    v.status.clear();
    if (v.window.mode) {
        // A copy, as for keys: the handler may close or replace v.window while it is still
        // running.
        ViewWindow window = v.window;
        ViewerHost host(v);
        window.mode->mouse(window, host, event, col, row);
        return;
    }
    if (wheel) viewer_lines(v, event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES);
    else if (repeat) viewer_click_bars(v, col, row, true);
    else viewer_click(v, col, row);
}
