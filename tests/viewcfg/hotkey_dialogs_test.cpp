// The hot key dialogs: the key name table and its sort, mask texts, the HotKey
// submenu rows and width, the scan code list and the key mask check boxes.
#include "viewcfg/hotkey_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/viewcfg/viewcfg_dialogs_test.h"

namespace {

class KeyNameTable : public ::testing::Test {
protected:
    ConfigSession session;  // a fresh run: the table in code order
};

TEST_F(KeyNameTable, CodeOrderUntilSortedThenByNameWithCapitalsOnly) {
    EXPECT_STREQ(hotkey_name(session, 52), ".");
    EXPECT_STREQ(hotkey_name(session, 0), "BREAK");
    EXPECT_STREQ(hotkey_name(session, 83), "DEL");
    EXPECT_STREQ(hotkey_name(session, 41), "`");
    EXPECT_STREQ(hotkey_name(session, 43), "\\");
    EXPECT_STREQ(hotkey_name(session, 84), "BREAK") << "unknown code falls back on the first entry";
    EXPECT_STREQ(hotkey_name(session, -1), "BREAK");

    hotkey_names_sort(session);
    const char *first_column[] = {"'", ",", "-", ".", "/", "0", "1"};
    for (int k = 0; k < 7; ++k) EXPECT_STREQ(hotkey_names(session)[k].name, first_column[k]) << k;
    EXPECT_STREQ(hotkey_names(session)[KEY_NAME_COUNT - 1].name, "`");
    EXPECT_EQ(hotkey_name_position(session, 52), 3);
    const auto &names = hotkey_names(session);
    for (int k = 1; k < KEY_NAME_COUNT; ++k)
        EXPECT_LT(std::strcmp(names[k - 1].name, names[k].name), 0) << names[k].name;
    EXPECT_STREQ(hotkey_name(session, 52), ".") << "the look-up searches by code in any order";
    EXPECT_STREQ(hotkey_name(session, 200), "'");

    // A second sort keeps the order (and the table holds every code once).
    hotkey_names_sort(session);
    bool seen[KEY_NAME_COUNT] = {};
    for (const KeyName &k : hotkey_names(session)) {
        ASSERT_GE(k.code, 0);
        ASSERT_LT(k.code, KEY_NAME_COUNT);
        EXPECT_FALSE(seen[k.code]) << k.code;
        seen[k.code] = true;
    }
    EXPECT_STREQ(hotkey_names(session)[3].name, ".");
}

TEST(MaskText, NamesFromInsDownJoinedByPlus) {
    struct Case {
        unsigned mask;
        const char *text;
    } cases[] = {
        {0x00, ""},
        {0x08, "ALT"},
        {0x0C, "ALT + CTRL"},
        {0x81, "INS + RIGHT SHIFT"},
        {0x108, "ALT"},  // only the low byte counts
        {0xFF, "INS + CAPS LOCK + NUM LOCK + SCROLL LOCK + ALT + CTRL + LEFT SHIFT + RIGHT SHIFT"},
    };
    for (const Case &c : cases) {
        char out[MASK_TEXT_SIZE];
        std::memset(out, 'x', sizeof out);
        hotkey_mask_text(out, c.mask);
        EXPECT_STREQ(out, c.text) << c.mask;
    }
    char all[MASK_TEXT_SIZE];
    hotkey_mask_text(all, 0xFF);
    EXPECT_EQ(std::strlen(all), 80u);
}

using HotKeyScreen = DialogScreen;  // each test's session starts with the table in code order

TEST_F(HotKeyScreen, SubmenuOfTheDefaultBlockIsTwentyWide) {
    press({KEY_DOWN, KEY_ESC});
    EXPECT_EQ(hotkey_menu(49, 1, session), KEY_ESC);
    ASSERT_EQ(reads(), 2);
    // Window at columns 49 to 68, rows 1 to 4.
    EXPECT_EQ(text(0, 49, 1, 20), "\xDA" + std::string(18, '\xC4') + "\xBF");
    EXPECT_EQ(text(0, 49, 2, 20), "\xB3Set scan code: .  \xB3");
    EXPECT_EQ(text(0, 49, 3, 20), "\xB3Set key mask : ALT\xB3");
    EXPECT_EQ(text(0, 49, 4, 20), "\xC0" + std::string(18, '\xC4') + "\xD9");
    EXPECT_TRUE(attrs_are(0, 50, 2, 18, default_record.colors[COLOR_HOT]));
    EXPECT_TRUE(attrs_are(0, 50, 3, 18, default_record.colors[COLOR_TEXT]));
    EXPECT_TRUE(attrs_are(1, 50, 3, 18, default_record.colors[COLOR_HOT]));
    EXPECT_EQ(text(0, 0, 24, 80), help_row("\x18\x19 selects, \x11\xC4\xD9 executes, ESC aborts, ALT-X quits program"));
    // Closed again: the backdrop is back.
    EXPECT_EQ(text(-1, 49, 2, 20), std::string(20, '\xB2'));
}

TEST_F(HotKeyScreen, SubmenuRowsFollowTheRecordButKeepTheirWidth) {
    // Row 1, Enter: the mask dialog; every box on (Alt is set already), OK.
    press({KEY_DOWN, KEY_ENTER});
    for (int row = 0; row < 8; ++row) {
        if (row != 4) press({KEY_SPACE});
        press({KEY_DOWN});
    }
    press({KEY_ENTER, KEY_ESC});
    EXPECT_EQ(hotkey_menu(49, 1, session), KEY_ESC);
    EXPECT_EQ(record.hotkey_mask, 0xFF);
    // The submenu, still 20 wide, shows the long text cut at its border.
    EXPECT_EQ(text(reads() - 1, 49, 3, 20), "\xB3Set key mask : INS\xB3");
    EXPECT_EQ(text(reads() - 1, 69, 3, 1), "\xB2");

    // Opened again it is fitted to the 80 characters of the text: cut to the
    // screen width and moved to column 0.
    press({KEY_ESC});
    hotkey_menu(49, 1, session);
    EXPECT_EQ(text(reads() - 1, 0, 3, 80),
              "\xB3Set key mask : INS + CAPS LOCK + NUM LOCK + SCROLL LOCK + ALT + CTRL + LEFT SH\xB3");
}

TEST_F(HotKeyScreen, SubmenuShowsAnUnknownCodeWithTheFirstName) {
    record.hotkey_scan = 99;
    record.hotkey_mask = 0;
    press({KEY_ESC});
    hotkey_menu(49, 1, session);
    // Width 17 + 5 ("BREAK"): the name padded, the mask row empty.
    EXPECT_EQ(text(0, 49, 2, 22), "\xB3Set scan code: BREAK\xB3");
    EXPECT_EQ(text(0, 49, 3, 22), "\xB3Set key mask :      \xB3");
}

TEST_F(HotKeyScreen, ScanCodeListInNameOrderWithTheCursorOnTheKey) {
    press({KEY_ESC});
    EXPECT_EQ(hotkey_scan_code_list(CENTERED, CENTERED, session), KEY_ESC);
    EXPECT_EQ(record.hotkey_scan, 52);
    // 73 x 23 centred: columns 3 to 75, rows 1 to 23; inside from (4, 2).
    std::string top = text(0, 3, 1, 73);
    EXPECT_EQ(top.substr(0, 1), "\xDA");
    EXPECT_NE(top.find("Scan Codes"), std::string::npos);
    EXPECT_EQ(text(0, 75, 1, 1), "\xBF");
    EXPECT_EQ(text(0, 4, 2, 14), "'           40");
    EXPECT_EQ(text(0, 4, 3, 14), ",           51");
    EXPECT_EQ(text(0, 4, 4, 14), "-           12");
    EXPECT_EQ(text(0, 4, 5, 14), ".           52");
    EXPECT_EQ(text(0, 4 + 57, 22, 14), "`           41");
    EXPECT_EQ(text(0, 4 + 19, 2, 14), "BREAK        0");
    EXPECT_EQ(text(0, 4, 2 + 20, 14), "BACK SPACE  14");
    EXPECT_EQ(text(0, 4 + 57, 2, 14), "PGUP        73");
    EXPECT_EQ(text(0, 4 + 57, 5, 14), "RIGHT ARROW 77");
    // Cursor: 17 cells on ".".
    EXPECT_TRUE(attrs_are(0, 4, 5, 17, default_record.colors[COLOR_HOT]));
    EXPECT_TRUE(attrs_are(0, 4, 4, 17, default_record.colors[COLOR_TEXT]));
    EXPECT_EQ(text(0, 0, 24, 80), help_row("Use \x1B\x18\x19\x1A to select, ESC to abort, ALT-X to quit program"));
}

TEST_F(HotKeyScreen, ScanCodeListCursorWrapsAndEnterStoresTheCode) {
    // From "." (column 0, row 3): ← to column 3, same row; ↑ ×4 wraps to row 20.
    press({KEY_LEFT, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_RIGHT, KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(hotkey_scan_code_list(CENTERED, CENTERED, session), KEY_ENTER);
    // In column 3 the 17 cells are cut to the 14 left inside the window.
    EXPECT_TRUE(attrs_are(1, 4 + 57, 5, 14, default_record.colors[COLOR_HOT]));
    EXPECT_EQ(attr(1, 4 + 57, 4), default_record.colors[COLOR_TEXT]);
    EXPECT_EQ(text(1, 75, 5, 1), "\xB3");
    EXPECT_TRUE(attrs_are(5, 4 + 57, 22, 14, default_record.colors[COLOR_HOT]));
    // → from column 3 to column 0, ↓ from row 20 to row 0: the first entry.
    EXPECT_TRUE(attrs_are(7, 4, 2, 17, default_record.colors[COLOR_HOT]));
    EXPECT_EQ(record.hotkey_scan, 40);

    // Enter on column 3, row 3 stores that entry's code.
    record.hotkey_scan = 52;
    press({KEY_LEFT, KEY_ENTER});
    hotkey_scan_code_list(CENTERED, CENTERED, session);
    EXPECT_EQ(record.hotkey_scan, 77);

    record.hotkey_scan = 52;
    press({KEY_DOWN, KEY_ALT_X});
    EXPECT_EQ(hotkey_scan_code_list(CENTERED, CENTERED, session), KEY_ALT_X);
    EXPECT_EQ(record.hotkey_scan, 52);
}

TEST_F(HotKeyScreen, ScanCodeListPutsAnUnknownCodeOnTheFirstEntry) {
    record.hotkey_scan = 120;
    press({KEY_ENTER});
    hotkey_scan_code_list(CENTERED, CENTERED, session);
    EXPECT_TRUE(attrs_are(0, 4, 2, 17, default_record.colors[COLOR_HOT]));
    EXPECT_EQ(record.hotkey_scan, 40);
}

TEST_F(HotKeyScreen, KeyMaskDialogLayout) {
    record.hotkey_mask = 0x0C;
    press({KEY_ESC});
    EXPECT_EQ(hotkey_mask_dialog(CENTERED, CENTERED, session), KEY_ESC);
    // 22 x 12 centred: columns 29 to 50, rows 6 to 17; inside from (30, 7).
    EXPECT_NE(text(0, 29, 6, 22).find("Key Mask"), std::string::npos);
    const char *rows[] = {" [ ] Ins", " [ ] Caps Lock", " [ ] Num Lock", " [ ] Scroll Lock",
                          " [X] Alt", " [X] Ctrl", " [ ] Left Shift", " [ ] Right Shift"};
    for (int r = 0; r < 8; ++r) {
        std::string want = rows[r];
        want.resize(20, ' ');
        EXPECT_EQ(text(0, 30, 7 + r, 20), want) << r;
    }
    EXPECT_EQ(text(0, 30, 16, 20), " < OK >  < Cancel > ");
    EXPECT_TRUE(attrs_are(0, 31, 7, 3, default_record.colors[COLOR_HOT]));
    EXPECT_TRUE(attrs_are(0, 31, 16, 6, default_record.colors[COLOR_COLD]));
    EXPECT_TRUE(attrs_are(0, 39, 16, 10, default_record.colors[COLOR_TEXT]));
    EXPECT_EQ(text(0, 0, 24, 80),
              help_row("\x18\x19 selects, SPACE BAR toggles state, \x1B\x1A selects \x11\xC4\xD9 action, ESC or ALT-X aborts"));
    EXPECT_EQ(record.hotkey_mask, 0x0C);
}

TEST_F(HotKeyScreen, KeyMaskSpaceTogglesButOnlyOkStores) {
    // Space on row 4 flips Alt; Esc leaves the record as it was.
    press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_SPACE, KEY_ESC});
    EXPECT_EQ(hotkey_mask_dialog(CENTERED, CENTERED, session), KEY_ESC);
    EXPECT_EQ(text(5, 30, 11, 4), " [ ]");
    EXPECT_TRUE(attrs_are(5, 31, 11, 3, default_record.colors[COLOR_HOT]));
    EXPECT_EQ(record.hotkey_mask, 8);

    // Enter with Cancel focused returns Enter and stores nothing.
    press({KEY_SPACE, KEY_TAB, KEY_ENTER});
    EXPECT_EQ(hotkey_mask_dialog(CENTERED, CENTERED, session), KEY_ENTER);
    EXPECT_TRUE(attrs_are(reads() - 1, 39, 16, 10, default_record.colors[COLOR_COLD]));
    EXPECT_EQ(record.hotkey_mask, 8);

    // ↑ from row 0 wraps to row 7; Enter on OK stores the low byte only.
    record.hotkey_mask = 0x1308;
    press({KEY_UP, KEY_SPACE, KEY_LEFT, KEY_RIGHT, KEY_ENTER});
    EXPECT_EQ(hotkey_mask_dialog(CENTERED, CENTERED, session), KEY_ENTER);
    EXPECT_EQ(record.hotkey_mask, 0x09);
}

}  // namespace
