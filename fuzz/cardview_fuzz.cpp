// Fuzz target: the viewer on a damaged deck. Input: the bytes of a deck file,
// whose last bytes (up to 32) also serve as the keys and clicks of a session.
//
// The deck is opened as cardview opens it, the first card shown, every card
// loaded through the card index once, and then each input byte picks a key or
// a mouse click from a table and the page is drawn after it, on the headless
// screen. Any bytes must give a reason or a notice, never a crash, a read out
// of bounds or a window off the page; and the viewer's state must stay within
// its limits.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cardview/deck_view.h"
#include "cardview/view_draw.h"
#include "cardview/viewer.h"
#include "screen/headless.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/window.h"

namespace {

std::string deck_path;

[[noreturn]] void fault(const char *what) {
    std::fprintf(stderr, "cardview_fuzz: %s\n", what);
    std::abort();
}

void remove_deck() { ::unlink(deck_path.c_str()); }

constexpr uint16_t SESSION_KEYS[] = {
    KEY_TAB, KEY_SHIFT_TAB, KEY_ENTER, KEY_BACKSPACE, VKEY_ALT_RIGHT, KEY_UP, KEY_DOWN, VKEY_PGUP,
    VKEY_PGDN, KEY_HOME, KEY_END, KEY_LEFT, KEY_RIGHT, 0x1474 /* t */, KEY_F1, KEY_ESC,
    0x2300 /* Alt-H */, 0x1900 /* Alt-P */, 0x3100 /* Alt-N */, 0x1F00 /* Alt-S */,
};
constexpr size_t SESSION_MAX = 32;

void check(const Viewer &v) {
    const ViewPlace &p = viewer_place(v);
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/cardview_fuzz_deckXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fault("cannot make a private file");
    ::close(fd);
    deck_path = pattern;
    std::atexit(remove_deck);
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
    for (unsigned n = 0; n < deck.card_count; ++n) {
        ViewCard card;
        std::string why;
        if (!deck_view_card(deck, static_cast<uint16_t>(n), card, why) && why.empty())
            fault("a card turned away without a reason");
    }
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
    view_close();
    win_release_all();
    return 0;
}
