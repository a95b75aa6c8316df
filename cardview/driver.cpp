// The cardview run.
// Calls: the command line, the own block, the deck view, its watch and its
// reload, the start card and the start by context, the program runner of the
// outside targets, the card export, the viewer, its drawing and the screen
// library's window, key and mouse layers.
#include "cardview/driver.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cardview/card_export.h"
#include "cardview/command_line.h"
#include "cardview/deck_reload.h"
#include "cardview/deck_view.h"
#include "cardview/deck_watch.h"
#include "cardview/own_block.h"
#include "cardview/outside.h"
#include "cardview/start_card.h"
#include "cardview/start_context.h"
#include "cardview/view_draw.h"
#include "cardview/viewer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/term_text.h"
#include "screen/tty_backend.h"
#include "screen/window.h"

namespace {

// The deck's absolute path, the key of the state file; the name as given when
// the system cannot resolve it.
std::string driver_deck_key(const std::string &deck) {
    char resolved[PATH_MAX];
    return realpath(deck.c_str(), resolved) ? std::string(resolved) : deck;
}

// The first card: context_mode 0 by card_number; 1 by the word of -c (the
// record's context), 2 by the word after the deck, each looked up in the
// card names and the keywords.
ContextStart driver_start(const CommandLine &c, Viewer &v, const std::string &state, const std::string &key) {
    const ConfigRecord &s = c.settings;
    std::string word;
    if (s.context_mode == CONTEXT_STRING) word.assign(s.context, strnlen(s.context, CONFIG_TEXT_SIZE));
    else if (s.context_mode == CONTEXT_SCREEN) word = c.word;
    return start_by_context(*v.deck, v.keywords, word, s.card_number, state, key);
}

void driver_mouse(const ConfigRecord &settings, MouseDriver *mouse) {
    if (settings.mouse_mode == MOUSE_OFF) return;
    if (mouse) mouse_set_driver(mouse);
    // "Assume mouse already on": the library neither resets nor shows the pointer.
    mouse_init(settings.mouse_mode == MOUSE_ASSUME_ON ? 0 : 1);
}

// A KEY_WATCHED event of the deck's watch: the deck read again once it was
// replaced; a watch that ended says so.
void driver_watched(Viewer &v, DeckWatch &watch, int fd, bool follow) {
    if (!deck_watch_owns(watch, fd)) return;
    const DeckWatchEvent event = deck_watch_read(watch);
    if (event == DeckWatchEvent::CHANGED) deck_reload(v, follow);
    else if (event == DeckWatchEvent::GONE) v.status = "The deck's directory is gone: the deck is no longer watched";
}

void driver_loop(Viewer &v, DeckWatch &watch, bool follow) {
    while (!v.quit) {
        view_draw(v);
        int col = 0, row = 0;
        const uint16_t key = get_event(0, &col, &row);
        if (key == KEY_RESIZED) {
            // The page is new and blank: the screen is set up on it again.
            view_close();
            win_init();
            viewer_resized(v);
        } else if ((key >> 8) == 0xFF) {
            viewer_mouse(v, key, col, row);
        } else if (key == KEY_WATCHED) {
            driver_watched(v, watch, col, follow);
        } else {
            viewer_key(v, key);
        }
    }
}

}  // namespace

int cardview_main(const std::vector<std::string> &args, const CardviewTerminal &terminal) {
    CommandLine c = command_line_read(args, own_block_settings());
    if (!c.error.empty()) {
        std::fprintf(stderr, "cardview: %s\n%s", term_text_quote(c.error).c_str(), command_line_usage().c_str());
        return 2;
    }
    if (c.help || c.version) {
        std::fputs((c.help ? command_line_usage() : command_line_version()).c_str(), stdout);
        return 0;
    }
    // Watched before it is read, so that a deck replaced meanwhile is read again.
    DeckWatch watch;
    std::string watch_fault;
    if (!c.no_reload && !deck_watch_start(watch, c.deck, watch_fault))
        watch_fault = "The deck is not watched: " + watch_fault;
    ViewDeck deck;
    std::string reason, menu_fault;
    if (!deck_view_open(deck, c.deck, reason, &menu_fault)) {
        deck_watch_stop(watch);
        std::fprintf(stderr, "cardview: %s: %s\n", term_text_quote(c.deck).c_str(), reason.c_str());
        return 1;
    }
    if (!terminal.available) {
        deck_watch_stop(watch);
        std::fprintf(stderr, "cardview: %s\n", TTY_NO_TERMINAL);
        return 1;
    }
    if (terminal.page_follows) terminal.page_follows();
    if (c.plain && terminal.plain) terminal.plain();
    const int mode = win_init();
    driver_mouse(c.settings, terminal.mouse);
    Viewer v;
    viewer_init(v, deck, c.settings, mode != 7);
    v.tools.no_exec = c.no_exec;
    // A program gets the terminal as it was before the viewer took it, and
    // after it the reader gets to read what it wrote.
    void (*release)() = terminal.release;
    v.tools.runner = [release](const ProgramLine &line) {
        if (release) release();
        ProgramResult result = outside_run(line);
        if (result.ran && release) outside_ask_enter();
        return result;
    };
    v.tools.writer = export_write;
    const std::string state = start_state_path(), key = driver_deck_key(c.deck);
    bool full = false;
    uint16_t last = 0;
    if (start_state_read(state, key, last, &full) || c.full) {
        v.full = full || c.full;
        viewer_relayout(v);
    }
    const ContextStart start = driver_start(c, v, state, key);
    viewer_start(v, start.card);
    if (start.by_keyword && v.card.number == start.card) v.lookup = {true, start.place, start.keyword};
    if (!start.notice.empty()) viewer_notice(v, start.notice);
    if (!menu_fault.empty()) viewer_notice(v, "The deck's menu line cannot be shown:\n" + menu_fault);
    if (!watch_fault.empty()) v.status = term_text_quote(watch_fault);
    driver_loop(v, watch, c.follow);
    deck_watch_stop(watch);
    start_state_write(state, key, v.card.number, v.full);
    view_close();
    mouse_reset();
    region_clear(' ', 0x07);
    if (terminal.release) terminal.release();
    return 0;
}
