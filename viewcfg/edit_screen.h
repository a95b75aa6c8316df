// The editing screen of viewcfg: the backdrop with its help line, the palette,
// the live sample card and its ten editable elements, and the opening notice.
// Calls the window, region and video layers of the screen library and the key
// reader; its windows are the session's.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"  // the key words the menus and dialogs compare
#include "screen/window.h"
#include "viewcfg/session.h"

// Sample card elements, as edit_element_get and edit_element_set number them.
enum CardElement : int {
    ELEM_BORDER_TYPE = 0,
    ELEM_BORDER_COLOR = 1,
    ELEM_TITLE_COLOR = 2,
    ELEM_TEXT_COLOR = 3,
    ELEM_HOT_COLOR = 4,
    ELEM_COLD_COLOR = 5,
    ELEM_BAR_COLOR = 6,
    ELEM_ARROW_COLOR = 7,
    ELEM_SHADOW_TYPE = 8,
    ELEM_BAR_TYPE = 9,
    ELEM_COUNT = 10
};

// The name the help lines use for an element ("border type", ...); "" outside 0..9.
const char *edit_element_name(int e);

// The seven text lines of the sample card and its two link spans (client rows and columns).
constexpr int CARD_TEXT_LINES = 7;
extern const char *const edit_card_text[CARD_TEXT_LINES];
constexpr int HOT_SPAN_ROW = 3, HOT_SPAN_COL = 7, HOT_SPAN_LEN = 20;
constexpr int COLD_SPAN_ROW = 5, COLD_SPAN_COL = 14, COLD_SPAN_LEN = 9;

// Creates the backdrop, shows the opening notice, then the palette and the sample
// card drawn with the style and colours of the session's record.
void edit_build_screen(ConfigSession &session);
// Closes the three windows again (the program leaves them to the final clear;
// tests close them to start the next screen afresh).
void edit_close_screen(ConfigSession &session);

// The opening notice; returns the key that closed it.
uint16_t edit_show_notice();

// Draws eight palette rows, backgrounds first to first + 7 (first 0 to 8).
void edit_draw_palette(const ConfigSession &session, int first);

// Opens a notice, submenu or dialog window: the default block's style and colours.
Window *edit_open_dialog(int x, int y, int width, int height, const char *title);

// Makes a window current, raising it over windows that may cover it.
void edit_make_current(Window *win);

// Writes the card's seven lines in its text colour and refreshes frame, spans and bars.
void edit_draw_card_text(const ConfigSession &session);

// Element access on the sample card (the live copy of style and colours).
int edit_element_get(const ConfigSession &session, int e);
void edit_element_set(ConfigSession &session, int e, int value);
void edit_element_refresh(const ConfigSession &session, int e);

// Formats a text (at most 99 characters) and shows it as the help line on row 24.
// Nothing before the backdrop is built.
void edit_status_line(const ConfigSession &session, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Formats a text and writes it at (x, y) of the current window with region_print:
// attr 0 keeps the screen's attributes, width is the field width as region_print takes it.
void edit_print_at(int x, int y, const char *format, uint8_t attr, int width, ...)
    __attribute__((format(printf, 3, 6)));
