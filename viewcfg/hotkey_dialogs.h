// The hot key of the viewer: the HotKey submenu with its two rows, the key name
// table (by scan code, sorted by name once the pick list has been opened), the
// scan code pick list and the shift mask check-box dialog.
// Calls the submenu loop, the editing screen's help line and edit_print_at, the
// radio engine's button painting and the window and text output layers.
#pragma once

#include <array>
#include <cstdint>

#include "viewcfg/session.h"

// One entry of the key name table.
struct KeyName {
    int16_t code;      // PC keyboard scan code, 0 to 83
    const char *name;  // at most 14 characters
};

constexpr int KEY_NAME_COUNT = 84;

// The table in the session's order: by code at the start, by name after the sort.
const std::array<KeyName, KEY_NAME_COUNT> &hotkey_names(const ConfigSession &session);

// Puts the session's table in name order, comparing bytes with a-z taken as
// capitals; the order then lasts for the run.
void hotkey_names_sort(ConfigSession &session);

// Position of the entry with this code in the current order, -1 when none has it.
int hotkey_name_position(const ConfigSession &session, int code);
// The name of a scan code; a code outside the table gives the name of the first
// entry in the current order.
const char *hotkey_name(const ConfigSession &session, int code);

// Size of a buffer that holds every mask text: the eight names joined by " + "
// make 80 characters.
constexpr int MASK_TEXT_SIZE = 81;
// The names of the set bits of the mask's low byte, from Ins down to Right
// Shift, joined by " + "; empty for no bit. out holds MASK_TEXT_SIZE bytes.
void hotkey_mask_text(char *out, unsigned mask);

// The HotKey submenu at (x, y), its width fitted to the current key name and mask
// text when it opens. Returns KEY_ESC, KEY_ALT_X, KEY_LEFT or KEY_RIGHT.
uint16_t hotkey_menu(int x, int y, ConfigSession &session);

// The pick list of key names (4 columns of 21); Enter stores the scan code under
// the cursor. Returns KEY_ENTER, KEY_ESC or KEY_ALT_X.
uint16_t hotkey_scan_code_list(int x, int y, ConfigSession &session);

// The check boxes of the shift mask; Enter on OK stores the mask. Returns
// KEY_ENTER (also for Enter on Cancel, which stores nothing), KEY_ESC or KEY_ALT_X.
uint16_t hotkey_mask_dialog(int x, int y, ConfigSession &session);
