// Text helpers of mdcards: UTF-8 characters one at a time, the width of a
// text on the card (one column per character), code page 437 bytes of a text
// as the compiler's --utf8 reading gives them, and the anchors GitHub forms
// from headings, which links written for GitHub use.
// Calls: code page 437 of the screen library.
#pragma once

#include <cstddef>
#include <map>
#include <string>

// The character at `at` (moved past it); a malformed byte reads as U+FFFD and
// moves one byte.
char32_t text_next_char(const std::string &text, size_t &at);

// Characters of the text: the columns it takes on a card.
size_t text_width(const std::string &text);

// The first `columns` characters of the text (all of it when it is shorter).
std::string text_prefix(const std::string &text, size_t columns);

// The character's byte in code page 437, '?' when it has none (as the
// compiler reads a character it cannot show).
unsigned char text_cp437(char32_t ch);

// Whether every character of the text has a glyph in code page 437 that a
// card source may hold (no control code of the reader).
bool text_all_cp437(const std::string &text);

// The anchor GitHub gives a heading of this text: lower case, blanks to '-',
// punctuation dropped (letters, digits, '-' and '_' stay).
std::string text_anchor(const std::string &heading);

// Anchors of one file: the second heading of one anchor gets "-1", the third
// "-2", as GitHub numbers them.
struct AnchorSet {
    std::map<std::string, int> seen;
};
std::string text_anchor_unique(AnchorSet &set, const std::string &anchor);
