// What a window over the card may ask of the viewer: the deck, the card shown
// and the reader's place on it, the deck's keyword table, the search kept, the
// look the windows are drawn in, and the things to do (go to a card as a link
// does, scroll to a match, a notice, the status line, another window, closing). The viewer implements it;
// the window modules know the viewer only through it.
// Calls: the deck view and the history (for the types it hands out).
#pragma once

#include <cstdint>
#include <string>

#include "cardview/deck_view.h"
#include "cardview/history.h"
#include "cardview/view_window.h"
#include "screen/mouse.h"

struct KeywordIndex;
struct KeywordLookup;
struct ViewSearch;

struct ViewHost {
    virtual ~ViewHost() = default;

    virtual ViewDeck &deck() = 0;
    virtual const ViewCard &card() = 0;
    // Where the reader is on the card shown (scroll position, selected link).
    virtual ViewPlace &place() = 0;
    // The deck's keyword table as read so far, and the keyword gone to last.
    virtual KeywordIndex &keywords() = 0;
    virtual KeywordLookup &last_keyword() = 0;
    // The search kept, with the highlight of the card shown.
    virtual ViewSearch &search() = 0;
    // The look the windows are drawn in (where their bars are).
    virtual ViewLook look() = 0;

    // Goes to a card as a link does; false (a notice says why) when it does
    // not load.
    virtual bool go(uint16_t card) = 0;
    // Scrolls just enough to show `len` cells of a card line from `col` on.
    virtual void show(int line, int col, int len) = 0;
    // A notice over the card: it takes the place of the window open.
    virtual void notice(const std::string &text) = 0;
    // The status line's text until the next key.
    virtual void status(const std::string &text) = 0;
    // Opens a window in the place of the one open.
    virtual void open(ViewWindow window) = 0;
    // Closes the window open (its close function runs now; its state lasts
    // until the function that called this returns).
    virtual void close() = 0;
};

// For the table of a window that any key closes, and a click (not the wheel).
inline void view_host_close_at_key(ViewWindow &, ViewHost &host, uint16_t) { host.close(); }
inline void view_host_close_at_click(ViewWindow &, ViewHost &host, uint16_t event, int, int) {
    if (event == MOUSE_LEFT_DOWN) host.close();
}
