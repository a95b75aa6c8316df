// The one-line text editor of the dialogs.
#include "viewcfg/line_editor.h"

#include <cstring>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewerconf/config_record.h"

namespace {

// Field state: column c in the field, scroll offset s, text length n; the edit
// position is s + c.
struct LineState {
    char *text;
    int size, width;
    int c = 0, s = 0, n = 0;
    bool insert = false;
    // Set until line_edit has handled one key. A character typed first replaces the preset text,
    // while a first cursor key keeps it for editing.
    bool first_key = true;
    int pos() const { return s + c; }
};

// Needs at < n. The NUL is not moved along; line_edit writes it again after each key.
void line_remove_at(LineState &st, int at) {
    std::memmove(st.text + at, st.text + at + 1, static_cast<size_t>(st.n - at - 1));
    --st.n;
}

// The cursor may stand one cell past the field, so c runs from 0 to width. With width 4, the fifth
// step from the start leaves c at 4 and makes s 1.
void line_advance(LineState &st) {
    if (st.c < st.width) ++st.c;
    else ++st.s;
}

// Removes the character before the edit position, then moves the position back by one. Scrolling
// back comes first, so the cursor keeps its column until s is 0.
void line_backspace(LineState &st) {
    if (st.pos() == 0) return;
    line_remove_at(st, st.pos() - 1);
    if (st.s > 0) --st.s;
    else if (st.c > 0) --st.c;
}

void line_type(LineState &st, uint8_t ch) {
    int p = st.pos();
    if (st.insert) {
        // With size 5 and n 4, keep is 3 and n ends at 4 again. line_act lets p reach at most size
        // - 2, so keep - p cannot be negative here.
        int keep = st.n < st.size - 1 ? st.n : st.n - 1;  // a full text loses its last character
        std::memmove(st.text + p + 1, st.text + p, static_cast<size_t>(keep - p));
        st.n = keep + 1;
    } else {
        if (st.first_key) {
            st.n = st.c = st.s = p = 0;
        }
        // Overwriting lengthens the text only at its end.
        if (p == st.n) ++st.n;
    }
    st.text[p] = static_cast<char>(ch);
    line_advance(st);
}

void line_act(LineState &st, uint16_t key, const LineAcceptFn &accept_fn) {
    int p = st.pos();
    switch (key) {
    case KEY_BACKSPACE: line_backspace(st); break;
    case KEY_HOME: st.c = st.s = 0; break;
    case KEY_LEFT:
        if (st.c > 0) --st.c;
        else if (st.s > 0) --st.s;
        break;
    case KEY_RIGHT:
        if (p < st.n) line_advance(st);
        break;
    case KEY_END:
        if (st.n > 0) {
            // With width 4, ten characters give c 4 and s 6; three give c 3 and s 0.
            st.c = st.n < st.width ? st.n : st.width;
            st.s = st.n - st.c;
        }
        break;
    case KEY_INS: st.insert = !st.insert; break;
    case KEY_DEL:
        if (p < st.n) line_remove_at(st, p);
        break;
    case MOUSE_LEFT_DOWN:
    case MOUSE_RIGHT_DOWN:
        while (mouse_buttons() != 0) {
        }
        break;
    default: {
        uint8_t ch = static_cast<uint8_t>(key & 0xFF);
        // Enter and Esc pass through here too, because line_edit tests them only afterwards, so
        // the filter has to refuse their low bytes. The test on p keeps the last byte for the NUL.
        if (accept_fn(ch) && p < st.size - 1) line_type(st, ch);
        break;
    }
    }
}

void line_show(const LineState &st, int field_x, int y, uint8_t attr) {
    // Blanking the field first removes what a longer text left behind.
    region_print(field_x, y, " ", attr, -st.width, 0);
    region_print(field_x, y, st.text + st.s, attr, st.width, 0);
    region_set_cursor(field_x + st.c, y);
}

}  // namespace

uint16_t line_get_key() { return get_key(1); }

bool line_accept_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }

int line_edit(int x, int y, int width, const char *prompt, char *text, int size,
              LineKeyFn key_fn, const LineAcceptFn &accept_fn) {
    if (size < 1) return 0;  // no room even for the terminating NUL
    const ColorSet &colors = win_current->colors;
    region_print(x, y, prompt, colors[COLOR_COLD], 80, 0);
    int field_x = x + static_cast<int>(std::strlen(prompt));
    LineState st{text, size, width};
    // A buffer without a NUL is cut to size - 1 characters.
    st.n = static_cast<int>(strnlen(text, static_cast<size_t>(size - 1)));
    text[st.n] = '\0';
    for (;;) {
        line_show(st, field_x, y, colors[COLOR_HOT]);
        uint16_t key = key_fn();
        line_act(st, key, accept_fn);
        // Row 1 may hold the caller's message, such as the range error of setting_history; it
        // stays until the first key.
        if (st.first_key) {
            region_print(0, 1, " ", 0, -80, 0);
            st.first_key = false;
        }
        text[st.n] = '\0';
        if (key == KEY_ENTER) return 1;
        // Esc does not bring the old text back: the buffer keeps the edits, so a caller has to
        // ignore it when the result is 0.
        if (key == KEY_ESC || key == MOUSE_LEFT_UP) return 0;
    }
}
