// The deck as the viewer reads it: opened read-only with its headers and code
// tree checked, the global menu, and one card at a time loaded through the card
// index and laid out as the viewer shows it (text rows and link spans). Only
// the headers, the tree, the index pages a card needs and the card itself are
// read. A deck is untrusted: every fault becomes a reason text.
// Calls: the deck read side and decklib's layout constants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "decklib/deck_reader.h"   // DeckKeyword
#include "decklib/deck_records.h"  // the special link targets TARGET_FWIN ... TARGET_EXPT

// A link as shown: where its display text lies and where it leads.
struct ViewLink {
    int16_t target = 0;
    std::string file_data;  // $FILE, $EXEC and $EXPT only: what the link works on
    int row = 0;            // line of the card (the menu line is row 0 of the menu)
    int col = 0;            // first column of the display text
    int len = 0;            // columns of the display text
};

// One card laid out: each line's visible characters (code page 437; shift
// spaces included) and the links in reading order.
struct ViewCard {
    uint16_t number = 0;
    std::string name;
    uint8_t default_link = 0;     // as stored: a link number of this card
    std::vector<std::string> lines;
    std::vector<ViewLink> links;
    int width = 0;                // the widest line
};

// The global menu line and its links with their Alt hot keys (scan codes).
struct ViewMenu {
    std::string line;             // empty: the deck has no menu line
    std::vector<ViewLink> links;
    std::vector<uint8_t> hot_keys;  // one per link, 0 for none
};

struct ViewDeckState;  // the read side's state (open file, tree, index pages)

struct ViewDeck {
    std::string path;
    uint16_t card_count = 0;
    int16_t menu_default_link = 0;
    int16_t win_width = 0, win_height = 0, win_x = -1, win_y = -1;
    std::string title;
    ViewMenu menu;
    std::unique_ptr<ViewDeckState> state;
    ViewDeck();
    ~ViewDeck();
    ViewDeck(ViewDeck &&) noexcept;
    ViewDeck &operator=(ViewDeck &&) noexcept;
};

// Opens the deck file: its headers, code tree, card index top page and menu.
// False with the reason ("cannot open: No such file or directory", "not a
// deck: ...") when it cannot be shown at all. A damaged menu is no reason:
// the deck then has none, and `menu_fault` (when given) says why.
bool deck_view_open(ViewDeck &deck, const std::string &path, std::string &reason,
                    std::string *menu_fault = nullptr);

// Loads card n through the index and lays it out. False with the reason when
// the card cannot be read or does not decode; `card` is then unchanged.
bool deck_view_card(ViewDeck &deck, uint16_t n, ViewCard &card, std::string &reason);

// The visible text of card n as the search reads it: each line's characters
// (the same as the laid-out card's lines) followed by '\n', decoded a group
// of bits at a time. False (text empty) exactly when deck_view_card cannot
// show the card. The card index pages are read once and their positions
// kept (at most 4096 of them).
bool deck_view_card_text(ViewDeck &deck, uint16_t n, std::string &text);

// The file position of card n's record through the index pages kept (0 when
// the index does not lead to it). Two cards of one record have one text.
uint32_t deck_view_card_position(ViewDeck &deck, uint16_t n);

// The name of card n, read from the start of its record only; false when it
// cannot be read.
bool deck_view_card_name(ViewDeck &deck, uint16_t n, std::string &name);

// The keyword table's root page, and the page below one of its entries; false
// with the first fault when the page cannot be used (a deck without keywords
// has no root page: false with an empty fault).
bool deck_view_keyword_root(ViewDeck &deck, std::vector<DeckKeyword> &entries, std::string &fault);
bool deck_view_keyword_page(ViewDeck &deck, const DeckKeyword &separator, std::vector<DeckKeyword> &entries,
                            std::string &fault);

// The directory the deck lies in (absolute), where a link's relative file
// data is taken from.
std::string deck_view_dir(const ViewDeck &deck);

// Closes the file.
void deck_view_close(ViewDeck &deck);
