// The setting dialogs: choice dialogs on the radio engine, the three style dialogs
// that preview their choice on the sample card, and the history depth.
#include "viewcfg/setting_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/line_editor.h"
#include "viewcfg/radio.h"
#include "viewerconf/config_record.h"

namespace {

// A choice dialog: labels in order with the value each stores.
struct ChoiceDialog {
    const char *setting;
    const char *title;
    // The length of both arrays; an entry in one needs its partner at the same index in the other.
    int count;
    const char *const *labels;
    const int *values;
};

// Turns a stored value into the index of its label: color mode 3 is at index 1. A value that is
// not offered gives RADIO_NO_CHOICE, so the dialog opens with nothing marked.
int choice_index(const ChoiceDialog &d, int value) {
    for (int i = 0; i < d.count; ++i)
        if (d.values[i] == value) return i;
    return RADIO_NO_CHOICE;
}

// Runs the dialog; returns the radio result and stores the chosen value through `field`.
template <typename Field>
uint16_t choice_run(const ConfigSession &session, const ChoiceDialog &d, int x, int y, int selected,
                    Field &field) {
    radio_help(session, d.setting);
    uint16_t result = radio_dialog(x, y, d.count, d.labels, d.title, selected);
    // Only an index is below count. Esc, ALT-X and Enter without a marked choice return key codes
    // and leave the field as it was.
    if (result < d.count) field = static_cast<Field>(d.values[result]);
    return result;
}

const char *const color_mode_labels[] = {"Use monochrome colors", "Use colors as given",
                                         "Mode dependent colors"};
// The values are not in label order. In a batch line, 2 is written as -m, 3 as -m with the style
// and colours, and 1 as the style and colours alone.
const int color_mode_values[] = {2, 3, 1};
const ChoiceDialog color_mode_choice{"color control", "Color Control", 3, color_mode_labels,
                                     color_mode_values};

const char *const mouse_labels[] = {"Turn mouse on", "Assume mouse already on",
                                    "Don't use mouse at all"};
// A record with mouse mode 1 matches none of these and opens with no choice marked.
const int mouse_values[] = {3, 2, 0};
const ChoiceDialog mouse_choice{"mouse control", "Mouse Control", 3, mouse_labels, mouse_values};

const char *const snow_labels[] = {"Don't check for snow", "Check for snow"};
const int snow_values[] = {0, 1};
const ChoiceDialog snow_choice{"snow control", "Snow Control", 2, snow_labels, snow_values};

// A style dialog: its rows show the values lo..hi, value v on row v + row_offset.
struct StyleDialog {
    const char *setting;
    const char *title;
    int height;
    const char *const *rows;
    int lo, hi;
    // Brings the lowest value to row 1: borders start at value 1 and need 0, scroll bars and
    // shadows start at 0 and need 1.
    int row_offset;
    int button_row;
    // The element that edit_element_get and edit_element_set read and change for this dialog.
    int element;
};

// Each row carries its own "( )" and is printed from column 0, which puts the marker at column 1,
// where style_marker overwrites it.
const char *const border_rows[] = {" ( ) Single Line", " ( ) Double Line", " ( ) Solid Border"};
const StyleDialog border_style{"border type", "Border Type", 8, border_rows, 1, 3, 0, 5,
                               ELEM_BORDER_TYPE};
const char *const bars_rows[] = {" ( ) None      ", " ( ) Smart Bars", " ( ) Always    "};
const StyleDialog bars_style{"scroll bar type", "Scroll Bar Type", 8, bars_rows, 0, 2, 1, 5,
                             ELEM_BAR_TYPE};
const char *const shadow_rows[] = {" ( ) None     ", " ( ) SouthEast"};
const StyleDialog shadow_style{"shadow type", "Shadow Type", 7, shadow_rows, 0, 1, 1, 4,
                               ELEM_SHADOW_TYPE};
constexpr int STYLE_DIALOG_WIDTH = 22;

bool style_in_range(const StyleDialog &d, int v) { return v >= d.lo && v <= d.hi; }

// ↑ and ↓ wrap at both ends; a value outside the offered range (from an executable's
// block) steps to the nearest end.
int style_step(const StyleDialog &d, int v, uint16_t key) {
    // With the borders' range 1 to 3, ↑ gives 3 from 1, 0 or 7, and ↓ gives 1 from 3, 0 or 7.
    if (key == KEY_UP) return (v <= d.lo || v > d.hi) ? d.hi : v - 1;
    return (v >= d.hi || v < d.lo) ? d.lo : v + 1;
}

void style_marker(const StyleDialog &d, int v, const char *marker, uint8_t attr) {
    // A value outside the range has no row, so nothing is marked until the user moves.
    if (style_in_range(d, v)) region_print(1, v + d.row_offset, marker, attr, 3, 0);
}

// The choice is applied to the session after every key, which gives the live preview. Cancelling
// is therefore an undo: v goes back to the starting value and is applied once more before the loop
// ends.
uint16_t style_run(const StyleDialog &d, int x, int y, ConfigSession &session) {
    const int start = edit_element_get(session, d.element);
    int v = start;
    radio_help(session, d.setting);
    Window *win = edit_open_dialog(x, y, STYLE_DIALOG_WIDTH, d.height, d.title);
    const int count = d.hi - d.lo + 1;
    for (int i = 0; i < count; ++i) region_print(0, d.lo + i + d.row_offset, d.rows[i], 0, 80, 0);
    region_print(0, d.button_row, " < OK >  < Cancel >", 0, 80, 0);
    bool cancel = false;
    uint16_t key;
    for (;;) {
        // Applying the preview at the end of a turn may leave another window current, and the
        // marker and buttons are drawn on the current one.
        edit_make_current(win);
        style_marker(d, v, "(*)", win->colors[COLOR_COLD]);
        radio_paint_buttons(d.button_row, cancel);
        key = get_key(1);
        // Clears the marker while v is still the old value.
        style_marker(d, v, "( )", win->colors[COLOR_TEXT]);
        bool done = false;
        if (key == KEY_ESC || key == KEY_ALT_X) {
            v = start;
            done = true;
        } else if (key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_LEFT || key == KEY_RIGHT) {
            cancel = !cancel;
        } else if (key == KEY_ENTER) {
            if (cancel) {
                v = start;
                key = KEY_ESC;
            }
            done = true;
        } else if (key == KEY_UP || key == KEY_DOWN) {
            v = style_step(d, v, key);
        }
        // This has to run before the exit test: on Esc, ALT-X or Cancel it is what puts the
        // starting value back.
        edit_element_set(session, d.element, v);
        if (done) break;
    }
    win_remove(win, 0);
    // Read after the last edit_element_set, so a cancelled dialog stores the restored style and
    // not the last preview.
    session.record.style = session.card->flags;
    return key;
}

// Both ends are allowed. The batch reader has the same limits for -h but replaces a value outside
// them with 25, so a change here needs one there.
bool history_valid(long value) { return value >= 2 && value <= 100; }

}  // namespace

uint16_t setting_color_mode(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    int selected = choice_index(color_mode_choice, record.color_mode);
    // A color mode that is not offered, such as 0, marks the third choice, and Enter then stores
    // 1. The mouse and snow dialogs have no such default.
    if (selected == RADIO_NO_CHOICE) selected = 2;  // "Mode dependent colors"
    return choice_run(session, color_mode_choice, x, y, selected, record.color_mode);
}

uint16_t setting_mouse(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    return choice_run(session, mouse_choice, x, y, choice_index(mouse_choice, record.mouse_mode),
                      record.mouse_mode);
}

uint16_t setting_snow(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    return choice_run(session, snow_choice, x, y, choice_index(snow_choice, record.snow_mode),
                      record.snow_mode);
}

uint16_t setting_border(int x, int y, ConfigSession &session) {
    return style_run(border_style, x, y, session);
}

uint16_t setting_bars(int x, int y, ConfigSession &session) {
    return style_run(bars_style, x, y, session);
}

uint16_t setting_shadow(int x, int y, ConfigSession &session) {
    return style_run(shadow_style, x, y, session);
}

// Repeats the line editor until the number is in range or the user leaves. The record is written
// only for a valid number, and the result 0 keeps menu_bar running.
uint16_t setting_history(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    Window *win = edit_open_dialog(x, y, 37, 4, "Set History");
    region_print(0, 1, "Use \x11\xc4\xd9 to accept, <ESC> to abort", 0, 80, 0);
    long value = record.history;
    for (;;) {
        // Four digits fit the field; a stored value too wide for it is cut, never overrun.
        char buffer[5];
        // The stored depth is offered first, and after a refusal the refused number: 250 comes
        // back in the field with the range message below it. A value of 12345 would show as 1234.
        std::snprintf(buffer, sizeof buffer, "%ld", value);
        int accepted = line_edit(0, 0, 4, "History: ", buffer, sizeof buffer, line_get_key,
                                 line_accept_digit);
        region_print(0, 1, " ", 0, -80, 0);
        if (!accepted) break;
        // An emptied field reads as 0 and is refused like any other number below 2.
        value = std::strtol(buffer, nullptr, 10);
        if (history_valid(value)) {
            record.history = static_cast<int16_t>(value);
            break;
        }
        region_print(0, 1, "Out of range <2 - 100>", 0, 80, 0);
    }
    win_remove(win, 0);
    return 0;
}
