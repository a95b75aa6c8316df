// The radio-button dialog engine.
#include "viewcfg/radio.h"

#include <cstring>

#include "screen/region.h"
#include "screen/window.h"
#include "screen/keyboard.h"
#include "viewerconf/config_record.h"
#include "viewcfg/edit_screen.h"

const char RADIO_BUTTONS[] = "< OK >  < Cancel >";

namespace {

constexpr int RADIO_MIN_LABEL = 19;  // narrowest label area, so the buttons fit
// These columns and widths follow RADIO_BUTTONS written from column 1: six cells for OK, two
// spaces, then ten cells for Cancel from column 9. Changing the string means changing them too.
constexpr int OK_COL = 1, OK_CELLS = 6;
constexpr int CANCEL_COL = 9, CANCEL_CELLS = 10;

// The 8 extra columns include the 5 before the label. The mouse dialog's longest label has 23
// characters, which gives a width of 31.
int radio_width(int count, const char *const *labels) {
    int widest = RADIO_MIN_LABEL;
    for (int i = 0; i < count; ++i) {
        int len = static_cast<int>(std::strlen(labels[i]));
        if (len > widest) widest = len;
    }
    return widest + 8;
}

// RADIO_NO_CHOICE is negative and draws nothing; choice n stands on row n + 1.
void radio_mark(int n, const char *marker, uint8_t attr) {
    if (n >= 0) region_print(1, n + 1, marker, attr, 3, 0);
}

// ↑ from the first choice (or from none) marks the last, ↓ from the last (or none) the first.
int radio_step(int n, int count, uint16_t key) {
    if (key == KEY_UP) return n <= 0 ? count - 1 : n - 1;
    return (n < 0 || n >= count - 1) ? 0 : n + 1;
}

}  // namespace

void radio_help(const ConfigSession &session, const char *setting) {
    edit_status_line(session,
                     "\x18\x19 selects %s, \x1b\x1a selects \x11\xc4\xd9 action, ESC undoes, "
                     "ALT-X quits program",
                     setting);
}

// Recolours cells only, so the button text has to be on the row already. The style dialogs use
// this too, with their text laid out in the same columns.
void radio_paint_buttons(int row, bool cancel_focused) {
    const ColorSet &colors = win_current->colors;
    uint8_t focus = colors[COLOR_COLD], normal = colors[COLOR_TEXT];
    region_print(OK_COL, row, "", cancel_focused ? normal : focus, -OK_CELLS, 0);
    region_print(CANCEL_COL, row, "", cancel_focused ? focus : normal, -CANCEL_CELLS, 0);
}

uint16_t radio_dialog(int x, int y, int count, const char *const *labels, const char *title,
                      int selected) {
    // The choices fill rows 1 to count, row count + 1 stays blank and the buttons follow. Three
    // choices put the buttons on row 5 of a window 8 high.
    Window *win = edit_open_dialog(x, y, radio_width(count, labels), count + 5, title);
    uint8_t marker_attr = win->colors[COLOR_COLD];
    for (int i = 0; i < count; ++i) {
        region_print(1, i + 1, "( )", marker_attr, 3, 0);
        region_print(5, i + 1, labels[i], 0, 80, 0);
    }
    region_print(1, count + 2, RADIO_BUTTONS, 0, 80, 0);
    int n = (selected >= 0 && selected < count) ? selected : RADIO_NO_CHOICE;
    bool cancel = false;
    uint16_t key;
    for (;;) {
        radio_mark(n, "(*)", marker_attr);
        radio_paint_buttons(count + 2, cancel);
        key = get_key(1);
        // Unmarks the old choice before n changes; the next turn marks the new one.
        radio_mark(n, "( )", marker_attr);
        if (key == KEY_UP || key == KEY_DOWN) {
            n = radio_step(n, count, key);
        } else if (key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_LEFT || key == KEY_RIGHT) {
            cancel = !cancel;
        } else if (key == KEY_ENTER && cancel) {
            // Callers see Enter on Cancel and Esc as the same result.
            key = KEY_ESC;
        }
        if (key == KEY_ENTER || key == KEY_ESC || key == KEY_ALT_X) break;
    }
    win_remove(win, 0);
    if (key != KEY_ENTER) return key;
    // The index shares its type with the key codes, and callers tell them apart by comparing with
    // count, so count has to stay below the key codes returned here.
    return n >= 0 ? static_cast<uint16_t>(n) : KEY_ENTER;
}
