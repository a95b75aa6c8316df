// Plain forms: what a UTF-8 card source's character that code page 437 lacks
// is written as, the way a person types it on a plain keyboard ("'" for a
// curly quotation mark, "--" for an em dash, "..." for an ellipsis, "fi" for
// its ligature, the letter without its marks for "S" with caron). One table,
// as data, sorted by code point.
// Calls: nothing.
#pragma once

#include <cstddef>

struct PlainForm {
    char32_t ch;
    const char *form;  // code page 437 bytes, possibly none
    // Written even though code page 437 has the character: its byte there is
    // one the viewer and the dumps show as a control byte (the bullet, 07h).
    bool over_cp437 = false;
};

// The form of `ch`, or null for a character without one.
const PlainForm *plain_form_find(char32_t ch);

// The whole table, for its tests.
const PlainForm *plain_form_table(size_t &count);

// Longest form, in bytes.
constexpr size_t PLAIN_FORM_MAX = 4;
