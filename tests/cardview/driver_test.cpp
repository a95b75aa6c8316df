// The cardview run on the headless screen: the keys of a session, the card
// remembered in the state file at the end, the page cleared for the terminal's
// hand-back, and no mouse with -nm.
#include "cardview/driver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

TEST(CardviewDriver, ASessionEndsWithTheCardRemembered) {
    test_files::WorkDir dir("cardview_driver_test");
    std::string log;
    const std::string deck = fixture::compile(dir, "deck",
                                              "#card one\n!two!to two!\n#end\n#card two\nTwo.\n#end\n"
                                              "#card three\nThree.\n#end\n", &log);
    ASSERT_FALSE(deck.empty()) << log;
    ASSERT_EQ(setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1), 0);
    headless_reset();
    headless_keys({KEY_ENTER, key_for_char('q')});
    bool released = false;
    static bool *flag = nullptr;
    flag = &released;
    CardviewTerminal terminal;
    terminal.release = [] { *flag = true; };
    EXPECT_EQ(cardview_main({"cardview", "-nm", deck}, terminal), 0);
    EXPECT_TRUE(headless().keys.empty());
    EXPECT_TRUE(released);
    EXPECT_EQ(mouse_found(), 0);
    EXPECT_EQ(headless_chars(0, 12, 80), std::string(80, ' '));  // cleared before the hand-back
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(deck.c_str(), resolved), nullptr);
    EXPECT_EQ(test_files::read_file(dir / "state/cardview/last-cards"), std::string("1 ") + resolved + "\n");
    // The next start with -n -2 is on card 1 again: Alt-N ($NEXT in the
    // built-in menu) goes on to card 2 (from card 0 it would reach card 1).
    headless_reset();
    headless_keys({0x3100, key_for_char('q')});
    EXPECT_EQ(cardview_main({"cardview", "-nm", "-n", "-2", deck}, terminal), 0);
    EXPECT_EQ(test_files::read_file(dir / "state/cardview/last-cards").substr(0, 2), "2 ");
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
