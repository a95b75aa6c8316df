// The colour editor: the element walk and its boxes, the palette picker with its
// scrolling, and what the end of the editor copies back.
#include "viewcfg/colour_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewcfg/viewcfg_dialogs_test.h"

namespace {

using ColourScreen = DialogScreen;

// The sample card sits at columns 41 to 73, rows 13 to 21 (inside from (42, 14)).
constexpr int CARD_L = 41, CARD_T = 13;

std::string walk_help(const char *name) {
    return help_row(std::string("\x1B\x18\x19\x1A selects, TAB changes ") + name +
                    ", \x11\xC4\xD9 keeps, ESC aborts, ALT-X quits program");
}

TEST_F(ColourScreen, WalkFollowsTheCardWithABoxOnEachElement) {
    struct Step {
        int element;
        const char *name;
        int box_x, box_y;
        std::string inside;
        int colour;
    } steps[] = {
        {1, "border color", 44, 12, "-----", COLOR_BORDER},
        {6, "scroll bar color", 49, 20, "-----", COLOR_BAR},
        {7, "arrow color", 71, 20, "\x1A", COLOR_ARROW},
        {2, "title color", 51, 12, "Sample Card", COLOR_TITLE},
        {1, "border color", 44, 12, "-----", COLOR_BORDER},
        {1, "border color", 44, 12, "-----", COLOR_BORDER},
        {3, "normal text color", 46, 14, "normal text", COLOR_TEXT},
        {4, "hot link color", 48, 16, "\"hot\" hypertext link", COLOR_HOT},
        {5, "cold link color", 55, 18, "cold link", COLOR_COLD},
    };
    // ↑ ← ↓ → as the table of moves has them; 'X' means nothing and stays.
    std::vector<uint8_t> before = headless_page();
    press({KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_LEFT, 0x2D58, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ESC});
    EXPECT_EQ(colour_edit(session), KEY_ESC);
    ASSERT_EQ(reads(), 9);
    for (int i = 0; i < 9; ++i) {
        const Step &s = steps[i];
        SCOPED_TRACE(s.name);
        int width = static_cast<int>(s.inside.size()) + 2;
        EXPECT_EQ(text(i, s.box_x, s.box_y, 1), "\xDA");
        EXPECT_EQ(attr(i, s.box_x, s.box_y), 0x70);
        EXPECT_EQ(text(i, s.box_x + width - 1, s.box_y + 2, 1), "\xD9");
        EXPECT_EQ(text(i, s.box_x + 1, s.box_y + 1, width - 2), s.inside);
        EXPECT_TRUE(attrs_are(i, s.box_x + 1, s.box_y + 1, width - 2, default_record.colors[s.colour]));
        EXPECT_EQ(text(i, 0, 24, 80), walk_help(s.name));
    }
    // Esc at once changes nothing: the card is as it was, the record too.
    std::vector<uint8_t> after = headless_page();
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 24 * 160, after.begin()));
    EXPECT_EQ(record.colors, default_record.colors);
}

TEST_F(ColourScreen, PickerScrollsForABackgroundOfTwelve) {
    record.colors[COLOR_HOT] = 0xC5;
    reopen_screen();
    press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ESC});
    EXPECT_EQ(colour_pick(session, ELEM_HOT_COLOR, 0xC5), KEY_ESC);
    // Palette inside from (3, 4): background first + i on row 5 + 2i, the ♦ of
    // foreground f in column 4 + 2f.
    struct Shown {
        int first;
        uint8_t candidate;
    } shown[] = {{5, 0xC5}, {6, 0xD5}, {7, 0xE5}, {8, 0xF5}, {8, 0xF5}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(attr(i, 4, 5), shown[i].first << 4);
        EXPECT_EQ(attr(i, 4 + 30, 19), ((shown[i].first + 7) << 4) + 15);
        // The cursor box on the bottom row, its inside a ♦ in the candidate.
        EXPECT_EQ(text(i, 13, 18, 3), "\xDA\xC4\xBF");
        EXPECT_EQ(text(i, 14, 19, 1), "\x04");
        EXPECT_EQ(attr(i, 14, 19), shown[i].candidate);
        // The card shows the candidate on the hot link span.
        EXPECT_TRUE(attrs_are(i, 49, 17, 20, shown[i].candidate));
    }
    EXPECT_EQ(text(0, 0, 24, 80),
              help_row("\x1B\x18\x19\x1A selects hot link color, TAB keeps, <ESC> undoes, ALT-X quits program"));
    // Esc restores the exact start although the palette has scrolled.
    EXPECT_EQ(edit_element_get(session, ELEM_HOT_COLOR), 0xC5);
    EXPECT_TRUE(attrs_are(-1, 49, 17, 20, 0xC5));
    EXPECT_EQ(attr(-1, 4, 5), 0x80) << "the palette keeps its scroll position";
}

TEST_F(ColourScreen, PickerCursorWrapsSidewaysButNotUpOrDown) {
    press({KEY_RIGHT, KEY_UP, KEY_UP, KEY_LEFT, KEY_LEFT, KEY_TAB});
    // 0x1F: foreground 15, background 1 on row 1 of the unscrolled palette.
    EXPECT_EQ(colour_pick(session, ELEM_BORDER_COLOR, 0x1F), KEY_TAB);
    const uint8_t seen[] = {0x1F, 0x10, 0x00, 0x00, 0x0F, 0x0E};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(attr(i, 4 + 2 * (seen[i] & 15), 5 + 2 * (seen[i] >> 4)), seen[i]) << i;
    EXPECT_EQ(edit_element_get(session, ELEM_BORDER_COLOR), 0x0E);
    EXPECT_EQ(attr(-1, CARD_L, CARD_T), 0x0E);
}

TEST_F(ColourScreen, EndOfTheEditorKeepsOrRestoresEveryColour) {
    struct Case {
        const char *what;
        std::vector<uint16_t> keys;
        uint16_t result;
        uint8_t border, title;  // what record and card hold afterwards
    } cases[] = {
        // Border: Tab, → (0x1F to 0x10), Tab keeps and goes on to the title;
        // title: Tab, ←, Esc restores and goes on to the normal text.
        {"enter keeps", {KEY_TAB, KEY_RIGHT, KEY_TAB, KEY_TAB, KEY_LEFT, KEY_ESC, KEY_ENTER}, KEY_ENTER, 0x10, 0x1B},
        {"esc in the walk restores", {KEY_TAB, KEY_RIGHT, KEY_TAB, KEY_TAB, KEY_LEFT, KEY_ESC, KEY_ESC}, KEY_ESC, 0x1F,
         0x1B},
        {"alt-x in the picker keeps", {KEY_TAB, KEY_RIGHT, KEY_TAB, KEY_TAB, KEY_LEFT, KEY_ALT_X}, KEY_ALT_X, 0x10,
         0x1A},
        {"enter at once", {KEY_ENTER}, KEY_ENTER, 0x1F, 0x1B},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        record = default_record;
        reopen_screen();
        press(c.keys);
        EXPECT_EQ(colour_edit(session), c.result);
        EXPECT_EQ(record.colors[COLOR_BORDER], c.border);
        EXPECT_EQ(record.colors[COLOR_TITLE], c.title);
        EXPECT_EQ(session.card->colors, record.colors);
        EXPECT_EQ(attr(-1, CARD_L, CARD_T), c.border);
        EXPECT_EQ(attr(-1, CARD_L + 33 - 1, CARD_T + 8), c.border);
    }
}

TEST_F(ColourScreen, TabAndEscInThePickerBothMoveToTheNextElement) {
    press({KEY_TAB, KEY_RIGHT, KEY_TAB, KEY_TAB, KEY_LEFT, KEY_ESC, KEY_ENTER});
    colour_edit(session);
    ASSERT_EQ(reads(), 7);
    EXPECT_EQ(attr(2, CARD_L, CARD_T), 0x10) << "the candidate shows on the card";
    EXPECT_EQ(text(3, 0, 24, 80), walk_help("title color"));
    // The title shows the candidate, and the start again after Esc.
    std::string top = text(5, CARD_L, CARD_T, 33);
    size_t title = top.find("Sample Card");
    ASSERT_NE(title, std::string::npos);
    EXPECT_TRUE(attrs_are(5, CARD_L + static_cast<int>(title), CARD_T, 11, 0x1A));
    EXPECT_TRUE(attrs_are(6, CARD_L + static_cast<int>(title), CARD_T, 11, 0x1B));
    EXPECT_EQ(text(6, 0, 24, 80), walk_help("normal text color"));
}

}  // namespace
