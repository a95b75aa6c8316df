// A key table: each row the function a key carries out with its keys, its line
// in the key list of F1 and its word on the hint row; and what is read from
// such a table: the row of a key, the key list, the hint row and the keys'
// names. The viewer's table of the card's keys (viewer_keys) drives its
// dispatch on the card, the key list and the hint row, and the test that the
// man page and the README name every key. A row binds keys to a function as
// a key binding names a command: adding a key is adding it to a row; a new
// action is a row and its function.
// Calls: the key words of the screen library.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Viewer;

constexpr int KEY_ROW_KEYS = 3;
// The key list's first column, padded to this width.
constexpr size_t KEY_HELP_COLS = 21;

struct KeyRow {
    // What the keys do on the card; null in a line of the key list only.
    void (*act)(Viewer &v);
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

using KeyTable = std::span<const KeyRow>;

// The row of a key word: a key word of a row, else a character of one (by the
// key word's low byte); null when none has it.
const KeyRow *key_table_find(KeyTable table, uint16_t key);

// The key list of F1 and "?", one line per entry.
std::vector<std::string> key_table_help(KeyTable table);

// The hint row below the card window.
std::string key_table_hints(KeyTable table);

// A key as the key list and the documentation name it: "Tab", "PgUp",
// "Alt-Left", a character as itself.
std::string key_table_name(uint16_t key);
