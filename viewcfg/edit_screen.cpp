// The editing screen: backdrop, help line, opening notice, palette and sample card.
#include "viewcfg/edit_screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"
#include "viewerconf/card_look.h"
#include "viewerconf/config_record.h"

// The link spans in the header are tied to this wording: row 3, columns 7 to 26, is "hot" with its
// quotes through "link", and row 5, columns 14 to 22, is "cold link". An edit that shifts either
// phrase must move its span constants too.
const char *const edit_card_text[CARD_TEXT_LINES] = {
    "  This is sample card which has",
    "some normal text representing a",
    "card. This card also has a     ",
    "sample \"hot\" hypertext link    ",
    "which is ready for activation, ",
    "along with an cold link just   ",
    "waiting to be put to work.     ",
};

namespace {

// Indexed by CardElement, so the order must follow the enum.
const char *const element_names[ELEM_COUNT] = {
    "border type",      "border color",     "title color", "normal text color",
    "hot link color",   "cold link color",  "scroll bar color", "arrow color",
    "shadow type",      "scroll bar type",
};

// Colour byte of the card's colour set for elements 1 to 7.
constexpr int element_color_byte[ELEM_COUNT] = {
    -1, COLOR_BORDER, COLOR_TITLE, COLOR_TEXT, COLOR_HOT, COLOR_COLD, COLOR_BAR, COLOR_ARROW,
    -1, -1};

// Used for reading only; card_rebuild writes the flag through WIN_SHADOW, so both must mean the
// same bit.
constexpr int STYLE_SHADOW_SHIFT = 11;  // STYLE_SHADOW as the element's 0 or 1
constexpr uint8_t BACKDROP_CHAR = 0xB2, BACKDROP_ATTR = 0x07;
constexpr uint8_t HELP_ATTR = 0x70;

uint8_t *screen_cell(int col, int row) { return video_cell(col, row); }

// The bars are worked out from the card's current flags on each call, so a changed bar type shows
// without being stored anywhere else.
void bars_draw(Window *card) { look_draw_bars(card, look_sample_bars(card->flags)); }

void frame_draw(Window *card) { look_draw_frame(card, look_sample_bars(card->flags)); }

// Takes row before column, as the span constants are listed, and swaps them for look_paint_span.
void span_paint(int row, int col, int len, uint8_t attr) { look_paint_span(col, row, len, attr); }

// Takes the card off the screen and puts it back with or without its shadow,
// saving the screen under its new outline first. Without memory for the new
// save area the card stays as it is.
void card_rebuild(const ConfigSession &session, int shadow) {
    Window *w = session.card;
    // The buffer is larger than the outline copied below: for the 33 by 9 card it holds 35 * 10 =
    // 350 cells of two bytes, while the copy fills 297. It is allocated before the card is
    // touched, so a failure can simply return.
    const int outer_cells = (w->rect.width + 2) * (w->rect.height + 1);
    auto *save = static_cast<uint8_t *>(std::malloc(static_cast<size_t>(outer_cells) * 2));
    if (!save) return;
    // Raises the card first, so that the swap which takes it off the screen works on the topmost
    // window.
    win_remove(w, 1);
    win_swap(w);
    std::free(w->save);
    w->save = save;
    // The flag changes only while the card is off the screen, and before win_set_rect and
    // win_shadow run with the new setting.
    if (shadow) w->flags |= WIN_SHADOW;
    else w->flags &= static_cast<uint16_t>(~WIN_SHADOW);
    win_set_rect(w, w->rect.left, w->rect.top, w->rect.width, w->rect.height);
    const int width = w->rect.width;
    // Saves what now lies under the card, packed row after row without gaps: with width 33, row 2
    // starts at byte 132. This must come before the frame is drawn, or the card itself would be
    // saved as its background.
    for (int row = 0; row < w->rect.height; ++row)
        vid_move(save + 2 * row * width, screen_cell(w->rect.left, w->rect.top + row),
                 static_cast<uint16_t>(width));
    w->shown = 1;
    win_shadow(w, 1);
    win_draw_frame(w, 0, 0, 0, 0);
    // The old contents went with the swap, so the text, spans and bars are drawn anew. The
    // refreshes made there leave out the shadow element, so this does not come back here.
    edit_draw_card_text(session);
}

}  // namespace

const char *edit_element_name(int e) { return (e >= 0 && e < ELEM_COUNT) ? element_names[e] : ""; }

// The second argument decides: 1 raises the window and keeps it open, 0 closes it, as
// edit_close_screen does.
void edit_make_current(Window *win) { win_remove(win, 1); }

Window *edit_open_dialog(int x, int y, int width, int height, const char *title) {
    return win_open(x, y, width, height, title, default_record.style, &default_record.colors);
}

uint16_t edit_show_notice() {
    Window *w = edit_open_dialog(CENTERED, CENTERED, 50, 9, "");
    region_print(6, 1, "Lanternleaf 2.0 Configuration Program", 0, 80, 0);
    region_print(6, 5, "       Press any key to continue ...", 0, 80, 0);
    uint16_t key = get_key(1);
    win_remove(w, 0);
    return key;
}

// Cells are three wide but two apart, so neighbours share a blank column and each diamond stands
// at column 2 * f + 1. With first 8, background 9 and foreground 14 go to column 28, row 3, with
// attribute 158. Attribute 0 means "keep what is there" to region_print, so the black on black
// cell is written as plain blanks.
void edit_draw_palette(const ConfigSession &session, int first) {
    edit_make_current(session.palette);
    for (int b = first; b < first + 8; ++b) {
        for (int f = 0; f < 16; ++f) {
            const char *cell = (f == 0 && b == 0) ? "   " : " \x04 ";
            region_print(2 * f, 2 * (b - first) + 1, cell, static_cast<uint8_t>(b * 16 + f), 3, 0);
        }
    }
}

// The backdrop comes first because the notice opens over it and the help line needs it.
// region_clear and the drawing calls act on the current window, so each follows the opening of its
// own window.
void edit_build_screen(ConfigSession &session) {
    session.backdrop = win_open(0, 0, 80, 25, "ball", 0, &colors_mono);
    region_clear(BACKDROP_CHAR, BACKDROP_ATTR);
    edit_show_notice();
    session.palette = win_open(2, CENTERED, 35, 19, " Palette: ", 0x0901, &colors_mono);
    edit_draw_palette(session, 0);
    const ConfigRecord &record = session.record;
    session.card = win_open(41, 13, 33, 9, "Sample Card", record.style, &record.colors);
    edit_draw_card_text(session);
}

// Closes in the reverse of the opening order. Clearing the pointers makes a second call harmless
// and lets edit_status_line see that there is no backdrop.
void edit_close_screen(ConfigSession &session) {
    for (Window **w : {&session.card, &session.palette, &session.backdrop}) {
        if (*w) win_remove(*w, 0);
        *w = nullptr;
    }
}

void edit_draw_card_text(const ConfigSession &session) {
    Window *card = session.card;
    edit_make_current(card);
    region_set_cursor(0, 0);
    // The lines go first because they put the text colour over the link spans as well; the
    // refreshes after them restore the link colours. Border colour stands for the whole frame and
    // bar colour also covers the arrows.
    for (int row = 0; row < CARD_TEXT_LINES; ++row)
        region_print(0, row, edit_card_text[row], card->colors[COLOR_TEXT], 80, 0);
    for (int e : {ELEM_BORDER_COLOR, ELEM_HOT_COLOR, ELEM_COLD_COLOR, ELEM_BAR_COLOR})
        edit_element_refresh(session, e);
}

// The three type elements are unpacked from the style flags and the rest are colour bytes. The
// types need their own cases because their entry in element_color_byte is -1, which must not reach
// the array.
int edit_element_get(const ConfigSession &session, int e) {
    if (e < 0 || e >= ELEM_COUNT) return 0;
    const Window *card = session.card;
    uint16_t flags = card->flags;
    switch (e) {
    case ELEM_BORDER_TYPE: return flags & STYLE_BORDER_MASK;
    case ELEM_SHADOW_TYPE: return (flags >> STYLE_SHADOW_SHIFT) & 1;
    case ELEM_BAR_TYPE: return (flags >> STYLE_BARS_SHIFT) & 3;
    default: return card->colors[element_color_byte[e]];
    }
}

// Changes the live card only; session.record is not written here. Values for the border and bar
// types are masked, so an oversized one cannot spill into neighbouring flag bits.
void edit_element_set(ConfigSession &session, int e, int value) {
    if (e < 0 || e >= ELEM_COUNT) return;
    Window *card = session.card;
    uint16_t &flags = card->flags;
    switch (e) {
    case ELEM_BORDER_TYPE:
        flags = static_cast<uint16_t>((flags & ~STYLE_BORDER_MASK) | (value & STYLE_BORDER_MASK));
        break;
    case ELEM_BAR_TYPE:
        flags = static_cast<uint16_t>((flags & ~STYLE_BARS_MASK) |
                                      ((value << STYLE_BARS_SHIFT) & STYLE_BARS_MASK));
        break;
    case ELEM_SHADOW_TYPE:
        // The rebuild redraws the entire card, hence the return: going on to edit_element_refresh
        // would rebuild it a second time.
        edit_make_current(card);
        card_rebuild(session, value & 1);
        return;
    default: card->colors[element_color_byte[e]] = static_cast<uint8_t>(value); break;
    }
    edit_element_refresh(session, e);
}

// Redraws the smallest part that shows the element. The text colour needs the full card text,
// since the link spans lie within it.
void edit_element_refresh(const ConfigSession &session, int e) {
    Window *card = session.card;
    edit_make_current(card);
    switch (e) {
    case ELEM_BORDER_TYPE:
    case ELEM_BORDER_COLOR:
    case ELEM_TITLE_COLOR:
    case ELEM_BAR_TYPE: frame_draw(card); break;
    case ELEM_TEXT_COLOR: edit_draw_card_text(session); break;
    case ELEM_HOT_COLOR:
        span_paint(HOT_SPAN_ROW, HOT_SPAN_COL, HOT_SPAN_LEN, card->colors[COLOR_HOT]);
        break;
    case ELEM_COLD_COLOR:
        span_paint(COLD_SPAN_ROW, COLD_SPAN_COL, COLD_SPAN_LEN, card->colors[COLOR_COLD]);
        break;
    case ELEM_BAR_COLOR:
    case ELEM_ARROW_COLOR: bars_draw(card); break;
    case ELEM_SHADOW_TYPE: card_rebuild(session, edit_element_get(session, ELEM_SHADOW_TYPE)); break;
    default: break;
    }
}

void edit_status_line(const ConfigSession &session, const char *format, ...) {
    if (!session.backdrop) return;  // no editing screen yet
    // region_print writes to the current window, so the backdrop is made current for the one line
    // and the caller's window is put back afterwards.
    Window *previous = win_current;
    edit_make_current(session.backdrop);
    char text[100];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[81];
    // Pads or cuts to exactly 80 characters, so a short text such as "ESC" is followed by 77
    // blanks that wipe out a longer earlier line.
    std::snprintf(line, sizeof line, "%-*.*s", 80, 80, text);
    region_print(0, 24, line, HELP_ATTR, 80, 0);
    edit_make_current(previous);
}

// The format's arguments come after attr and width, which is why va_start names width. Text beyond
// 255 characters is cut.
void edit_print_at(int x, int y, const char *format, uint8_t attr, int width, ...) {
    char text[256];
    va_list args;
    va_start(args, width);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    region_print(x, y, text, attr, width, 0);
}
