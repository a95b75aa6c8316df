// The menu bar loop and the pull-down submenus.
#include "viewcfg/main_menu.h"

#include <cstring>

#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/colour_editor.h"
#include "viewcfg/context_dialogs.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/hotkey_dialogs.h"
#include "viewcfg/setting_dialogs.h"
#include "viewerconf/config_record.h"

namespace {

// A bar command runs at (x, y): dialogs at (41, 3), submenus below their item.
using BarCommand = uint16_t (*)(int x, int y, ConfigSession &session);

struct BarItem {
    const char *name;
    BarCommand run;
    bool submenu;  // submenus open again when ← or → reaches them from a neighbour
};

uint16_t bar_notice(int, int, ConfigSession &) { return edit_show_notice(); }
// Runs no dialog: menu_bar takes the returned key as if the user had pressed ALT-X.
uint16_t bar_exit(int, int, ConfigSession &) { return KEY_ALT_X; }

// The order here is the order on the screen, and menu_bar starts on index 1, so a new first entry
// would move the starting item.
const BarItem bar_items[] = {
    {"\xF0", bar_notice, false},
    {"Colors", menu_colors, true},
    {"Border", setting_border, false},
    {"Sliders", setting_bars, false},
    {"Shadow", setting_shadow, false},
    {"Mouse", setting_mouse, false},
    {"Snow", setting_snow, false},
    {"HotKey", hotkey_menu, true},
    {"History", setting_history, false},
    {"Context", context_menu, true},
    {"Exit", bar_exit, false},
};
constexpr int BAR_COUNT = sizeof bar_items / sizeof bar_items[0];
constexpr int BAR_GAP = 2;
constexpr int DIALOG_X = 41, DIALOG_Y = 3, SUBMENU_Y = 1;

const char BAR_HELP[] =
    "Use \x1b\x1a to select command, \x11\xc4\xd9 to execute, <ESC> or ALT-X to quit";
const char SUBMENU_HELP[] = "\x18\x19 selects, \x11\xc4\xd9 executes, ESC aborts, ALT-X quits program";

// Adds up the names and gaps to the left of the item: the first name has one character, so Colors
// starts at column 1 + 2 = 3 and Border at 3 + 6 + 2 = 11.
int bar_column(int item) {
    int col = 0;
    for (int i = 0; i < item; ++i) col += static_cast<int>(std::strlen(bar_items[i].name)) + BAR_GAP;
    return col;
}

int bar_length(int item) { return static_cast<int>(std::strlen(bar_items[item].name)); }

void bar_draw(uint8_t attr) {
    region_print(0, 0, " ", attr, -80, 0);
    for (int i = 0; i < BAR_COUNT; ++i) region_print(bar_column(i), 0, bar_items[i].name, attr, 80, 0);
}

uint16_t bar_run(int item, ConfigSession &session) {
    const BarItem &it = bar_items[item];
    if (it.submenu) return it.run(bar_column(item), SUBMENU_Y, session);
    return it.run(DIALOG_X, DIALOG_Y, session);
}

// ← and → wrap at the ends of the bar; other keys, and the 0 that menu_bar puts in for Esc, leave
// the item as it is.
int bar_step(int item, uint16_t key) {
    if (key == KEY_LEFT) return item == 0 ? BAR_COUNT - 1 : item - 1;
    if (key == KEY_RIGHT) return item == BAR_COUNT - 1 ? 0 : item + 1;
    return item;
}

bool submenu_closes(uint16_t key) {
    return key == KEY_ESC || key == KEY_ALT_X || key == KEY_LEFT || key == KEY_RIGHT;
}

// A submenu row receives only the session, so this wrapper supplies the dialog position.
uint16_t colors_color_control(ConfigSession &session) {
    return setting_color_mode(DIALOG_X, DIALOG_Y, session);
}

const SubmenuRow colors_rows[] = {
    {"Color control", colors_color_control},
    {"Set colors", colour_edit},
};

}  // namespace

uint16_t menu_submenu(int x, int y, int width, int height, const SubmenuRow *rows, int count,
                      ConfigSession &session, void (*write_rows)(ConfigSession &session)) {
    Window *win = edit_open_dialog(x, y, width, height, "");
    if (!write_rows)
        for (int i = 0; i < count; ++i) region_print(0, i, rows[i].label, 0, 80, 0);
    int current = 0;
    uint16_t key;
    for (;;) {
        // The row run in the last turn may have put up its own help line and window, as the color
        // control does, so both are set again before anything is drawn.
        edit_status_line(session, "%s", SUBMENU_HELP);
        edit_make_current(win);
        if (write_rows) write_rows(session);
        region_print(0, current, "", win->colors[COLOR_HOT], -80, 0);
        key = get_key(1);
        // The highlight comes off while current still names the row that carries it.
        region_print(0, current, "", win->colors[COLOR_TEXT], -80, 0);
        if (key == KEY_UP) current = current == 0 ? count - 1 : current - 1;
        else if (key == KEY_DOWN) current = current == count - 1 ? 0 : current + 1;
        else if (key == KEY_ENTER)
            key = rows[current].run(session);
        // After Enter, key holds the row's result. Esc in the color control therefore closes the
        // submenu as well, while a choice, returned as index 0 to 2, leaves it open.
        if (submenu_closes(key)) break;
    }
    win_remove(win, 0);
    return key;
}

uint16_t menu_colors(int x, int y, ConfigSession &session) {
    return menu_submenu(x, y, 15, 4, colors_rows, 2, session, nullptr);
}

// Each turn reads a key, or reuses the ← or → that closed a submenu, then steps and perhaps runs
// the item. Leaving HotKey with ← sets reopen; the next turn steps to Snow without reading a key,
// finds no submenu there and clears reopen, and the turn after that highlights Snow and waits.
void menu_bar(ConfigSession &session) {
    // The colours come from default_record and not from the session, so editing the record's
    // colours does not change the bar.
    const uint8_t bar_attr = default_record.colors[COLOR_TEXT];
    const uint8_t highlight = default_record.colors[COLOR_HOT];
    edit_make_current(session.backdrop);
    bar_draw(bar_attr);
    int current = 1;
    bool reopen = false;
    uint16_t key = 0;
    for (;;) {
        edit_make_current(session.backdrop);
        edit_status_line(session, "%s", BAR_HELP);
        if (!reopen) {
            region_print(bar_column(current), 0, "", highlight, -bar_length(current), 0);
            key = get_key(1);
        }
        // The highlight was drawn on this item, and bar_step is about to change current.
        const int previous = current;
        current = bar_step(current, key);
        if (key == KEY_ENTER || reopen) {
            edit_status_line(session, " ");
            uint16_t result = (reopen && !bar_items[current].submenu) ? 0 : bar_run(current, session);
            // Esc inside a dialog or submenu leaves only that one; passed on unchanged it would
            // end the program. ALT-X does pass through and ends the loop below.
            key = result == KEY_ESC ? 0 : result;
            reopen = key == KEY_LEFT || key == KEY_RIGHT;
        }
        // A dialog may have left another window current, and the bar has to be repainted on the
        // backdrop.
        edit_make_current(session.backdrop);
        const int from = bar_column(previous);
        region_print(from, 0, "", bar_attr, -(80 - from), 0);
        if (key == KEY_ESC || key == KEY_ALT_X) break;
    }
}
