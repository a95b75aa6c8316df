// The colour editor: element walk with framed boxes, palette picker, end rules.
#include "viewcfg/colour_editor.h"

#include <algorithm>
#include <string>

#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/line_editor.h"
#include "viewerconf/config_record.h"

// Runs the colour editor as an alternation of two loops. colour_edit has colour_select_element
// walk a framed box over the sample card until Tab, then colour_pick tries attributes for that
// element. Both loops take the box down after each key and draw it afresh at its new place.
// Candidates live in the card's own colours, and session.record.colors stays untouched until the
// editor ends, when one is copied over the other.
const ColourMoves colour_moves[COLOUR_LAST + 1] = {
    {0, 0, 0, 0, 0},
    //  up right down left next
    {6, 2, 3, 2, 2},  // 1 border color
    {7, 1, 3, 1, 3},  // 2 title color
    {2, 3, 4, 3, 4},  // 3 normal text color
    {3, 4, 5, 4, 5},  // 4 hot link color
    {4, 5, 6, 5, 6},  // 5 cold link color
    {5, 7, 1, 7, 7},  // 6 scroll bar color
    {5, 6, 2, 6, 1},  // 7 arrow color
};

namespace {

constexpr uint16_t BOX_STYLE = 0x0101;  // single line border, save area
constexpr int PALETTE_ROWS = 8;
constexpr int PALETTE_LAST_FIRST = 8;   // backgrounds 8 to 15 at the bottom

// Where an element's box goes, how wide it is and what it shows inside.
struct ElementBox {
    int x, y, width;
    std::string text;
    int colour;       // index into the card's colours
    int print_width;  // as region_print takes it
};

// Each box is three rows high and starts one row above its element, so the text lands on the
// element's own row. The width is the text plus two frame columns: "cold link" has 9 characters,
// so 11.
ElementBox element_box(const Window *card, int e) {
    const TextRect &r = card->rect;
    const TextRect &c = card->client;
    switch (e) {
    case 1: return {r.left + 3, r.top - 1, 7, "-----", COLOR_BORDER, -5};
    case 2: return {r.left + 10, r.top - 1, 13, "Sample Card", COLOR_TITLE, 80};
    case 3: return {c.left + 4, c.top, 13, "normal text", COLOR_TEXT, 80};
    case 4:
        return {c.left + 6, c.top + 2, 22, std::string(edit_card_text[HOT_SPAN_ROW] + HOT_SPAN_COL, HOT_SPAN_LEN),
                COLOR_HOT, 80};
    case 5: return {c.left + 13, c.top + 4, 11, "cold link", COLOR_COLD, 80};
    case 6: return {c.left + 7, c.bottom, 7, "-----", COLOR_BAR, -5};
    default: return {c.right - 1, c.bottom, 3, "\x1A", COLOR_ARROW, -1};
    }
}

// The text is printed in the card's present colour for the element, so the box shows what the card
// shows. The result may be null, and the caller tests it before removing the window.
Window *open_element_box(const Window *card, int e) {
    ElementBox box = element_box(card, e);
    ColorSet set = default_record.mono_colors;
    set[0] = 0x70;
    uint8_t attr = card->colors[box.colour];
    Window *win = win_open(box.x, box.y, box.width, 3, "", BOX_STYLE, &set);
    if (win) region_print(0, 0, box.text.c_str(), attr, box.print_width, 0);
    return win;
}

bool ends_editor(uint16_t key) { return key == KEY_ESC || key == KEY_ENTER || key == KEY_ALT_X; }

// Palette cursor: foreground f, visible row r, first background shown.
struct PaletteCursor {
    int f, r, first;
    // The background goes in the high four bits and the foreground in the low four: f 14, r 7 and
    // first 3 give background 10 and attribute 0xAE.
    uint8_t attr() const { return static_cast<uint8_t>(((r + first) << 4) + f); }
};

// Palette cells lie two columns and two rows apart. The position uses the visible row r, not the
// background number, so scrolling the palette leaves the box in place.
Window *open_palette_cursor(Window *palette, const PaletteCursor &cur) {
    edit_make_current(palette);
    ColorSet set = colors_mono;
    set[1] = cur.attr();
    Window *box = win_open(palette->rect.left + 1 + 2 * cur.f, palette->rect.top + 1 + 2 * cur.r, 3, 3, "",
                           BOX_STYLE, &set);
    if (box) region_print(0, 0, "\x04", 0, 1, 0);
    return box;
}

void palette_move(const ConfigSession &session, PaletteCursor &cur, uint16_t key) {
    // Foregrounds wrap round; adding 15 instead of subtracting 1 keeps the operand of % from going
    // negative, so 0 leads to 15.
    if (key == KEY_LEFT) cur.f = (cur.f + 15) % 16;
    else if (key == KEY_RIGHT) cur.f = (cur.f + 1) % 16;
    else if (key == KEY_UP) {
        // Backgrounds do not wrap. The cursor moves inside the visible rows first, and only at the
        // edge does the palette scroll by one and get redrawn.
        if (cur.r > 0) --cur.r;
        else if (cur.first > 0) edit_draw_palette(session, --cur.first);
    } else if (key == KEY_DOWN) {
        if (cur.r < PALETTE_ROWS - 1) ++cur.r;
        else if (cur.first < PALETTE_LAST_FIRST) edit_draw_palette(session, ++cur.first);
    }
}

}  // namespace

uint16_t colour_select_element(ConfigSession &session, int e) {
    // Any number outside the table starts the walk at the first element, which keeps the lookup in
    // colour_moves within bounds.
    if (e < COLOUR_FIRST || e > COLOUR_LAST) e = COLOUR_FIRST;
    for (;;) {
        Window *box = open_element_box(session.card, e);
        edit_status_line(session,
                         "\x1B\x18\x19\x1A selects, TAB changes %s, \x11\xC4\xD9 keeps, ESC aborts, ALT-X quits program",
                         edit_element_name(e));
        uint16_t key = line_get_key();
        if (box) win_remove(box, 0);
        // Keys and element numbers share one return type, so the codes of the three ending keys
        // must stay outside 1 to 7.
        if (ends_editor(key)) return key;
        const ColourMoves &m = colour_moves[e];
        if (key == KEY_TAB) return static_cast<uint16_t>(e);
        if (key == KEY_UP) e = m.up;
        else if (key == KEY_RIGHT) e = m.right;
        else if (key == KEY_DOWN) e = m.down;
        else if (key == KEY_LEFT) e = m.left;
    }
}

uint16_t colour_pick(ConfigSession &session, int e, uint8_t attr) {
    edit_status_line(session, "\x1B\x18\x19\x1A selects %s, TAB keeps, <ESC> undoes, ALT-X quits program",
                     edit_element_name(e));
    PaletteCursor cur{attr & 0x0F, 0, 0};
    int b = (attr >> 4) & 0x0F;
    // Backgrounds above 7 start on the bottom row with the palette scrolled to fit: 12 gives first
    // 5 and r 7, and 15 gives first 8, the furthest scroll.
    if (b <= 7) cur.r = b;
    else cur.first = b - 7, cur.r = 7;
    edit_draw_palette(session, cur.first);
    uint16_t key;
    for (;;) {
        Window *box = open_palette_cursor(session.palette, cur);
        key = line_get_key();
        // The box goes before palette_move may redraw the rows beneath it.
        if (box) win_remove(box, 0);
        bool done = key == KEY_ESC || key == KEY_TAB || key == KEY_ALT_X;
        if (key == KEY_ESC) {
            edit_element_set(session, e, attr);
        } else {
            // Tab and ALT-X also pass through here; they do not move the cursor, so the last
            // candidate is set once more and kept.
            palette_move(session, cur, key);
            edit_element_set(session, e, cur.attr());
        }
        if (done) break;
    }
    return key;
}

uint16_t colour_edit(ConfigSession &session) {
    int e = COLOUR_FIRST;
    uint16_t key;
    for (;;) {
        uint16_t v = colour_select_element(session, e);
        if (ends_editor(v)) {
            key = v;
            break;
        }
        e = v;
        // Only ALT-X ends the editor from the picker. Esc there undoes this one element, and the
        // walk goes on to the next as it does after Tab.
        if (colour_pick(session, e, static_cast<uint8_t>(edit_element_get(session, e))) == KEY_ALT_X) {
            key = KEY_ALT_X;
            break;
        }
        e = colour_moves[e].next;
    }
    Window *card = session.card;
    // open_palette_cursor makes the palette the current window, so the card has to be made current
    // again.
    edit_make_current(card);
    // Esc in the walk drops the picks of all elements since the editor was entered, not just the
    // last one.
    if (key == KEY_ESC) {
        card->colors = session.record.colors;
        edit_draw_card_text(session);
    } else {
        session.record.colors = card->colors;
    }
    return key;
}
