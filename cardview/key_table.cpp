// The card's keys as one table.
// Calls: the key words of the screen library.
#include "cardview/key_table.h"

#include <algorithm>

#include "screen/keyboard.h"

namespace {

constexpr KeyRow KEY_TABLE[] = {
    {KeyAction::NEXT_LINK, {KEY_TAB}, "Tab, Shift-Tab", "next / previous link", 2, "Tab link"},
    {KeyAction::PREV_LINK, {KEY_SHIFT_TAB}, nullptr, nullptr, 0, nullptr},
    {KeyAction::FOLLOW, {KEY_ENTER}, "Enter", "follow the selected link", 3, "Enter follow"},
    {KeyAction::NONE, {}, "Alt + menu letter", "follow that menu link", 0, nullptr},
    {KeyAction::BACK, {KEY_BACKSPACE, 'l', KEY_ALT_LEFT}, "Backspace, l", "back (also Alt-Left)", 4, "l back"},
    {KeyAction::FORWARD, {'r', KEY_ALT_RIGHT}, "r", "forward (also Alt-Right)", 0, nullptr},
    {KeyAction::LINE_UP, {KEY_UP}, "Up, Down", "scroll a line", 0, nullptr},
    {KeyAction::LINE_DOWN, {KEY_DOWN}, nullptr, nullptr, 0, nullptr},
    {KeyAction::PAGE_UP, {KEY_PGUP, 'b'}, "PgUp b, PgDn Space", "scroll a page", 0, nullptr},
    {KeyAction::PAGE_DOWN, {KEY_PGDN, KEY_SPACE}, nullptr, nullptr, 0, nullptr},
    {KeyAction::TOP, {KEY_HOME, 'g'}, "Home g, End G", "top, bottom of the card", 0, nullptr},
    {KeyAction::BOTTOM, {KEY_END, 'G'}, nullptr, nullptr, 0, nullptr},
    {KeyAction::COLUMN_LEFT, {KEY_LEFT}, "Left, Right", "scroll sideways", 0, nullptr},
    {KeyAction::COLUMN_RIGHT, {KEY_RIGHT}, nullptr, nullptr, 0, nullptr},
    {KeyAction::HOME_CARD, {'t'}, "t", "the home card", 0, nullptr},
    {KeyAction::NEXT_CARD, {']'}, "], [", "next / previous card in the deck", 0, nullptr},
    {KeyAction::PREV_CARD, {'['}, nullptr, nullptr, 0, nullptr},
    {KeyAction::FULL, {'f'}, "f", "the window: the deck's size / the whole terminal", 0, nullptr},
    {KeyAction::INDEX, {'i'}, "i", "the keyword index (type to find)", 5, "i index"},
    {KeyAction::NEXT_KEYWORD, {','}, ",", "the next keyword with the same text", 0, nullptr},
    {KeyAction::SEARCH, {'/'}, "/, n, N", "search; next, previous match", 6, "/ search"},
    {KeyAction::NEXT_MATCH, {'n'}, nullptr, nullptr, 0, nullptr},
    {KeyAction::PREV_MATCH, {'N'}, nullptr, nullptr, 0, nullptr},
    {KeyAction::KEYS, {KEY_F1, '?'}, "F1, ?", "this list", 1, "F1 keys"},
    {KeyAction::QUIT, {KEY_ESC, KEY_F10, 'q'}, "q, Esc, F10", "quit (Esc first clears a message)", 7, "q quit"},
    {KeyAction::NONE, {}, "", "Mouse: click a link or a bar; Shift-drag selects", 0, nullptr},
};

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

const KeyRow *key_table_match(uint16_t key, bool by_char) {
    for (const KeyRow &row : KEY_TABLE)
        for (uint16_t k : row.keys) {
            if (k == 0) break;
            const bool is_char = k < KEY_CHAR_LIMIT;
            if (is_char == by_char && (by_char ? (key & 0xFF) == k : key == k)) return &row;
        }
    return nullptr;
}

}  // namespace

std::span<const KeyRow> key_table_rows() { return KEY_TABLE; }

const KeyRow *key_table_find(uint16_t key) {
    const KeyRow *row = key_table_match(key, false);
    return row ? row : key_table_match(key, true);
}

std::vector<std::string> key_table_help() {
    std::vector<std::string> lines;
    for (const KeyRow &row : KEY_TABLE) {
        if (!row.help_keys) continue;
        std::string line = row.help_keys;
        if (!line.empty()) line.resize(std::max(KEY_HELP_COLS, line.size() + 1), ' ');
        lines.push_back(line + row.help);
    }
    return lines;
}

std::string key_table_hints() {
    std::vector<const KeyRow *> hinted;
    for (const KeyRow &row : KEY_TABLE)
        if (row.hint_rank > 0) hinted.push_back(&row);
    std::stable_sort(hinted.begin(), hinted.end(),
                     [](const KeyRow *a, const KeyRow *b) { return a->hint_rank < b->hint_rank; });
    std::string hints;
    for (const KeyRow *row : hinted) hints += (hints.empty() ? " " : "  ") + std::string(row->hint);
    return hints;
}

std::string key_table_name(uint16_t key) {
    if (key != 0 && key < KEY_CHAR_LIMIT) return std::string(1, static_cast<char>(key));
    for (const KeyName &n : KEY_NAMES)
        if (n.key == key) return n.name;
    return "";
}
