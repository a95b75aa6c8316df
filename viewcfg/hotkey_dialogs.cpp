// The hot key dialogs: key name table, HotKey submenu, scan code list, key mask.
#include "viewcfg/hotkey_dialogs.h"

#include <algorithm>
#include <cstring>

#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/line_editor.h"
#include "viewcfg/main_menu.h"
#include "viewcfg/radio.h"
#include "viewerconf/config_record.h"

namespace {

// The table as the program starts: entry k has scan code k.
constexpr std::array<KeyName, KEY_NAME_COUNT> key_names_in_code_order = {{
    {0, "BREAK"}, {1, "ESC"}, {2, "1"}, {3, "2"}, {4, "3"},
    {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"},
    {10, "9"}, {11, "0"}, {12, "-"}, {13, "="}, {14, "BACK SPACE"},
    {15, "TAB"}, {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"},
    {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"},
    {25, "P"}, {26, "["}, {27, "]"}, {28, "ENTER"}, {29, "CTRL"},
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"},
    {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"}, {39, ";"},
    {40, "'"}, {41, "`"}, {42, "LEFT SHIFT"}, {43, "\\"}, {44, "Z"},
    {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"},
    {50, "M"}, {51, ","}, {52, "."}, {53, "/"}, {54, "RIGHT SHIFT"},
    {55, "GREY *"}, {56, "ALT"}, {57, "SPACE"}, {58, "CAPS LOCK"}, {59, "F1"},
    {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"},
    {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"}, {69, "NUM LOCK"},
    {70, "SCROLL LOCK"}, {71, "HOME"}, {72, "UP ARROW"}, {73, "PGUP"}, {74, "GREY -"},
    {75, "LEFT ARROW"}, {76, "NUM PAD 5"}, {77, "RIGHT ARROW"}, {78, "GREY +"}, {79, "END"},
    {80, "DOWN ARROW"}, {81, "PGDN"}, {82, "INS"}, {83, "DEL"},
}};

// Shift mask bits from the first check box (bit 0x80) to the last (0x01).
constexpr int MASK_ROWS = 8;
// Entry row belongs to bit 0x80 >> row, so ALT at row 4 is 0x08. MASK_TEXT_SIZE is computed from
// these names: 59 letters and blanks plus seven separators of three make 80, so a longer name
// needs a larger buffer.
const char *const mask_names[MASK_ROWS] = {
    "INS", "CAPS LOCK", "NUM LOCK", "SCROLL LOCK", "ALT", "CTRL", "LEFT SHIFT", "RIGHT SHIFT",
};
// Same order as mask_names. Each label starts with the four cells " [ ]" that mask_write_boxes
// overwrites, so that prefix must keep its width.
const char *const mask_labels[MASK_ROWS] = {
    " [ ] Ins", " [ ] Caps Lock", " [ ] Num Lock", " [ ] Scroll Lock",
    " [ ] Alt", " [ ] Ctrl", " [ ] Left Shift", " [ ] Right Shift",
};

// Pick list layout: 4 columns of 21 entries, 19 cells apart, 17 cells highlighted.
constexpr int LIST_ROWS = 21;
constexpr int LIST_COLS = 4;
// An entry takes 14 characters: a name field of 11, a blank and a two-digit code. The fourth
// column starts at 57.
constexpr int LIST_COL_STEP = 19;
constexpr int LIST_CURSOR_CELLS = 17;
// With a full grid, every cursor position is a valid index; the last is 3 * 21 + 20 = 83.
static_assert(LIST_ROWS * LIST_COLS == KEY_NAME_COUNT);

// Leaves row 8 blank between the eight boxes and the buttons.
constexpr int MASK_BUTTON_ROW = 9;

uint8_t upper_byte(char c) {
    auto b = static_cast<uint8_t>(c);
    return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 'a' + 'A') : b;
}

// Byte order with a-z taken as capitals.
bool key_name_less(const KeyName &a, const KeyName &b) {
    // Stops at the first difference or at the end of a. The terminating zero compares lowest, so a
    // name sorts before its own extensions: "F1", then "F10", then "F2".
    const char *p = a.name, *q = b.name;
    while (*p && upper_byte(*p) == upper_byte(*q)) ++p, ++q;
    return upper_byte(*p) < upper_byte(*q);
}

uint8_t current_attr(int index) { return win_current->colors[index]; }

// Empty text with a negative width recolours count cells. The callers rely on the characters
// staying, as they move the highlight without writing the names again.
void paint_cells(int x, int y, int count, int colour_index) {
    region_print(x, y, "", current_attr(colour_index), -count, 0);
}

}  // namespace

namespace {

std::array<KeyName, KEY_NAME_COUNT> key_names_sorted_by_name() {
    std::array<KeyName, KEY_NAME_COUNT> names = key_names_in_code_order;
    std::stable_sort(names.begin(), names.end(), key_name_less);
    return names;
}

}  // namespace

// Both tables are shared and constant; the session's flag only picks one. The sorted copy is built
// once, on the first call, and both live as long as the program, so the returned reference stays
// valid. It does not switch tables when the flag changes later.
const std::array<KeyName, KEY_NAME_COUNT> &hotkey_names(const ConfigSession &session) {
    static const std::array<KeyName, KEY_NAME_COUNT> in_name_order = key_names_sorted_by_name();
    return session.key_names_sorted ? in_name_order : key_names_in_code_order;
}

void hotkey_names_sort(ConfigSession &session) { session.key_names_sorted = true; }

// A linear search by code, so it works in either order. A position found before the sort means
// nothing after it.
int hotkey_name_position(const ConfigSession &session, int code) {
    const auto &names = hotkey_names(session);
    for (int k = 0; k < KEY_NAME_COUNT; ++k)
        if (names[k].code == code) return k;
    return -1;
}

// For an unknown code the fallback depends on the order: "BREAK" before the sort, the apostrophe
// key after it.
const char *hotkey_name(const ConfigSession &session, int code) {
    int k = hotkey_name_position(session, code);
    return hotkey_names(session)[k < 0 ? 0 : k].name;
}

// Starts from an empty string because strcat needs a terminator, and adds the separator only once
// a name is there. Mask 0x0C gives "ALT + CTRL".
void hotkey_mask_text(char *out, unsigned mask) {
    out[0] = '\0';
    for (int row = 0; row < MASK_ROWS; ++row) {
        if (!(mask & (0x80u >> row))) continue;
        if (out[0]) std::strcat(out, " + ");
        std::strcat(out, mask_names[row]);
    }
}

// ---- HotKey submenu ----

namespace {

// Passed to menu_submenu as the writer of both rows, which is why the row table there has empty
// labels. The key name is padded to 11 characters so that a shorter one covers the previous name.
void hotkey_write_rows(ConfigSession &session) {
    const ConfigRecord &record = session.record;
    char mask[MASK_TEXT_SIZE];
    hotkey_mask_text(mask, record.hotkey_mask & 0xFF);
    edit_print_at(0, 0, "Set scan code: %-*.*s", 0, 80, 11, 11, hotkey_name(session, record.hotkey_scan));
    edit_print_at(0, 1, "Set key mask : %s", 0, 80, mask);
}

uint16_t hotkey_run_list(ConfigSession &session) { return hotkey_scan_code_list(CENTERED, CENTERED, session); }
uint16_t hotkey_run_mask(ConfigSession &session) { return hotkey_mask_dialog(CENTERED, CENTERED, session); }

}  // namespace

uint16_t hotkey_menu(int x, int y, ConfigSession &session) {
    const ConfigRecord &record = session.record;
    char mask[MASK_TEXT_SIZE];
    hotkey_mask_text(mask, record.hotkey_mask & 0xFF);
    const size_t name_length = std::strlen(hotkey_name(session, record.hotkey_scan));
    // Both labels are 15 characters long, and two more columns go to the border: with "F10" and
    // "ALT + CTRL" the width is 17 + 10 = 27.
    int longest = static_cast<int>(std::max(name_length, std::strlen(mask)));
    static const SubmenuRow rows[] = {{"", hotkey_run_list}, {"", hotkey_run_mask}};
    return menu_submenu(x, y, 17 + longest, 4, rows, 2, session, hotkey_write_rows);
}

// ---- Scan code list ----

namespace {

// Fills column by column: entry 50 lands in column 2, at x = 38, on row 8.
void list_write_entries(const std::array<KeyName, KEY_NAME_COUNT> &names) {
    for (int k = 0; k < KEY_NAME_COUNT; ++k)
        edit_print_at((k / LIST_ROWS) * LIST_COL_STEP, k % LIST_ROWS, "%-*.*s %2d", 0, 80, 11, 11,
                      names[k].name, names[k].code);
}

}  // namespace

uint16_t hotkey_scan_code_list(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    edit_status_line(session, "Use \x1B\x18\x19\x1A to select, ESC to abort, ALT-X to quit program");
    // Must come before the table is fetched and the position looked up, since both depend on the
    // order. The sort stays in force even if the list is then aborted.
    hotkey_names_sort(session);
    const auto &names = hotkey_names(session);
    // A stored code that is not in the table gives -1, and the cursor then starts on the first
    // entry.
    int k = std::max(hotkey_name_position(session, record.hotkey_scan), 0);
    Window *win = edit_open_dialog(x, y, 73, 23, "Scan Codes");
    if (!win) return KEY_ESC;
    list_write_entries(names);
    int col = k / LIST_ROWS, row = k % LIST_ROWS;
    uint16_t key;
    for (;;) {
        paint_cells(col * LIST_COL_STEP, row, LIST_CURSOR_CELLS, COLOR_HOT);
        key = line_get_key();
        // The highlight is taken off before the key is handled, while col and row still name the
        // old cell.
        paint_cells(col * LIST_COL_STEP, row, LIST_CURSOR_CELLS, COLOR_TEXT);
        if (key == KEY_ENTER) {
            // Stores the entry's scan code, not its position, as the two differ once the table is
            // sorted.
            record.hotkey_scan = names[col * LIST_ROWS + row].code;
            break;
        }
        if (key == KEY_ESC || key == KEY_ALT_X) break;
        // Each direction wraps within its own row or column. Adding the size minus one avoids a
        // negative remainder: up from row 0 gives 20 % 21 = 20.
        if (key == KEY_UP) row = (row + LIST_ROWS - 1) % LIST_ROWS;
        else if (key == KEY_DOWN) row = (row + 1) % LIST_ROWS;
        else if (key == KEY_LEFT) col = (col + LIST_COLS - 1) % LIST_COLS;
        else if (key == KEY_RIGHT) col = (col + 1) % LIST_COLS;
    }
    win_remove(win, 0);
    return key;
}

// ---- Key mask dialog ----

namespace {

// Rewrites only the box cells in front of the labels; attribute 0 leaves the colours alone.
void mask_write_boxes(unsigned mask) {
    for (int row = 0; row < MASK_ROWS; ++row)
        region_print(0, row, (mask & (0x80u >> row)) ? " [X]" : " [ ]", 0, 80, 0);
}

}  // namespace

uint16_t hotkey_mask_dialog(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    Window *win = edit_open_dialog(x, y, 22, 12, "Key Mask");
    if (!win) return KEY_ESC;
    for (int row = 0; row < MASK_ROWS; ++row) region_print(0, row, mask_labels[row], 0, 80, 0);
    region_print(0, MASK_BUTTON_ROW, " < OK >  < Cancel >", 0, 80, 0);
    // Edits a copy, so ESC, ALT-X and Cancel leave the record as it was. Only the low byte is
    // taken, so a mask stored by OK has a zero high byte.
    unsigned mask = record.hotkey_mask & 0xFF;
    int row = 0;
    bool cancel = false;
    uint16_t key;
    for (;;) {
        edit_status_line(session,
                         "\x18\x19 selects, SPACE BAR toggles state, \x1B\x1A selects \x11\xC4\xD9 action, "
                         "ESC or ALT-X aborts");
        mask_write_boxes(mask);
        // Highlights just the three cells of the box, columns 1 to 3.
        paint_cells(1, row, 3, COLOR_HOT);
        radio_paint_buttons(MASK_BUTTON_ROW, cancel);
        key = line_get_key();
        paint_cells(1, row, 3, COLOR_TEXT);
        if (key == KEY_ESC || key == KEY_ALT_X) break;
        if (key == KEY_ENTER) {
            if (!cancel) record.hotkey_mask = static_cast<uint16_t>(mask);
            break;
        }
        // With only two buttons, all four keys do the same thing: switch to the other one. The box
        // cursor is separate, so space still toggles the current row, for example bit 0x04 on row
        // 5.
        if (key == KEY_TAB || key == KEY_SHIFT_TAB || key == KEY_LEFT || key == KEY_RIGHT) cancel = !cancel;
        else if (key == KEY_SPACE) mask ^= 0x80u >> row;
        else if (key == KEY_UP) row = (row + MASK_ROWS - 1) % MASK_ROWS;
        else if (key == KEY_DOWN) row = (row + 1) % MASK_ROWS;
    }
    win_remove(win, 0);
    return key;
}
