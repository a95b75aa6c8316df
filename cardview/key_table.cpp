// A key table and what is read from it.
// Calls: the key words of the screen library.
#include "cardview/key_table.h"

#include <algorithm>

#include "screen/keyboard.h"

namespace {

// Finds the row of a key word in the caller's table, builds the key list and the hint row from
// such rows, and names single keys. A lookup tries whole key words over the entire table before
// characters, so an exact binding wins even from a later row. The row returned points into the
// caller's table, which must outlive it.
constexpr uint16_t KEY_CHAR_LIMIT = 0x100;

struct KeyName {
    uint16_t key;
    const char *name;
};

constexpr KeyName KEY_NAMES[] = {
    {KEY_TAB, "Tab"},         {KEY_SHIFT_TAB, "Shift-Tab"}, {KEY_ENTER, "Enter"},
    {KEY_BACKSPACE, "Backspace"}, {KEY_ALT_LEFT, "Alt-Left"}, {KEY_ALT_RIGHT, "Alt-Right"},
    {KEY_UP, "Up"},           {KEY_DOWN, "Down"},           {KEY_LEFT, "Left"},
    {KEY_RIGHT, "Right"},     {KEY_PGUP, "PgUp"},           {KEY_PGDN, "PgDn"},
    {KEY_SPACE, "Space"},     {KEY_HOME, "Home"},           {KEY_END, "End"},
    {KEY_F1, "F1"},           {KEY_F10, "F10"},             {KEY_ESC, "Esc"},
};

const KeyRow *key_table_match(KeyTable table, uint16_t key, bool by_char) {
    for (const KeyRow &row : table)
        for (uint16_t k : row.keys) {
            if (k == 0) break;
            const bool is_char = k < KEY_CHAR_LIMIT;
            // Each pass skips the other kind of entry: 1E61h misses a row's 61h in the exact pass
            // and finds it by low byte in the character pass.
            if (is_char == by_char && (by_char ? (key & 0xFF) == k : key == k)) return &row;
        }
    return nullptr;
}

}  // namespace

const KeyRow *key_table_find(KeyTable table, uint16_t key) {
    const KeyRow *row = key_table_match(table, key, false);
    return row ? row : key_table_match(table, key, true);
}

std::vector<std::string> key_table_help(KeyTable table) {
    std::vector<std::string> lines;
    for (const KeyRow &row : table) {
        if (!row.help_keys) continue;
        std::string line = row.help_keys;
        // One blank at least parts the columns: 20 characters pad to 21, but 21 pad to 22.
        if (!line.empty()) line.resize(std::max(KEY_HELP_COLS, line.size() + 1), ' ');
        lines.push_back(line + row.help);
    }
    return lines;
}

std::string key_table_hints(KeyTable table) {
    std::vector<const KeyRow *> hinted;
    for (const KeyRow &row : table)
        if (row.hint_rank > 0) hinted.push_back(&row);
    // Stable, so rows of equal rank keep the table's order.
    std::stable_sort(hinted.begin(), hinted.end(),
                     [](const KeyRow *a, const KeyRow *b) { return a->hint_rank < b->hint_rank; });
    std::string hints;
    for (const KeyRow *row : hinted) hints += (hints.empty() ? " " : "  ") + std::string(row->hint);
    return hints;
}

std::string key_table_name(uint16_t key) {
    // From 100h up the low byte is not looked at; a key word not listed gives an empty string.
    if (key != 0 && key < KEY_CHAR_LIMIT) return std::string(1, static_cast<char>(key));
    for (const KeyName &n : KEY_NAMES)
        if (n.key == key) return n.name;
    return "";
}
