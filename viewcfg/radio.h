// The radio-button dialog engine shared by the choice dialogs: one "( )" marker
// per choice, an OK and a Cancel button, ↑↓ to choose and ←→ Tab to switch buttons.
// Calls the window and text output layers, the key reader and the help line.
#pragma once

#include <cstdint>

#include "viewcfg/session.h"

// `selected` value for a setting that matches none of the choices: nothing is
// marked until the user moves.
constexpr int RADIO_NO_CHOICE = -1;

// Opens a window at (x, y) titled `title` with `count` choices, `selected` marked.
// Returns the index of the marked choice (0 to count - 1) when the user accepts with
// Enter on OK; KEY_ENTER when the user accepts while no choice is marked; KEY_ESC for
// Esc or Enter on Cancel; KEY_ALT_X for ALT-X. Uses the dialog colours and style.
uint16_t radio_dialog(int x, int y, int count, const char *const *labels, const char *title,
                      int selected);

// Shows the help line of the radio dialogs for a setting ("border type", ...).
void radio_help(const ConfigSession &session, const char *setting);

// The button row as the dialogs write it, with "<" of OK at column 1.
extern const char RADIO_BUTTONS[];
// Paints the two buttons on a row of the current window: the focused one in the
// window's cold-link attribute, the other in its normal attribute.
void radio_paint_buttons(int row, bool cancel_focused);
