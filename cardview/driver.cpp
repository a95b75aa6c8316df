// The cardview run.
// Calls: the command line, the own block, the deck view, the start card, the
// viewer, its drawing and the screen library's window, key and mouse layers.
#include "cardview/driver.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "cardview/command_line.h"
#include "cardview/deck_view.h"
#include "cardview/own_block.h"
#include "cardview/start_card.h"
#include "cardview/view_draw.h"
#include "cardview/viewer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/tty_backend.h"
#include "screen/window.h"

namespace {

// The deck's absolute path, the key of the state file; the name as given when
// the system cannot resolve it.
std::string driver_deck_key(const std::string &deck) {
    char resolved[PATH_MAX];
    return realpath(deck.c_str(), resolved) ? std::string(resolved) : deck;
}

// The first card. context_mode 0 goes by card_number. Modes 1 and 2 start by a
// context word, looked up in the card names and keywords; that lookup is not
// built yet, so they start at card_number, as they do when it finds nothing.
uint16_t driver_start(const ConfigRecord &settings, const ViewDeck &deck, const std::string &state,
                      const std::string &key) {
    return start_card(settings.card_number, deck.card_count, state, key);
}

void driver_mouse(const ConfigRecord &settings, MouseDriver *mouse) {
    if (settings.mouse_mode == MOUSE_OFF) return;
    if (mouse) mouse_set_driver(mouse);
    // "Assume mouse already on": the library neither resets nor shows the pointer.
    mouse_init(settings.mouse_mode == MOUSE_ASSUME_ON ? 0 : 1);
}

void driver_loop(Viewer &v) {
    while (!v.quit) {
        view_draw(v);
        int col = 0, row = 0;
        const uint16_t key = get_event(0, &col, &row);
        if ((key >> 8) == 0xFF) viewer_mouse(v, key, col, row);
        else viewer_key(v, key);
    }
}

}  // namespace

int cardview_main(const std::vector<std::string> &args, const CardviewTerminal &terminal) {
    CommandLine c = command_line_read(args, own_block_settings());
    if (!c.error.empty()) {
        std::fprintf(stderr, "cardview: %s\n%s", c.error.c_str(), command_line_usage().c_str());
        return 2;
    }
    if (c.help || c.version) {
        std::fputs((c.help ? command_line_usage() : command_line_version()).c_str(), stdout);
        return 0;
    }
    ViewDeck deck;
    std::string reason, menu_fault;
    if (!deck_view_open(deck, c.deck, reason, &menu_fault)) {
        std::fprintf(stderr, "cardview: %s: %s\n", c.deck.c_str(), reason.c_str());
        return 1;
    }
    if (!terminal.available) {
        std::fprintf(stderr, "cardview: %s\n", TTY_NO_TERMINAL);
        return 1;
    }
    const int mode = win_init();
    driver_mouse(c.settings, terminal.mouse);
    Viewer v;
    viewer_init(v, deck, c.settings, mode != 7);
    const std::string state = start_state_path(), key = driver_deck_key(c.deck);
    viewer_start(v, driver_start(c.settings, deck, state, key));
    if (!menu_fault.empty()) viewer_notice(v, "The deck's menu line cannot be shown:\n" + menu_fault);
    driver_loop(v);
    start_state_write(state, key, v.card.number);
    view_close();
    mouse_reset();
    region_clear(' ', 0x07);
    if (terminal.release) terminal.release();
    return 0;
}
