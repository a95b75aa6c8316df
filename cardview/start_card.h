// The card the viewer starts on, and the small state file that remembers, per
// deck, the card shown when the deck was last closed (for card_number -2). The
// file lies under the user's state directory:
// $XDG_STATE_HOME/cardview/last-cards, or ~/.local/state/cardview/last-cards.
// Whatever the name holds, nothing waits on it and nothing beyond
// START_STATE_BYTES bytes of it is read: only a regular file is read (a FIFO, a
// device or a directory there reads as an empty file), and a line that does
// not parse is passed over.
// Calls: the reading of a regular file, the C library and POSIX.
#pragma once

#include <cstdint>
#include <string>

constexpr size_t START_STATE_DECKS = 200;  // decks the state file remembers
// The most of the state file read: its decks with paths of PATH_MAX fit.
constexpr size_t START_STATE_BYTES = 1 << 20;

// The state file's path from the environment given ($XDG_STATE_HOME must be
// absolute to count, else $HOME/.local/state); "" when neither is known.
std::string start_state_path(const char *xdg_state_home, const char *home);
// The same from the process environment.
std::string start_state_path();

// The card remembered for the deck (its absolute path), and in *full whether
// its window filled the terminal: false when the file or the deck's line is
// not there.
bool start_state_read(const std::string &state_path, const std::string &deck, uint16_t &card,
                      bool *full = nullptr);

// Remembers the card for the deck, and whether its window filled the
// terminal: the deck's line moves to the front, the oldest lines beyond
// START_STATE_DECKS go. The file is replaced whole (a new file renamed over
// it), its directory made when missing. False when it cannot be written; the
// viewer then goes on without it.
bool start_state_write(const std::string &state_path, const std::string &deck, uint16_t card,
                       bool full = false);

// The start card of context_mode 0: card_number 0 the first card, -1 the last,
// -2 the remembered card (the first when there is none, or it is beyond the
// deck), other numbers that card; out of range the first card.
uint16_t start_card(int16_t card_number, uint16_t card_count, const std::string &state_path,
                    const std::string &deck);
