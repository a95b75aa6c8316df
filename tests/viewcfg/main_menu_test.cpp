// The menu bar and the submenus on the headless screen, driven by scripted keys.
// A script that stops early leaves menu_bar waiting: HeadlessOutOfKeys ends it
// there, and the test reads the screen as the user would see it at that moment.
#include "viewcfg/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/headless.h"
#include "viewcfg/edit_screen.h"
#include "viewerconf/config_record.h"

namespace {

const char BAR_TEXT[] =
    "\xF0  Colors  Border  Sliders  Shadow  Mouse  Snow  HotKey  History  Context  Exit";

struct BarItemPos {
    const char *name;
    int column;
};
const BarItemPos bar_positions[] = {
    {"\xF0", 0},     {"Colors", 3}, {"Border", 11},  {"Sliders", 19}, {"Shadow", 28},
    {"Mouse", 36},   {"Snow", 43},  {"HotKey", 49},  {"History", 57}, {"Context", 66},
    {"Exit", 75},
};

class MainMenu : public ::testing::Test {
protected:
    ConfigSession session;
    ConfigRecord &record = session.record;

    void SetUp() override {
        headless_reset();
        win_init();
        record.color_mode = 1;
        headless_keys({KEY_SPACE});
        edit_build_screen(session);
    }
    void TearDown() override { edit_close_screen(session); }

    // Runs the bar on the keys; true when it returned, false when it still waited.
    bool run(std::initializer_list<uint16_t> keys) {
        headless_keys(keys);
        try {
            menu_bar(session);
            return true;
        } catch (const HeadlessOutOfKeys &) {
            return false;
        }
    }

    // The bar's attributes with only `item` highlighted.
    static std::string bar_attrs_with(int item) {
        std::string out;
        for (int col = 0; col < 80; ++col) {
            int start = bar_positions[item].column;
            int len = static_cast<int>(std::string(bar_positions[item].name).size());
            out += std::string(col ? " " : "") + (col >= start && col < start + len ? "70" : "17");
        }
        return out;
    }
};

TEST_F(MainMenu, BarItemsColumnsAndHelpLine) {
    EXPECT_FALSE(run({}));
    std::string bar = BAR_TEXT;
    bar.resize(80, ' ');
    EXPECT_EQ(headless_chars(0, 0, 80), bar);
    for (const BarItemPos &p : bar_positions) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(headless_chars(p.column, 0, static_cast<int>(std::string(p.name).size())), p.name);
    }
    EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(1));  // "Colors" first
    EXPECT_EQ(headless_chars(0, 24, 80),
              "Use \x1b\x1a to select command, \x11\xc4\xd9 to execute, <ESC> or ALT-X to quit" +
                  std::string(16, ' '));
}

TEST_F(MainMenu, ArrowsMoveTheHighlightAndWrap) {
    // k presses of → from "Colors", then k presses of ← from there; → wraps from Exit to ≡.
    for (int k = 0; k <= 11; ++k) {
        SCOPED_TRACE(k);
        SetUp();
        std::vector<uint16_t> keys(static_cast<size_t>(k), KEY_RIGHT);
        for (uint16_t key : keys) headless_keys({key});
        EXPECT_FALSE(run({}));
        EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with((1 + k) % 11));
        TearDown();
    }
    SetUp();
    EXPECT_FALSE(run({KEY_LEFT, KEY_LEFT}));  // ← on ≡ reaches Exit
    EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(10));
}

TEST_F(MainMenu, EscAltXAndExitEndTheEditing) {
    EXPECT_TRUE(run({KEY_ESC}));
    SetUp();
    EXPECT_TRUE(run({KEY_ALT_X}));
    SetUp();
    EXPECT_TRUE(run({KEY_LEFT, KEY_LEFT, KEY_ENTER}));  // Enter on "Exit"
    SetUp();
    EXPECT_FALSE(run({KEY_ENTER, KEY_SPACE}));  // Enter on "≡": the notice, then back at the bar
    EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(1));
}

// ← and → inside a submenu close it and move along the bar; the neighbour is only
// highlighted unless it is a submenu too.
struct ReopenCase {
    int submenu;          // bar item of the submenu
    uint16_t key;         // ← or → typed inside it
    int highlighted;      // the item highlighted afterwards
    const char *absent;   // text that the neighbour's command would have shown
};

TEST_F(MainMenu, ArrowsInASubmenuOnlyHighlightPlainNeighbours) {
    const ReopenCase cases[] = {
        {1, KEY_LEFT, 0, "Press any key"},  {1, KEY_RIGHT, 2, "Border Type"},
        {7, KEY_LEFT, 6, "Snow Control"},   {7, KEY_RIGHT, 8, "Set History"},
        {9, KEY_LEFT, 8, "Set History"},    {9, KEY_RIGHT, 10, ""},
    };
    for (const ReopenCase &c : cases) {
        SCOPED_TRACE(c.submenu * 100 + c.key);
        SetUp();
        for (int i = 1; i < c.submenu; ++i) headless_keys({KEY_RIGHT});
        EXPECT_FALSE(run({KEY_ENTER, c.key}));  // still waiting: Exit did not quit
        EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(c.highlighted));
        std::string screen;
        for (int row = 1; row < 24; ++row) screen += headless_chars(0, row, 80);
        if (*c.absent) {
            EXPECT_EQ(screen.find(c.absent), std::string::npos);
        }
        EXPECT_EQ(headless_chars(0, 1, 20), std::string(20, '\xB2'));  // no submenu left open
        TearDown();
    }
}

TEST_F(MainMenu, ArrowLeavingTheNoticeOpensTheNeighbouringSubmenu) {
    // Enter on ≡ shows the notice; → closes it and moves to "Colors", which opens at once.
    EXPECT_FALSE(run({KEY_LEFT, KEY_ENTER, KEY_RIGHT}));
    EXPECT_EQ(headless_chars(4, 2, 13), "Color control");
    EXPECT_EQ(headless_chars(4, 3, 10), "Set colors");
    EXPECT_EQ(headless_attrs(4, 2, 13), "70 70 70 70 70 70 70 70 70 70 70 70 70");
}

TEST_F(MainMenu, ColorsSubmenuRowsAndRowHighlight) {
    EXPECT_FALSE(run({KEY_ENTER, KEY_DOWN}));
    EXPECT_EQ(headless_chars(3, 1, 15), "\xDA" + std::string(13, '\xC4') + "\xBF");
    EXPECT_EQ(headless_attrs(4, 2, 1), "17");
    EXPECT_EQ(headless_attrs(4, 3, 13), "70 70 70 70 70 70 70 70 70 70 70 70 70");
    std::string help = "\x18\x19 selects, \x11\xc4\xd9 executes, ESC aborts, ALT-X quits program";
    help.resize(80, ' ');
    EXPECT_EQ(headless_chars(0, 24, 80), help);
    SetUp();
    EXPECT_FALSE(run({KEY_ENTER, KEY_DOWN, KEY_DOWN}));  // wraps back to the first row
    EXPECT_EQ(headless_attrs(4, 2, 1), "70");
    SetUp();
    EXPECT_FALSE(run({KEY_ENTER, KEY_UP}));  // ↑ from the first row reaches the last
    EXPECT_EQ(headless_attrs(4, 3, 1), "70");
}

TEST_F(MainMenu, DialogFromASubmenu) {
    // Esc in the dialog closes it and the submenu; the bar waits on "Colors".
    EXPECT_FALSE(run({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ESC}));
    EXPECT_EQ(record.color_mode, 1);
    EXPECT_EQ(headless_chars(3, 1, 15), std::string(15, '\xB2'));
    EXPECT_EQ(headless_chars(41, 3, 20), std::string(20, '\xB2'));
    EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(1));

    // Accepting keeps the submenu open; Esc there and at the bar ends the editing.
    SetUp();
    EXPECT_TRUE(run({KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC, KEY_ESC}));
    EXPECT_EQ(record.color_mode, 2);  // from "Mode dependent colors" ↓ wraps to monochrome

    // ALT-X in the dialog ends the editing at once.
    SetUp();
    EXPECT_TRUE(run({KEY_ENTER, KEY_ENTER, KEY_ALT_X}));
    EXPECT_EQ(record.color_mode, 1);
}

TEST_F(MainMenu, SetColorsHotKeyAndContextOpenTheirDialogs) {
    EXPECT_FALSE(run({KEY_ENTER, KEY_DOWN, KEY_ENTER}));  // "Set colors": the colour editor's walk
    EXPECT_NE(headless_chars(0, 24, 80).find("TAB changes border color"), std::string::npos);
    SetUp();
    EXPECT_TRUE(run({KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC, KEY_ESC, KEY_ESC}));
    SetUp();
    EXPECT_FALSE(run({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER}));
    EXPECT_EQ(headless_chars(50, 2, 18), "Set scan code: .  ");
    SetUp();
    EXPECT_FALSE(run({KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_ENTER}));
    EXPECT_EQ(headless_chars(64, 2, 15), "Card Select    ");
}

TEST_F(MainMenu, DialogsFromTheBarChangeTheRecord) {
    // Border: ↓ to "Double Line" and accept; the bar goes on, Esc ends.
    EXPECT_TRUE(run({KEY_RIGHT, KEY_ENTER, KEY_DOWN, KEY_ENTER, KEY_ESC}));
    EXPECT_EQ(record.style & 0x000F, 2);
    // History through its line editor.
    SetUp();
    headless_keys({KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_ENTER});
    headless_type("42");
    EXPECT_TRUE(run({KEY_ENTER, KEY_ESC}));
    EXPECT_EQ(record.history, 42);
    // An Esc from a dialog returns to the bar instead of ending the editing.
    SetUp();
    EXPECT_FALSE(run({KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_ENTER, KEY_ESC}));
    EXPECT_EQ(headless_attrs(0, 0, 80), bar_attrs_with(5));
    EXPECT_EQ(record.mouse_mode, 3);
}

}  // namespace
