// Global menu of a deck: the authored menu line or the built-in one, limited to
// 78 visible characters, its links compiled with an Alt hot key each, coded and
// stored as the deck's first record; it also sets the window size bounds.
// Calls: the source reader, the link compiler, the Huffman coder, the record
// store and the diagnostics reporter.
#pragma once

#include <cstdint>

struct Compilation;

// Built-in menu line, read with the link marker "!" (F0h labels the $LAST entry).
extern const char BUILTIN_MENU_TEXT[];
constexpr int MENU_LENGTH_MAX = 78;

// Alt scan code of a display character (upper-cased); 0 when it has none.
uint8_t menu_hot_key(uint8_t c);

// Walks a compiled menu line and writes one hot key per link into `keys` (at
// most `keys_room` of them). Returns the number of links.
int menu_hot_keys(const uint8_t *line, int length, uint8_t *keys, int keys_room);

// Compiles and stores the global menu after pass 1: sets the deck's
// menu_length, the size bounds (max_width, max_height, min_width) and the deck
// header's menu_pos. Reports its problems itself.
void menu_compile(Compilation &run);
