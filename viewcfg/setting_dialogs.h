// The dialogs behind the plain menu items and the "Color control" row: border,
// scroll bar and shadow types with live preview on the sample card, colour, mouse
// and snow control, and the history depth.
// Calls the radio engine, the line editor and the editing screen.
#pragma once

#include <cstdint>

#include "viewcfg/session.h"

// Each opens at (x, y) and returns the radio result (an index, KEY_ENTER, KEY_ESC or
// KEY_ALT_X), setting_history 0. The record changes only on acceptance, except that
// the style dialogs always copy the sample card's style word back when they end.
uint16_t setting_border(int x, int y, ConfigSession &session);
uint16_t setting_bars(int x, int y, ConfigSession &session);
uint16_t setting_shadow(int x, int y, ConfigSession &session);
uint16_t setting_color_mode(int x, int y, ConfigSession &session);
uint16_t setting_mouse(int x, int y, ConfigSession &session);
uint16_t setting_snow(int x, int y, ConfigSession &session);
uint16_t setting_history(int x, int y, ConfigSession &session);
