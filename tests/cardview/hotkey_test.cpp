// The pop-up hot key against the key words a terminal gives: which key and
// shift bits each word stands for, the match with the configured scan code and
// mask, combinations that never arrive, and the viewer closing on it.
#include "cardview/hotkey.h"

#include <gtest/gtest.h>

#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

TEST(Hotkey, KeyWordsAsKeysAndShiftBits) {
    struct Case {
        uint16_t key;
        bool known;
        uint8_t scan, mask;
    };
    const Case cases[] = {
        {key_for_char('q'), true, 0x10, 0},
        {key_for_char('Q'), true, 0x10, HOTKEY_LEFT_SHIFT},
        {key_for_char('!'), true, 0x02, HOTKEY_LEFT_SHIFT},
        {key_for_char('.'), true, 0x34, 0},
        {0x1011, true, 0x10, HOTKEY_CTRL},  // Ctrl-Q
        {0x1000, true, 0x10, HOTKEY_ALT},   // Alt-Q
        {0x7800, true, 0x02, HOTKEY_ALT},   // Alt-1
        {0x8300, true, 0x0D, HOTKEY_ALT},   // Alt-=
        {0x3400, true, 0x34, HOTKEY_ALT},   // Alt-.
        {0x1A00, true, 0x1A, HOTKEY_ALT},   // Alt-[
        {0x2B00, true, 0x2B, HOTKEY_ALT},   // Alt-backslash
        {0x3500, true, 0x35, HOTKEY_ALT},   // Alt-/
        {KEY_F1, true, 0x3B, 0},
        {0x5400, true, 0x3B, HOTKEY_LEFT_SHIFT},  // Shift-F1
        {0x5E00, true, 0x3B, HOTKEY_CTRL},        // Ctrl-F1
        {0x6800, true, 0x3B, HOTKEY_ALT},         // Alt-F1
        {KEY_UP, true, 0x48, 0},
        {0x8D00, true, 0x48, HOTKEY_CTRL},  // Ctrl-Up
        {0x9800, true, 0x48, HOTKEY_ALT},   // Alt-Up
        {KEY_TAB, true, 0x0F, 0},
        {KEY_SHIFT_TAB, true, 0x0F, HOTKEY_LEFT_SHIFT},
        {KEY_ENTER, true, 0x1C, 0},
        {KEY_ESC, true, 0x01, 0},
        {0x0082, false, 0, 0},  // a character no key types
        {0x8500, false, 0, 0},  // F11: scan code 57h, beyond 83
        {0, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        uint8_t scan = 0xFF, mask = 0xFF;
        ASSERT_EQ(hotkey_of(c.key, scan, mask), c.known);
        if (!c.known) continue;
        EXPECT_EQ(scan, c.scan);
        EXPECT_EQ(mask, c.mask);
    }
}

TEST(Hotkey, MatchesAndCombinationsThatNeverArrive) {
    EXPECT_TRUE(hotkey_matches(0x1000, 0x10, HOTKEY_ALT));
    EXPECT_FALSE(hotkey_matches(key_for_char('q'), 0x10, HOTKEY_ALT));
    EXPECT_TRUE(hotkey_matches(key_for_char('Q'), 0x10, HOTKEY_RIGHT_SHIFT));  // either Shift
    EXPECT_FALSE(hotkey_matches(0x1000, 0x10, HOTKEY_ALT | 0x40));             // Caps Lock too
    EXPECT_FALSE(hotkey_matches(0x1000, -1, HOTKEY_ALT));
    EXPECT_TRUE(hotkey_reportable(0x10, HOTKEY_CTRL));
    EXPECT_FALSE(hotkey_reportable(0x10, HOTKEY_CTRL | HOTKEY_ALT));
    EXPECT_FALSE(hotkey_reportable(0x10, 0x10));  // Scroll Lock
    // The default block's hot key, Alt and ".", arrives as ESC and ".".
    EXPECT_TRUE(hotkey_reportable(52, HOTKEY_ALT));
    EXPECT_TRUE(hotkey_reportable(52, 0));
    EXPECT_FALSE(hotkey_reportable(52, HOTKEY_CTRL));
    EXPECT_FALSE(hotkey_reportable(0x39, HOTKEY_ALT));  // Alt-Space is the terminal's
}

TEST(Hotkey, TheViewerClosesOnIt) {
    fixture::ViewerOn on;
    on.settings.hotkey_scan = 0x20;  // Alt-D
    on.settings.hotkey_mask = HOTKEY_ALT;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\nText.\n#end\n"));
    on.keys({KEY_F1, key_for_char('d')});  // a plain d closes the key list only
    EXPECT_FALSE(on.v.quit);
    on.keys({key_for_char('/'), 0x2000});  // the prompt takes only characters
    EXPECT_TRUE(on.v.quit);
}

}  // namespace
