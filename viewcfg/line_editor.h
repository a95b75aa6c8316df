// The one-line text editor of the dialogs: a field with a prompt, insert and
// overwrite modes, horizontal scrolling and a first key that replaces the text.
// Calls the text output layer and the mouse queries; keys come from the caller.
#pragma once

#include <cstdint>
#include <functional>

using LineKeyFn = uint16_t (*)();
// A filter may look at the caller's state (the context editor asks whether the
// output is a batch file).
using LineAcceptFn = std::function<bool(uint8_t ch)>;

// Edits `text` in place (a buffer of `size` bytes, so at most size - 1 characters)
// in a field of `width` cells at (x, y) of the current window, after `prompt`.
// key_fn reads a key; accept_fn says whether a character may be entered.
// Returns 1 when the user accepts with Enter, 0 when the user leaves with Esc
// (or releases the left mouse button).
int line_edit(int x, int y, int width, const char *prompt, char *text, int size,
              LineKeyFn key_fn, const LineAcceptFn &accept_fn);

// get_key with upper-casing, the key function every dialog passes.
uint16_t line_get_key();
// Character filters.
bool line_accept_digit(uint8_t ch);
