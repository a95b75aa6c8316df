// Fuzz target: the viewer on a damaged deck. Input: the bytes of a deck file,
// whose last bytes (up to 32) also serve as the keys and clicks of a session,
// and whose first bytes name a search pattern.
//
// The deck is opened as cardview opens it, the first card shown, and every
// card loaded through the card index once, its search text (the fast
// decoder's) read beside it: the two must agree on whether the card can be
// shown and on its text. Then each input byte picks a key or a mouse click
// from a table (the keyword index, the search, the file window among them)
// and the page is drawn after it, on the headless screen; after the session
// the keyword index is walked, the search run forward and back through the
// deck with its matches checked against the cards, and the input shown as a
// text file in the file window. Any bytes must give a reason or a notice,
// never a crash, a read out of bounds or a window off the page; and the
// viewer's state must stay within its limits. Nothing runs and nothing is
// written: the viewer has no program runner and no file writer here.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "cardview/deck_view.h"
#include "cardview/keyword_index.h"
#include "cardview/text_search.h"
#include "cardview/view_draw.h"
#include "cardview/file_window.h"
#include "cardview/index_window.h"
#include "cardview/viewer.h"
#include "screen/headless.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"

namespace {

std::string deck_path, text_path;

[[noreturn]] void fault(const char *what) {
    std::fprintf(stderr, "cardview_fuzz: %s\n", what);
    std::abort();
}

void remove_files() {
    ::unlink(deck_path.c_str());
    ::unlink(text_path.c_str());
}

constexpr uint16_t SESSION_KEYS[] = {
    KEY_TAB, KEY_SHIFT_TAB, KEY_ENTER, KEY_BACKSPACE, KEY_ALT_RIGHT, KEY_UP, KEY_DOWN, KEY_PGUP,
    KEY_PGDN, KEY_HOME, KEY_END, KEY_LEFT, KEY_RIGHT, 0x1474 /* t */, KEY_F1, KEY_ESC,
    0x2300 /* Alt-H */, 0x1900 /* Alt-P */, 0x3100 /* Alt-N */, 0x1F00 /* Alt-S */,
    0x1769 /* i */, 0x352F /* / */, 0x316E /* n */, 0x314E /* N */, 0x332C /* , */, 0x1E61 /* a */,
    0x1265 /* e */, 0x1579 /* y */, KEY_ENTER, KEY_ESC,
};
constexpr size_t SESSION_MAX = 32;

void check(const Viewer &v) {
    const ViewPlace &p = viewer_place(v);
    if (const IndexWindow *index = index_window_of(v.window)) {
        if (index->rows.size() > static_cast<size_t>(INDEX_LIST_ROWS)) fault("index rows beyond the window");
        if (index->thumb < 0 || index->thumb > INDEX_LIST_ROWS - 3) fault("index thumb beyond its track");
    }
    if (const FileWindow *f = file_window_of(v.window)) {
        if (f->top < 0 || f->left < 0 || (f->top > 0 && f->top > file_window_lines(*f) - file_window_rows()))
            fault("file window scrolled beyond its lines");
    }
    for (const auto &[line, col] : v.search.marks)
        if (line < 0 || static_cast<size_t>(line) >= v.card.lines.size() || col < 0 ||
            static_cast<size_t>(col) + v.search.mark_len > v.card.lines[static_cast<size_t>(line)].size())
            fault("a search mark outside the card's text");
    if (p.top < 0 || p.top > viewer_max_top(v) || p.left < 0 || p.left > viewer_max_left(v))
        fault("scroll position beyond its limits");
    if (p.selected < -1 || p.selected >= viewer_link_count(v)) fault("selection beyond the links");
    const ViewLayout &l = v.layout;
    if (l.x < 0 || l.y < 0 || l.x + l.width > 80 || l.y + l.height > 25) fault("window off the page");
    if (v.deck->card_count > 0 && v.card.number >= v.deck->card_count) fault("card beyond the deck");
}

// One session step: a key from the table, or a click somewhere on the window.
void step(Viewer &v, uint8_t byte) {
    if (byte < 0xC0) {
        viewer_key(v, SESSION_KEYS[byte % (sizeof SESSION_KEYS / sizeof SESSION_KEYS[0])]);
        return;
    }
    const ViewLayout &l = v.layout;
    const int col = l.x + (byte & 7) * l.width / 7, row = l.y + ((byte >> 3) & 7) * l.height / 7;
    viewer_mouse(v, (byte & 0x30) == 0x30 ? MOUSE_WHEEL_DOWN : MOUSE_LEFT_DOWN, col < 80 ? col : 79,
                 row < 25 ? row : 24);
}

// The card's lines as the search reads them.
std::string joined(const ViewCard &card) {
    std::string text;
    for (const std::string &line : card.lines) text += line + "\n";
    return text;
}

// Every card loaded, and read by the search's fast decoder: the same answer.
void load_every_card(ViewDeck &deck) {
    for (unsigned n = 0; n < deck.card_count; ++n) {
        ViewCard card;
        std::string why, text;
        const bool shown = deck_view_card(deck, static_cast<uint16_t>(n), card, why);
        if (!shown && why.empty()) fault("a card turned away without a reason");
        if (deck_view_card_text(deck, static_cast<uint16_t>(n), text) != shown)
            fault("the search reads a card that cannot be shown, or the other way");
        if (shown && text != joined(card)) fault("the search's text of a card is not the card's");
    }
}

// The whole keyword table walked forward and back, and a lookup of each
// keyword finding one equal to it.
void walk_keywords(ViewDeck &deck) {
    KeywordIndex index;
    if (!keyword_open(index, deck)) return;
    KeywordPlace p;
    size_t forward = 0;
    DeckKeyword k;
    do {
        if (!keyword_at(index, deck, p, k)) fault("a place of the walk holds no keyword");
        if (++forward <= 64) {
            KeywordIndex fresh;
            KeywordPlace found;
            DeckKeyword f;
            if (keyword_lookup(fresh, deck, k.text, false, found) &&
                (!keyword_at(fresh, deck, found, f) || deck_keyword_compare(f.text, k.text) != 0))
                fault("a lookup found a keyword that is not equal");
            if (fresh.pages_read > 1) fault("a lookup read more than one page below the root");
        }
    } while (keyword_next(index, deck, p));
    size_t back = 1;
    while (keyword_prev(index, deck, p)) ++back;
    if (back != forward || !(p == KeywordPlace{})) fault("the walk back does not meet the walk forward");
    if (index.pages.size() > KEYWORD_PAGES_KEPT) fault("more keyword pages kept than allowed");
}

// A search for `pattern` through the deck both ways; each match must be the
// pattern on its card.
void search_deck(ViewDeck &deck, std::string pattern) {
    search_fold(pattern);
    SearchCache cache;
    cache.limit = pattern.size() % 2 ? SEARCH_KEPT_BYTES : 0;
    for (bool forward : {true, false}) {
        SearchMatch from, found;
        for (int step = 0; step < 8; ++step) {
            if (search_step(cache, deck, pattern, from, forward, step == 0, found) == SearchOutcome::NOT_FOUND) break;
            ViewCard card;
            std::string why;
            if (found.card >= deck.card_count || !deck_view_card(deck, found.card, card, why))
                fault("a match on a card that cannot be shown");
            if (found.line < 0 || static_cast<size_t>(found.line) >= card.lines.size() || found.col < 0 ||
                static_cast<size_t>(found.col) > card.lines[static_cast<size_t>(found.line)].size())
                fault("a match beyond the card");
            std::string at = card.lines[static_cast<size_t>(found.line)].substr(static_cast<size_t>(found.col),
                                                                                 pattern.size());
            search_fold(at);
            if (at != pattern) fault("a match that is not the pattern");
            from = found;
        }
    }
}

// The input as a text file in the file window, scrolled every way.
void show_as_file(Viewer &v, const uint8_t *data, size_t size) {
    FILE *f = std::fopen(text_path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) fault("cannot write the text file");
    viewer_close(v);
    file_window_open(*viewer_host(v), "input", text_path);
    const FileWindow *file = file_window_of(v.window);
    if (!file) fault("a regular file did not open in the file window");
    for (int n = 0; n < file_window_lines(*file); ++n)
        if (file_window_line(*file, n).find('\n') != std::string::npos) fault("a line feed inside a file line");
    for (uint16_t key : {KEY_END, KEY_RIGHT, KEY_PGUP, KEY_DOWN, KEY_HOME}) {
        viewer_key(v, key);
        check(v);
        view_draw(v);
    }
    viewer_key(v, KEY_ESC);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cardview_fuzz_deckXXXXXX";
    std::string text = pattern;
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fault("cannot make a private file");
    ::close(fd);
    fd = ::mkstemp(text.data());
    if (fd < 0) fault("cannot make a private file");
    ::close(fd);
    deck_path = pattern;
    text_path = text;
    std::atexit(remove_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = std::fopen(deck_path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) fault("cannot write the deck");
    ViewDeck deck;
    std::string reason, menu_fault;
    if (!deck_view_open(deck, deck_path, reason, &menu_fault)) {
        if (reason.empty()) fault("a deck turned away without a reason");
        return 0;
    }
    load_every_card(deck);
    walk_keywords(deck);
    // The pattern: one to four of the first bytes (the deck opened, so there are some).
    search_deck(deck, std::string(reinterpret_cast<const char *>(data), std::min<size_t>(size, 1 + data[0] % 4)));
    headless_reset();
    win_init();
    Viewer v;
    ConfigRecord settings = default_record;
    settings.style = static_cast<uint16_t>(0x0100 | (size > 0 ? (data[0] & 0x6803) : 1));
    viewer_init(v, deck, settings, true);
    viewer_start(v, 0);
    check(v);
    view_draw(v);
    const size_t from = size > SESSION_MAX ? size - SESSION_MAX : 0;
    for (size_t i = from; i < size && !v.quit; ++i) {
        step(v, data[i]);
        check(v);
        view_draw(v);
    }
    if (v.tools.runner || v.tools.writer) fault("the viewer was given a runner or a writer");
    show_as_file(v, data, size);
    view_close();
    win_release_all();
    return 0;
}
