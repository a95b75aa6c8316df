// Where the viewer starts: the Context submenu, the Card Select radio dialog
// (context string, screen, or card number), the context string dialog and the
// card number dialog. Calls the submenu loop, the radio engine, the line editor,
// the batch line's character rule, the editing screen's help line and the
// window and text output layers.
#pragma once

#include <cstdint>

#include "viewcfg/session.h"

// The longest context string the dialogs take, and the proposal for a blank one.
constexpr int CONTEXT_MAX = 39;
extern const char CONTEXT_UNDEFINED[];  // "UNDEFINED"

// The Context submenu at (x, y) (win_open moves it left to fit the screen).
// Returns KEY_ESC, KEY_ALT_X, KEY_LEFT or KEY_RIGHT.
uint16_t context_menu(int x, int y, ConfigSession &session);

// Radio dialog of the context mode. A blank context becomes "UNDEFINED" at once.
// Returns the chosen index (0 given context, 1 screen, 2 card number), KEY_ESC or
// KEY_ALT_X; an index stores its context_mode.
uint16_t context_select_dialog(int x, int y, ConfigSession &session);

// Edits the context string (39 characters of 21h to 7Eh, not blank). Returns 0.
// When the output is a batch file (session.batch_output), a character that its
// line cannot carry (batch_char_unsafe) is refused with a message on the help line.
uint16_t context_string_dialog(int x, int y, ConfigSession &session);

// Edits the starting card number (FIRST, LAST, PREVIOUS or a number). Returns 0.
uint16_t context_number_dialog(int x, int y, ConfigSession &session);

// True when text is empty or holds only white space.
bool context_blank(const char *text);

// The display of a card number: "FIRST", "LAST", "PREVIOUS" or the signed number.
// out holds CARD_TEXT_SIZE bytes.
constexpr int CARD_TEXT_SIZE = 9;
void context_number_text(char *out, int number);

// Reads a card number entry: a leading "FIRST", "LAST" or "PREVIOUS" (case
// ignored) gives 0, -1, -2; otherwise the leading decimal digits (none: 0),
// after a minus sign as the display writes it, cut to 16 bits.
int16_t context_number_parse(const char *text);
