// The setting dialogs and the radio engine on the headless screen: layout, accept,
// Esc, Cancel and ALT-X, the live preview on the sample card and its undo, history.
#include "viewcfg/setting_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/headless.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/radio.h"
#include "viewerconf/config_record.h"

namespace {

// Rows 0 to 23: the screen without the help line.
std::vector<uint8_t> screen_above_help_line() {
    // A row takes 160 bytes, a character and an attribute for each of 80 columns, so 24 rows keep
    // everything above row 24, where the dialogs put their help text.
    std::vector<uint8_t> page = headless_page();
    page.resize(24 * 160);
    return page;
}

// Top left corner of the sample card. The character there shows which border the card has: 0xDA
// for the single line, 0xC9 for the double one.
constexpr int CARD_L = 41, CARD_T = 13;

class SettingDialogs : public ::testing::Test {
protected:
    ConfigSession session;
    // A reference into the session, so the tests see directly what a dialog stores.
    ConfigRecord &record = session.record;

    // Tests also call this by hand between cases, so it has to put back the whole starting state,
    // the record included.
    void SetUp() override {
        headless_reset();
        win_init();
        record = default_record;
        record.color_mode = 1;
    }
    // Loops that call this after each case end with a second call from the test framework, so
    // edit_close_screen has to accept a session that is already closed.
    void TearDown() override { edit_close_screen(session); }

    // The style is stored before the screen is built, so the sample card starts out with it. The
    // Space is queued first because the build reads a key, and with an empty queue it would end in
    // HeadlessOutOfKeys.
    void build(uint16_t style = 0x2701) {
        record.style = style;
        headless_keys({KEY_SPACE});
        edit_build_screen(session);
    }

    // Runs a dialog on the keys; the result, or -1 when it still waited for a key.
    int run(const std::function<uint16_t()> &dialog, std::initializer_list<uint16_t> keys) {
        // The keys go behind those already queued, so text passed to headless_type before this
        // call reaches the dialog first.
        headless_keys(keys);
        try {
            return dialog();
        } catch (const HeadlessOutOfKeys &) {
            // Dialog results are uint16_t, so -1 cannot be mistaken for one of them. The exception
            // leaves the screen as last drawn, ready for the checks.
            return -1;
        }
    }
};

using Dialog = uint16_t (*)(int, int, ConfigSession &);

TEST_F(SettingDialogs, RadioLayoutMarkersAndButtons) {
    build();
    const char *const labels[] = {"One", "Assume mouse already on", "Three"};
    // The longest label has 23 characters, so the right edge is 41 + 31 - 1 = 71 and the bottom 3
    // + 8 - 1 = 10. The choices start two rows below the top, the buttons stand one row above the
    // bottom.
    EXPECT_EQ(run([&] { return radio_dialog(41, 3, 3, labels, "Test", 1); }, {}), -1);
    // 23 + 8 columns, 3 + 5 rows: the frame ends at column 71 and row 10.
    EXPECT_EQ(headless_char(71, 3), 0xBF);
    EXPECT_EQ(headless_char(71, 10), 0xD9);
    EXPECT_EQ(headless_chars(43, 5, 8), "( ) One ");
    EXPECT_EQ(headless_chars(43, 6, 27), "(*) Assume mouse already on");
    // Only the three marker cells of the chosen row are bright; its label keeps the window's
    // colour.
    EXPECT_EQ(headless_attrs(43, 6, 6), "1F 1F 1F 17 17 17");
    EXPECT_EQ(headless_chars(43, 9, 18), "< OK >  < Cancel >");
    // The focus starts on OK, so just the six cells of "< OK >", columns 43 to 48, are bright.
    EXPECT_EQ(headless_attrs(42, 9, 11), "17 1F 1F 1F 1F 1F 1F 17 17 17 17");
    // Narrow labels still give room for the buttons: 19 + 8 columns.
    SetUp();
    build();
    const char *const narrow[] = {"A", "B"};
    // With one-letter labels the buttons set the width: 41 + 27 - 1 = 67 is the right edge, and
    // two choices put the bottom at 3 + 7 - 1 = 9.
    EXPECT_EQ(run([&] { return radio_dialog(41, 3, 2, narrow, "Test", 0); }, {KEY_TAB}), -1);
    EXPECT_EQ(headless_char(67, 3), 0xBF);
    EXPECT_EQ(headless_char(67, 9), 0xD9);
    EXPECT_EQ(headless_attrs(43, 8, 1), "17");  // Cancel has the focus now
    EXPECT_EQ(headless_attrs(51, 8, 10), "1F 1F 1F 1F 1F 1F 1F 1F 1F 1F");
}

TEST_F(SettingDialogs, RadioResults) {
    build();
    const char *const labels[] = {"A", "B", "C"};
    // An accept gives the zero-based index of the marked choice. Cancel gives KEY_ESC just as Esc
    // does, so a caller handles both the same way. With two buttons, Shift-Tab from OK also lands
    // on Cancel.
    struct Case {
        std::initializer_list<uint16_t> keys;
        int result;
    } cases[] = {
        {{KEY_ENTER}, 0},
        {{KEY_UP, KEY_ENTER}, 2},                   // ↑ on the first marks the last
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 0},  // ↓ on the last wraps
        {{KEY_DOWN, KEY_TAB, KEY_ENTER}, KEY_ESC},  // Enter on Cancel
        {{KEY_RIGHT, KEY_LEFT, KEY_ENTER}, 0},      // focus back on OK
        {{KEY_SHIFT_TAB, KEY_ENTER}, KEY_ESC},
        {{KEY_DOWN, KEY_ESC}, KEY_ESC},
        {{KEY_ALT_X}, KEY_ALT_X},
        {{KEY_SPACE, KEY_HOME, KEY_ENTER}, 0},      // other keys change nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(run([&] { return radio_dialog(41, 3, 3, labels, "Test", 0); }, c.keys), c.result);
        // The background pattern along the dialog's top row shows that the window was removed,
        // whichever way the dialog ended.
        EXPECT_EQ(headless_chars(41, 3, 20), std::string(20, '\xB2'));  // window closed
    }
    // With no choice marked, an accept without moving stores nothing.
    EXPECT_EQ(run([&] { return radio_dialog(41, 3, 3, labels, "T", RADIO_NO_CHOICE); }, {KEY_ENTER}),
              KEY_ENTER);
    // From the unmarked state Up goes to the last choice and Down to the first. An Enter without
    // moving returns KEY_ENTER instead, which cannot be confused with index 0.
    EXPECT_EQ(run([&] { return radio_dialog(41, 3, 3, labels, "T", RADIO_NO_CHOICE); },
                  {KEY_UP, KEY_ENTER}),
              2);
    EXPECT_EQ(run([&] { return radio_dialog(41, 3, 3, labels, "T", RADIO_NO_CHOICE); },
                  {KEY_DOWN, KEY_ENTER}),
              0);
}

// A choice dialog on a field: starting value, keys, expected result and field after.
struct ChoiceCase {
    const char *name;
    Dialog dialog;
    // A member pointer lets one table cover dialogs that write different fields of the record.
    int16_t ConfigRecord::*field;
    int16_t start;
    int marked_row;  // screen row of "(*)" at the start, 0 for none
    std::initializer_list<uint16_t> keys;
    int result;
    int16_t after;
};

TEST_F(SettingDialogs, ChoiceDialogsStoreOnlyOnAccept) {
    // The result is the index of the row, not the value stored. The colour rows hold 2, 3 and 1
    // from top to bottom: starting at 3 (screen row 6), Up reaches index 0 and stores 2. The mouse
    // rows hold 3, 2 and 0. An unknown colour mode marks the row for 1, so a plain Enter changes 0
    // to 1, while an unknown mouse or snow value marks nothing and survives a plain Enter.
    const ChoiceCase cases[] = {
        {"color accept", setting_color_mode, &ConfigRecord::color_mode, 1, 7, {KEY_DOWN, KEY_ENTER}, 0, 2},
        {"color given", setting_color_mode, &ConfigRecord::color_mode, 3, 6, {KEY_UP, KEY_ENTER}, 0, 2},
        {"color other", setting_color_mode, &ConfigRecord::color_mode, 0, 7, {KEY_ENTER}, 2, 1},
        {"color esc", setting_color_mode, &ConfigRecord::color_mode, 2, 5, {KEY_DOWN, KEY_ESC}, KEY_ESC, 2},
        {"mouse off", setting_mouse, &ConfigRecord::mouse_mode, 3, 5, {KEY_DOWN, KEY_DOWN, KEY_ENTER}, 2, 0},
        {"mouse cancel", setting_mouse, &ConfigRecord::mouse_mode, 3, 5, {KEY_DOWN, KEY_TAB, KEY_ENTER}, KEY_ESC, 3},
        {"mouse alt-x", setting_mouse, &ConfigRecord::mouse_mode, 2, 6, {KEY_DOWN, KEY_ALT_X}, KEY_ALT_X, 2},
        {"mouse none", setting_mouse, &ConfigRecord::mouse_mode, 1, 0, {KEY_ENTER}, KEY_ENTER, 1},
        {"mouse none moved", setting_mouse, &ConfigRecord::mouse_mode, 1, 0, {KEY_DOWN, KEY_ENTER}, 0, 3},
        {"snow on", setting_snow, &ConfigRecord::snow_mode, 0, 5, {KEY_DOWN, KEY_ENTER}, 1, 1},
        {"snow other", setting_snow, &ConfigRecord::snow_mode, 7, 0, {KEY_ENTER}, KEY_ENTER, 7},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        build();
        // Set after the build, which is early enough because the dialog takes its starting mark
        // from the field when it opens.
        record.*c.field = c.start;
        // A first run without keys shows the starting marks. It stores nothing, so the second run
        // below begins from the same value.
        EXPECT_EQ(run([&] { return c.dialog(41, 3, session); }, {}), -1);
        // Snow has two choices, so its third row must not be checked for a marker.
        const int choices = c.dialog == setting_snow ? 2 : 3;
        for (int row = 5; row < 5 + choices; ++row)
            EXPECT_EQ(headless_chars(43, row, 3), row == c.marked_row ? "(*)" : "( )") << row;
        EXPECT_EQ(run([&] { return c.dialog(41, 3, session); }, c.keys), c.result);
        EXPECT_EQ(record.*c.field, c.after);
        TearDown();
    }
}

TEST_F(SettingDialogs, ChoiceLabelsTitlesAndHelpLine) {
    build();
    EXPECT_EQ(run([&] { return setting_mouse(41, 3, session); }, {}), -1);
    EXPECT_EQ(headless_chars(50, 3, 13), "Mouse Control");
    // Labels begin four columns after the marker's column 43, and the third choice is on row 7.
    EXPECT_EQ(headless_chars(47, 7, 22), "Don't use mouse at all");
    std::string help = "\x18\x19 selects mouse control, \x1b\x1a selects \x11\xc4\xd9 action, "
                       "ESC undoes, ALT-X quits program";
    help.resize(80, ' ');
    EXPECT_EQ(headless_chars(0, 24, 80), help);
}

TEST_F(SettingDialogs, BorderPreviewFollowsTheChoiceAndEscUndoes) {
    build(0x2701);
    EXPECT_EQ(run([&] { return setting_border(41, 3, session); }, {KEY_DOWN}), -1);
    EXPECT_EQ(headless_char(CARD_L, CARD_T), 0xC9);  // the card shows Double Line
    EXPECT_EQ(headless_chars(42, 6, 16), " (*) Double Line");
    EXPECT_EQ(headless_chars(42, 5, 4), " ( )");
    EXPECT_EQ(headless_attrs(43, 6, 3), "1F 1F 1F");
    edit_close_screen(session);

    SetUp();
    build(0x2701);
    // The preview passes through the double and the solid border before Esc, which has to bring
    // back both the card's corner and the stored style.
    EXPECT_EQ(run([&] { return setting_border(41, 3, session); }, {KEY_DOWN, KEY_DOWN, KEY_ESC}), KEY_ESC);
    EXPECT_EQ(headless_char(CARD_L, CARD_T), 0xDA);
    EXPECT_EQ(record.style, 0x2701);
    EXPECT_EQ(headless_chars(41, 3, 22), std::string(22, '\xB2'));

    SetUp();
    build(0x2703);  // ↓ from "Solid Border" wraps to "Single Line"
    // The style dialogs report an accept as KEY_ENTER, not as the index of the choice; the choice
    // itself is read from the record.
    EXPECT_EQ(run([&] { return setting_border(41, 3, session); }, {KEY_DOWN, KEY_ENTER}), KEY_ENTER);
    EXPECT_EQ(record.style, 0x2701);
    EXPECT_EQ(headless_char(CARD_L, CARD_T), 0xDA);
}

struct StyleCase {
    const char *name;
    Dialog dialog;
    uint16_t start;
    std::initializer_list<uint16_t> keys;
    int result;
    uint16_t style;
};

TEST_F(SettingDialogs, StyleDialogsAcceptCancelAndAltX) {
    // Each dialog changes its own part of the style and must leave the rest alone. Bars change the
    // top hex digit: Up from 0x2701 gives 0x0701, and Up again would wrap to 0x4701. The border is
    // the lowest digit; 4 has no row of its own here, and Down from it gives 1. The shadow is the
    // bit 0x0800, which turns 0x2701 into 0x2F01.
    const StyleCase cases[] = {
        {"bars up wraps", setting_bars, 0x0701, {KEY_UP, KEY_ENTER}, KEY_ENTER, 0x4701},
        {"bars none", setting_bars, 0x2701, {KEY_UP, KEY_ENTER}, KEY_ENTER, 0x0701},
        {"bars cancel", setting_bars, 0x2701, {KEY_DOWN, KEY_RIGHT, KEY_ENTER}, KEY_ESC, 0x2701},
        {"border alt-x", setting_border, 0x2701, {KEY_DOWN, KEY_ALT_X}, KEY_ALT_X, 0x2701},
        {"border up wraps", setting_border, 0x2701, {KEY_UP, KEY_ENTER}, KEY_ENTER, 0x2703},
        {"border from ascii", setting_border, 0x2704, {KEY_DOWN, KEY_ENTER}, KEY_ENTER, 0x2701},
        {"shadow on", setting_shadow, 0x2701, {KEY_DOWN, KEY_ENTER}, KEY_ENTER, 0x2F01},
        {"shadow off", setting_shadow, 0x2F01, {KEY_UP, KEY_ENTER}, KEY_ENTER, 0x2701},
        {"shadow esc", setting_shadow, 0x2F01, {KEY_UP, KEY_ESC}, KEY_ESC, 0x2F01},
    };
    for (const StyleCase &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        build(c.start);
        EXPECT_EQ(run([&] { return c.dialog(41, 3, session); }, c.keys), c.result);
        EXPECT_EQ(record.style, c.style);
        // The preview works on the card's flags, so they must agree with the record after Cancel
        // and ALT-X as well as after an accept.
        EXPECT_EQ(session.card->flags, c.style);
        TearDown();
    }
}

TEST_F(SettingDialogs, ShadowPreviewComesAndGoesWithTheScreenIntact) {
    build(0x2701);
    // Taken after the build and before the dialog opens, so the later comparison covers what the
    // dialog and the shadow had drawn over.
    const std::vector<uint8_t> before = screen_above_help_line();
    EXPECT_EQ(run([&] { return setting_shadow(41, 3, session); }, {KEY_DOWN}), -1);
    // The shadow starts one row below the card's top row 13 and darkens two columns to its right.
    EXPECT_EQ(headless_attrs(74, 14, 2), "08 08");
    EXPECT_EQ(headless_chars(42, 5, 14), " ( ) None     ");
    EXPECT_EQ(headless_chars(42, 6, 14), " (*) SouthEast");
    edit_close_screen(session);

    SetUp();
    build(0x2701);
    // Switching the shadow on, off and on again before Esc shows that repeated previews leave no
    // trace on the cells beneath.
    EXPECT_EQ(run([&] { return setting_shadow(41, 3, session); }, {KEY_DOWN, KEY_UP, KEY_DOWN, KEY_ESC}),
              KEY_ESC);
    EXPECT_EQ(screen_above_help_line(), before);
    EXPECT_EQ(record.style, 0x2701);
}

TEST_F(SettingDialogs, HistoryField) {
    // 2 and 100 are the ends of the accepted range. In "A5B0" the refused A ends the replacement
    // of "25", 5 overwrites the 2, B is refused and 0 overwrites the last digit, which leaves
    // "50".
    struct Case {
        const char *typed;  // then Enter
        int16_t history;
    } cases[] = {
        {"7", 7},      // the first key replaces the proposed 25
        {"100", 100},
        {"2", 2},
        {"A5B0", 50},  // letters are refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        SetUp();
        build();
        headless_type(c.typed);
        EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {KEY_ENTER}), 0);
        EXPECT_EQ(record.history, c.history);
        TearDown();
    }
}

TEST_F(SettingDialogs, HistoryOutOfRangeKeepsTheFieldOpen) {
    build();
    EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {}), -1);
    EXPECT_EQ(headless_chars(54, 3, 11), "Set History");
    EXPECT_EQ(headless_chars(42, 4, 13), "History: 25  ");
    // Nine cells of prompt, four of field, then one cell of the dialog behind it.
    EXPECT_EQ(headless_attrs(42, 4, 14), "1F 1F 1F 1F 1F 1F 1F 1F 1F 70 70 70 70 17");
    EXPECT_EQ(headless_chars(42, 5, 33), "Use \x11\xc4\xd9 to accept, <ESC> to abort");
    edit_close_screen(session);

    SetUp();
    build();
    headless_type("1");
    // 1 lies below the range, so Enter does not close the dialog: it shows the error, keeps the
    // typed text and waits for another key, hence -1.
    EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {KEY_ENTER}), -1);
    EXPECT_EQ(headless_chars(42, 5, 24), "Out of range <2 - 100>  ");
    EXPECT_EQ(headless_chars(42, 4, 13), "History: 1   ");
    edit_close_screen(session);

    // Four digits at most; the error goes with the first key of the next edit.
    SetUp();
    build();
    headless_type("12345");
    headless_keys({KEY_ENTER});
    // The field holds "1234" when Enter is refused. The 9 is the first key of a new edit, so it
    // replaces all four digits and wipes the message on the row below.
    headless_type("9");
    EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {}), -1);
    EXPECT_EQ(headless_chars(42, 5, 22), std::string(22, ' '));
    EXPECT_EQ(headless_chars(51, 4, 4), "9   ");
    // Neither the refused number nor the unfinished edit reaches the record, which still has its
    // default.
    EXPECT_EQ(record.history, 25);
    edit_close_screen(session);

    SetUp();
    build();
    headless_type("12345");
    EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {KEY_ENTER}), -1);
    EXPECT_EQ(headless_chars(51, 4, 4), "1234");
    EXPECT_EQ(headless_chars(42, 5, 22), "Out of range <2 - 100>");
    headless_type("50");
    // Esc also returns 0, the same as an accepted number, so only the record shows that the typed
    // 50 was dropped.
    EXPECT_EQ(run([&] { return setting_history(41, 3, session); }, {KEY_ESC}), 0);  // a fresh dialog
    EXPECT_EQ(record.history, 25);  // Esc leaves the value
}

}  // namespace
