// The menu bar of the editing screen and the pull-down submenus it opens.
// Calls the editing screen, the setting dialogs and the submenu dialogs.
#pragma once

#include <cstdint>

#include "viewcfg/session.h"

// The menu bar loop on the session's record; returns when the user quits.
void menu_bar(ConfigSession &session);

// One row of a submenu: its text and what Enter runs.
struct SubmenuRow {
    const char *label;
    uint16_t (*run)(ConfigSession &session);
};

// The shared submenu loop: opens a width x height window at (x, y) with the dialog
// style and colours, writes the rows' labels from row 0 (write_rows, when given,
// rewrites them before every key instead) and runs rows on Enter. Returns the key
// that closed it: KEY_ESC, KEY_ALT_X, KEY_LEFT or KEY_RIGHT.
uint16_t menu_submenu(int x, int y, int width, int height, const SubmenuRow *rows, int count,
                      ConfigSession &session, void (*write_rows)(ConfigSession &session));

// The Colors submenu.
uint16_t menu_colors(int x, int y, ConfigSession &session);
