// The line editor on the headless screen: first-key replacement, insert and
// overwrite, the movement keys, scrolling, the filter and the row-1 wipe.
#include "viewcfg/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "screen/headless.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "viewcfg/edit_screen.h"
#include "viewerconf/config_record.h"

namespace {

// Accepts 0x21 to 0x7E, which leaves out the space (0x20); the "space refused" case below depends
// on that bound.
bool accept_any(uint8_t ch) { return ch >= 0x21 && ch <= 0x7E; }

// The editor in a 40 x 4 dialog at (0, 0): client (1, 1), prompt "P: ", field from
// screen column 4.
class LineEditor : public ::testing::Test {
protected:
    Window *win = nullptr;
    char text[32] = {};

    void SetUp() override {
        headless_reset();
        win_init();
        win = edit_open_dialog(0, 0, 40, 4, "");
    }

    // Copies the start text into the fixture's buffer and edits it there, so a test reads the
    // outcome from `text` after the call. The buffer has 32 bytes, so `size` must not exceed that.
    int edit(const char *initial, int size, int width, LineAcceptFn accept = accept_any) {
        std::strcpy(text, initial);
        return line_edit(0, 0, width, "P: ", text, size, line_get_key, accept);
    }

    // The field as shown while the editor waits for the next key (the script has run out).
    std::string field_while_waiting(const char *initial, int size, int width) {
        // Running out of keys is the expected end here: the exception leaves the editor while its
        // last drawing is still on the screen. An edit that returned normally would fail the
        // check.
        EXPECT_THROW(edit(initial, size, width), HeadlessOutOfKeys);
        return headless_chars(4, 1, width);
    }
    // Gives the cursor relative to the first field cell, so a cursor one cell past a field of
    // width 4 reads as 4.
    static int cursor_in_field() {
        int col, row;
        video_get_cursor(&col, &row);
        return col - 4;
    }
};

struct EditCase {
    const char *name;
    const char *initial;
    // `size` counts the terminating null: with 5, typing "abcdef" keeps four characters, "ABCD".
    int size, width;
    std::initializer_list<uint16_t> keys;
    const char *typed;  // typed after the keys, then Enter (null: no Enter)
    // 1 after Enter, 0 after Esc or a mouse release. A 0 does not restore the text: in the "esc"
    // case the deletion made before it stays.
    int result;
    const char *after;
};

TEST_F(LineEditor, KeysEditTheText) {
    const uint16_t K7 = key_for_char('7'), KX = key_for_char('X'), KA = key_for_char('a');
    // Insert mode on a full text drops the last character: X before "abcd" with size 5 gives
    // "Xabc". At the very end there is nothing to push out, so the text stays as it was. Ins, the
    // movement keys and a mouse press each count as the first key, so what is typed after them
    // edits the old text instead of replacing it.
    const EditCase cases[] = {
        {"first key replaces", "25", 5, 4, {K7}, "", 1, "7"},
        {"moving first keeps", "25", 5, 4, {KEY_RIGHT, K7}, "", 1, "27"},
        {"end then type", "25", 5, 4, {KEY_END, K7}, "", 1, "257"},
        {"overwrite inside", "abcd", 10, 8, {KEY_RIGHT, KEY_RIGHT}, "XY", 1, "abXY"},
        {"insert", "abc", 10, 8, {KEY_INS, KEY_RIGHT, KX}, "", 1, "aXbc"},
        {"insert when full", "abcd", 5, 8, {KEY_INS, KX}, "", 1, "Xabc"},
        {"insert at the end of a full text", "abcd", 5, 8, {KEY_INS, KEY_END, KX}, "", 1, "abcd"},
        {"ins twice overwrites", "abc", 10, 8, {KEY_INS, KEY_INS, KX}, "", 1, "Xbc"},
        {"backspace", "abcd", 10, 8, {KEY_END, KEY_BACKSPACE, KEY_BACKSPACE}, "", 1, "ab"},
        {"backspace inside", "abcd", 10, 8, {KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE}, "", 1, "acd"},
        {"backspace at start", "abcd", 10, 8, {KEY_BACKSPACE}, "", 1, "abcd"},
        {"del", "abcd", 10, 8, {KEY_DEL}, "", 1, "bcd"},
        {"del at the end", "abcd", 10, 8, {KEY_END, KEY_DEL}, "", 1, "abcd"},
        {"right stops at the end", "ab", 10, 8, {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT}, "c", 1, "abC"},
        {"home", "abcd", 10, 8, {KEY_END, KEY_HOME, KX}, "", 1, "Xbcd"},
        {"left", "abcd", 10, 8, {KEY_END, KEY_LEFT, KX}, "", 1, "abcX"},
        {"size limit", "", 5, 8, {}, "abcdef", 1, "ABCD"},
        {"esc", "abcd", 10, 8, {KEY_DEL, KEY_ESC}, nullptr, 0, "bcd"},
        {"mouse release leaves", "ab", 10, 8, {MOUSE_LEFT_UP}, nullptr, 0, "ab"},
        {"mouse press is a first key", "ab", 10, 8, {MOUSE_LEFT_DOWN, KA}, "", 1, "Ab"},
        {"space refused", "ab", 10, 8, {KEY_SPACE, KEY_END, KEY_SPACE}, "", 1, "ab"},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        headless_keys(c.keys);
        // Esc and the mouse release end the edit themselves; an Enter queued behind them would
        // stay unread and reach the next case.
        if (c.typed) {
            headless_type(c.typed);
            headless_keys({KEY_ENTER});
        }
        EXPECT_EQ(edit(c.initial, c.size, c.width), c.result);
        EXPECT_STREQ(text, c.after);
        // All cases share one key queue, so a leftover key would disturb the following case.
        EXPECT_TRUE(headless().keys.empty());
    }
}

TEST_F(LineEditor, FilterRefusesAndTheFirstRefusedKeyStillEndsReplacement) {
    headless_type("a3");
    headless_keys({KEY_ENTER});
    EXPECT_EQ(edit("12", 5, 4, line_accept_digit), 1);
    // The refused "a" ends replacement without changing the text, so "3" overwrites the 1 of "12".
    // Were replacement still pending, the result would be "3".
    EXPECT_STREQ(text, "32");
}

TEST_F(LineEditor, PromptAndFieldAttributes) {
    EXPECT_EQ(field_while_waiting("25", 5, 4), "25  ");
    EXPECT_EQ(headless_chars(1, 1, 4), "P: 2");
    // Columns 1 to 3 are the prompt, 4 to 7 the field, and 8 and 9 the dialog beyond it.
    EXPECT_EQ(headless_attrs(1, 1, 9), "1F 1F 1F 70 70 70 70 17 17");
    EXPECT_EQ(cursor_in_field(), 0);
}

TEST_F(LineEditor, FieldScrollsWhenTheTextIsWiderThanIt) {
    headless_keys({KEY_END});
    // The cursor stands at 8 behind the last character, so the view starts at 8 - 4 = 4.
    EXPECT_EQ(field_while_waiting("abcdefgh", 20, 4), "efgh");
    EXPECT_EQ(cursor_in_field(), 4);  // one cell after the last visible character

    headless_keys({KEY_END, KEY_HOME});
    EXPECT_EQ(field_while_waiting("abcdefgh", 20, 4), "abcd");
    EXPECT_EQ(cursor_in_field(), 0);

    // Five steps put the cursor at 5, one beyond the width, so the view moves by one and starts at
    // "b".
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT});
    EXPECT_EQ(field_while_waiting("abcdefgh", 20, 4), "bcde");
    EXPECT_EQ(cursor_in_field(), 4);

    // End starts the view at 4; six steps left bring the cursor to 2, and the view follows it down
    // to there.
    headless_keys({KEY_END, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT});
    EXPECT_EQ(field_while_waiting("abcdefgh", 20, 4), "cdef");
    EXPECT_EQ(cursor_in_field(), 0);

    headless_type("abcdef");  // letters arrive as capitals
    EXPECT_EQ(field_while_waiting("", 20, 4), "CDEF");
    headless_keys({KEY_BACKSPACE});
    EXPECT_EQ(field_while_waiting("abcdefgh", 20, 4), "abcd");  // at 0 nothing goes
}

TEST_F(LineEditor, FirstKeyWipesRowOne) {
    region_print(0, 1, "hint text", 0, 80, 0);
    headless_keys({KEY_RIGHT});
    field_while_waiting("25", 5, 4);
    // Row 1 of the dialog's client area is screen row 2, and the nine cells cover the whole of
    // "hint text".
    EXPECT_EQ(headless_chars(1, 2, 9), std::string(9, ' '));
    EXPECT_EQ(headless_attrs(1, 2, 1), "17");  // attributes kept

    // Only the first key of an edit wipes it: the key function writes on row 1
    // after each key, and the text stays after the second.
    headless_keys({KEY_RIGHT, KEY_RIGHT});
    EXPECT_THROW(
        {
            std::strcpy(text, "25");
            line_edit(0, 0, 4, "P: ", text, 5,
                      [] {
                          // The key is read before the printing, so the third call throws without
                          // writing; the "again" found below was written after the second key.
                          uint16_t key = line_get_key();
                          region_print(0, 1, "again", 0, 80, 0);
                          return key;
                      },
                      accept_any);
        },
        HeadlessOutOfKeys);
    EXPECT_EQ(headless_chars(1, 2, 5), "again");
}

}  // namespace
