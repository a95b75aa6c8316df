// The seven attribute bytes a window is drawn in, and what each of them colours.
// A plain value type: the window layer copies one into each window, and the
// viewer's configuration record carries two of them. Calls nothing.
#pragma once

#include <array>
#include <cstdint>

// Seven attribute bytes copied into each window.
using ColorSet = std::array<uint8_t, 7>;

// Meaning of the ColorSet bytes. The window layer reads the first three; the
// others are carried for the caller.
constexpr int COLOR_BORDER = 0;
constexpr int COLOR_TEXT = 1;   // the client area is cleared to blanks in it
constexpr int COLOR_TITLE = 2;
constexpr int COLOR_HOT = 3;
constexpr int COLOR_COLD = 4;
constexpr int COLOR_BAR = 5;
constexpr int COLOR_ARROW = 6;
