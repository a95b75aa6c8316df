// The menu bar of the editing screen and the pull-down submenus it opens.
// Calls the editing screen, the setting dialogs and the submenu dialogs.
#pragma once

#include <cstdint>

struct ConfigRecord;

// The menu bar loop on the edited record; returns when the user quits.
void menu_bar(ConfigRecord &record);

// One row of a submenu: its text and what Enter runs (null: not available yet).
struct SubmenuRow {
    const char *label;
    uint16_t (*run)(ConfigRecord &record);
};

// The shared submenu loop: opens a width x height window at (x, y) with the dialog
// style and colours, writes the rows' labels from row 0 (write_rows, when given,
// rewrites them before every key instead) and runs rows on Enter. Returns the key
// that closed it: KEY_ESC, KEY_ALT_X, KEY_LEFT or KEY_RIGHT.
uint16_t menu_submenu(int x, int y, int width, int height, const SubmenuRow *rows, int count,
                     ConfigRecord &record, void (*write_rows)(ConfigRecord &record));

// The Colors submenu.
uint16_t menu_colors(int x, int y, ConfigRecord &record);

// Stand-in for a command that is not built yet: says so on the help line, waits for
// a key and returns it, so that the caller goes on as after a dialog.
uint16_t command_not_available(const char *what);
