// The card's keys as one table: each row an action with its keys, its line in
// the key list of F1 and its word on the hint row. The table drives the
// viewer's dispatch on the card, the key list and the hint row, and the test
// that the man page and the README name every key. A row binds keys to an
// action as a key binding names a command: adding a key is adding it to a
// row; a new action is a row, its KeyAction and its case in viewer_act.
// Calls: the key words of the screen library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a key does on the card (the viewer carries it out).
enum class KeyAction {
    NONE,          // a line of the key list only
    NEXT_LINK, PREV_LINK, FOLLOW, BACK, FORWARD,
    LINE_UP, LINE_DOWN, PAGE_UP, PAGE_DOWN, TOP, BOTTOM, COLUMN_LEFT, COLUMN_RIGHT,
    HOME_CARD, NEXT_CARD, PREV_CARD, FULL, INDEX, NEXT_KEYWORD, SEARCH, NEXT_MATCH, PREV_MATCH, KEYS, QUIT,
};

constexpr int KEY_ROW_KEYS = 3;
// The key list's first column, padded to this width.
constexpr size_t KEY_HELP_COLS = 21;

struct KeyRow {
    KeyAction action;
    // Key words, or a character (below 100h) that is that key with any scan
    // code; 0 ends the list.
    uint16_t keys[KEY_ROW_KEYS];
    // The row's line in the key list: the keys column and the text. A null
    // column puts the row in the line of the row before; an empty one gives
    // a line of text alone.
    const char *help_keys;
    const char *help;
    // The row's place on the hint row (1 first; 0: not there) and its text.
    int hint_rank;
    const char *hint;
};

std::span<const KeyRow> key_table_rows();

// The row of a key word: a key word of a row, else a character of one (by the
// key word's low byte); null when none has it.
const KeyRow *key_table_find(uint16_t key);

// The key list of F1 and "?", one line per entry.
std::vector<std::string> key_table_help();

// The hint row below the card window.
std::string key_table_hints();

// A key as the key list and the documentation name it: "Tab", "PgUp",
// "Alt-Left", a character as itself.
std::string key_table_name(uint16_t key);
