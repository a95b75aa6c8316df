// The viewer's rules on a compiled deck, without a screen: links in Tab order
// with the menu's after the card's, the selection on entering a card, Enter,
// the Alt hot keys, the history with positions and its depth, each special
// target, the scroll limits, mouse hits, and a card that does not load.
#include "cardview/viewer.h"

#include <gtest/gtest.h>

#include "decklib/le.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/cardview_fixture.h"
#include "cardview/keys_window.h"
#include "cardview/notice_window.h"

namespace {

using fixture::ViewerOn;

// Card 0 has seven lines (the window shows five) and four links; the last
// line is wider than the window's 30 columns.
const char SOURCE[] =
    "#deck title Test Deck\n"
    "#menu !$home!Home!  !$prev!Prev!  !$next!Next!  !$quit!Quit!\n"
    "#size 30 5\n"
    "#card one\n"
    "Line 1 !two!to two! and !three!to three!\n"
    "Line 2\n"
    "Line 3 !$next!next!\n"
    "Line 4\n"
    "Line 5\n"
    "Line 6 !two!again!\n"
    "Line 7 is a line that is wider than the thirty columns\n"
    "#end\n"
    "#card two\n"
    "Only text, no links.\n"
    "#end\n"
    "#card three\n"
    "!$pgdn!down! !$pgup!up! !$fwin!size! !$quit!quit! !$srch!find! !$file x.txt!file!\n"
    "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"
    "#end\n";

constexpr uint16_t ALT_N = 0x3100;
constexpr int CARD_LINKS = 4;  // on card one; the menu has four more

uint16_t ch(char c) { return key_for_char(static_cast<uint8_t>(c)); }

struct ViewerTest : ::testing::Test, ViewerOn {
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(SOURCE)); }
};

TEST_F(ViewerTest, TabGoesThroughTheCardsLinksThenTheMenusAndWraps) {
    ASSERT_EQ(viewer_link_count(v), CARD_LINKS + 4);
    EXPECT_EQ(place().selected, 0);  // the card's default link (the first)
    std::vector<int> seen;
    for (int i = 0; i < 9; ++i) {
        keys({KEY_TAB});
        seen.push_back(place().selected);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    EXPECT_TRUE(viewer_link_in_menu(v, 4));
    EXPECT_EQ(viewer_link(v, 5).target, TARGET_PREV);
    keys({KEY_SHIFT_TAB, KEY_SHIFT_TAB});
    EXPECT_EQ(place().selected, 7);  // backwards over the start into the menu
}

TEST_F(ViewerTest, TabScrollsToShowALinkBelowTheWindow) {
    EXPECT_EQ(v.layout.text_rows, 5);
    keys({KEY_TAB, KEY_TAB, KEY_TAB});  // "again" on line 6 (row 5)
    EXPECT_EQ(place().selected, 3);
    EXPECT_EQ(place().top, 1);
    keys({KEY_TAB});  // into the menu: the card stays where it is
    EXPECT_EQ(place().top, 1);
}

TEST_F(ViewerTest, EnterFollowsAndACardWithoutLinksSelectsTheMenusDefault) {
    keys({KEY_ENTER});
    EXPECT_EQ(v.card.number, 1);
    EXPECT_EQ(v.card.name, "two");
    EXPECT_EQ(place().selected, 0 + deck.menu_default_link);  // the card has no links of its own
    EXPECT_TRUE(viewer_link_in_menu(v, place().selected));
}

TEST_F(ViewerTest, BackAndForwardRestoreScrollAndSelection) {
    keys({KEY_DOWN, KEY_DOWN});  // top 2: "next", the first link shown, is selected
    EXPECT_EQ(place().selected, 2);
    keys({KEY_TAB});  // "again"
    const ViewPlace before = place();
    EXPECT_EQ(before.top, 2);
    EXPECT_EQ(before.selected, 3);
    keys({KEY_ENTER});
    EXPECT_EQ(v.card.number, 1);
    for (uint16_t back : {KEY_BACKSPACE, ch('l'), KEY_ALT_LEFT}) {
        SCOPED_TRACE(back);
        viewer_key(v, back);
        EXPECT_EQ(v.card.number, 0);
        EXPECT_EQ(place().top, 2);
        EXPECT_EQ(place().selected, 3);
        viewer_key(v, back == KEY_ALT_LEFT ? KEY_ALT_RIGHT : ch('r'));
        EXPECT_EQ(v.card.number, 1);
    }
    keys({ch('r')});  // nothing ahead
    EXPECT_EQ(v.card.number, 1);
    // A new link from a card gone back to drops the way forward.
    keys({ch('l'), KEY_TAB});
    viewer_follow(v, 1);  // "to three"
    EXPECT_EQ(v.card.number, 2);
    keys({ch('l'), ch('r')});
    EXPECT_EQ(v.card.number, 2);
    keys({ch('r')});
    EXPECT_EQ(v.card.number, 2);
}

TEST(ViewerHistory, KeepsTheLastDepthCards) {
    ViewerOn on;
    on.settings.history = 2;
    ASSERT_NO_FATAL_FAILURE(on.open(SOURCE));
    viewer_goto(on.v, 1);
    viewer_goto(on.v, 2);
    EXPECT_TRUE(viewer_back(on.v));
    EXPECT_EQ(on.v.card.number, 1);
    EXPECT_FALSE(viewer_back(on.v));  // card 0 fell out
    EXPECT_EQ(on.v.card.number, 1);
}

TEST_F(ViewerTest, SpecialTargets) {
    ViewLink link;
    auto go = [&](int16_t target) {
        link.target = target;
        viewer_target(v, link);
    };
    go(TARGET_NEXT);
    EXPECT_EQ(v.card.number, 1);
    go(TARGET_NEXT);
    go(TARGET_NEXT);  // the last card: nothing further
    EXPECT_EQ(v.card.number, 2);
    go(TARGET_PREV);
    EXPECT_EQ(v.card.number, 1);
    go(TARGET_HOME);
    EXPECT_EQ(v.card.number, 0);
    go(TARGET_PGDN);
    EXPECT_EQ(place().top, 2);  // a page is five lines, the limit two
    go(TARGET_PGUP);
    EXPECT_EQ(place().top, 0);
    go(TARGET_FWIN);
    EXPECT_TRUE(v.full);
    EXPECT_EQ(v.layout.text_cols, 78);
    EXPECT_EQ(v.layout.text_rows, 20);  // 25 less the frame, the separator, the menu line and the hint row
    EXPECT_EQ(v.layout.x, 0);
    EXPECT_EQ(viewer_max_top(v), 0);
    go(TARGET_FWIN);
    EXPECT_FALSE(v.full);
    EXPECT_EQ(v.layout.text_cols, 30);
    EXPECT_EQ(v.window.mode, nullptr);
    // The targets outside the card have tests of their own; on this deck
    // (no keywords, no file data) each gives a notice and changes nothing.
    for (int16_t outside : {TARGET_SRCH, TARGET_FILE, TARGET_EXEC, TARGET_EXPT}) {
        go(outside);
        EXPECT_EQ(v.window.mode, &NOTICE_WINDOW) << outside;
        keys({KEY_SPACE});  // closes the notice and does nothing else
        EXPECT_EQ(v.window.mode, nullptr);
        EXPECT_EQ(place().top, 0);
    }
    go(TARGET_QUIT);
    EXPECT_TRUE(v.quit);
}

TEST_F(ViewerTest, ScrollLimits) {
    EXPECT_EQ(viewer_max_top(v), 2);
    EXPECT_EQ(viewer_max_left(v), 54 - 30);
    keys({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN});
    EXPECT_EQ(place().top, 2);
    keys({KEY_UP, KEY_UP, KEY_UP});
    EXPECT_EQ(place().top, 0);
    keys({KEY_SPACE});
    EXPECT_EQ(place().top, 2);
    keys({ch('b')});
    EXPECT_EQ(place().top, 0);
    keys({ch('G')});
    EXPECT_EQ(place().top, 2);
    keys({ch('g')});
    EXPECT_EQ(place().top, 0);
    keys({KEY_END, KEY_PGUP});
    EXPECT_EQ(place().top, 0);
    keys({KEY_LEFT});
    EXPECT_EQ(place().left, 0);
    for (int i = 0; i < 40; ++i) keys({KEY_RIGHT});
    EXPECT_EQ(place().left, 24);
    keys({KEY_HOME});
    EXPECT_EQ(place().left, 0);
    EXPECT_EQ(place().top, 0);
}

TEST_F(ViewerTest, ScrollingMovesASelectionThatLeavesTheWindow) {
    keys({KEY_TAB});  // "to three" on line 1
    keys({KEY_DOWN});
    EXPECT_EQ(place().selected, 2);  // "next" on line 3 is the first link shown
    keys({KEY_TAB, KEY_TAB, KEY_TAB});  // into the menu
    const int menu_link = place().selected;
    keys({KEY_UP});
    EXPECT_EQ(place().selected, menu_link);  // menu links never leave the window
}

TEST_F(ViewerTest, AltHotKeyFollowsTheMenuLink) {
    keys({ALT_N});
    EXPECT_EQ(v.card.number, 1);
    keys({0x1000});  // Alt-Q: $QUIT
    EXPECT_TRUE(v.quit);
}

TEST_F(ViewerTest, KeysOfTheTable) {
    keys({ch('t')});
    EXPECT_EQ(v.card.number, 0);
    EXPECT_TRUE(history_can_back(v.history));  // the home card is a visit of its own
    for (uint16_t k : {KEY_F1, ch('?')}) {
        viewer_key(v, k);
        EXPECT_EQ(v.window.mode, &KEYS_WINDOW);
        keys({KEY_ESC});  // Esc closes the list first
        EXPECT_EQ(v.window.mode, nullptr);
        EXPECT_FALSE(v.quit);
    }
    for (uint16_t k : {ch('q'), KEY_ESC, KEY_F10}) {
        v.quit = false;
        viewer_key(v, k);
        EXPECT_TRUE(v.quit) << k;
    }
}

TEST_F(ViewerTest, MouseHits) {
    const ViewLayout l = v.layout;  // client from (l.x + 1, l.y + 1)
    const int cx = l.x + 1, cy = l.y + 1;
    viewer_mouse(v, MOUSE_LEFT_DOWN, cx + 2, cy);  // "Line" is no link
    EXPECT_EQ(v.card.number, 0);
    viewer_mouse(v, MOUSE_LEFT_DOWN, cx + 7, cy);  // "to two"
    EXPECT_EQ(v.card.number, 1);
    viewer_back(v);
    // The menu line below the separator: Next is the third link.
    const ViewLink &next = deck.menu.links[2];
    viewer_mouse(v, MOUSE_LEFT_DOWN, cx + next.col, cy + l.text_rows + 1);
    EXPECT_EQ(v.card.number, 1);
    viewer_back(v);
    // The vertical bar (Smart Bars: the card is longer than the window).
    const int right = l.x + l.width - 1;
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, l.y + l.text_rows);  // down arrow
    EXPECT_EQ(place().top, 1);
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, l.y + 1);  // up arrow
    EXPECT_EQ(place().top, 0);
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, l.y + l.text_rows - 1);  // track below the thumb
    EXPECT_EQ(place().top, 2);
    viewer_mouse(v, MOUSE_WHEEL_UP, cx, cy);
    EXPECT_EQ(place().top, 0);
    // The horizontal bar: the card is wider than the window.
    const int bottom = l.y + l.height - 1;
    viewer_mouse(v, MOUSE_LEFT_DOWN, l.x + l.width - 2, bottom);  // right arrow
    EXPECT_EQ(place().left, 1);
    viewer_mouse(v, MOUSE_LEFT_DOWN, l.x + l.width - 4, bottom);  // track right of the thumb
    EXPECT_EQ(place().left, 24);
    // The size glyph, then the close glyph.
    viewer_mouse(v, MOUSE_LEFT_DOWN, l.x + l.width - 2, l.y);
    EXPECT_TRUE(v.full);
    viewer_mouse(v, MOUSE_LEFT_DOWN, v.layout.x + 1, v.layout.y);
    EXPECT_TRUE(v.quit);
}

// The left button held on a scroll arrow repeats its step after the delay,
// only while it stays on the arrow it was pressed on and until it is let go;
// held on the track, or after a press that closed a window, it does nothing.
TEST_F(ViewerTest, AHeldButtonRepeatsAnArrow) {
    ASSERT_TRUE(viewer_goto(v, 2));  // 13 lines in a window of 5
    const ViewLayout l = v.layout;
    const int right = l.x + l.width - 1, down = l.y + l.text_rows;
    auto hold = [&](int times, int col, int row) {
        for (int i = 0; i < times; ++i) viewer_mouse(v, MOUSE_LEFT_HELD, col, row);
    };
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, down);
    EXPECT_EQ(place().top, 1);
    hold(VIEW_HOLD_DELAY - 1, right, down);
    EXPECT_EQ(place().top, 1) << "a click scrolls once";
    hold(2, right, down);
    EXPECT_EQ(place().top, 3);
    hold(3, right, down - 1);  // moved off the arrow
    EXPECT_EQ(place().top, 3);
    hold(1, right, down);  // back on it
    EXPECT_EQ(place().top, 4);
    viewer_mouse(v, MOUSE_LEFT_UP, right, down);
    hold(VIEW_HOLD_DELAY + 1, right, down);
    EXPECT_EQ(place().top, 4);
    // The track pages once however long it is held.
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, down - 1);
    EXPECT_EQ(place().top, 8);
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, l.y + 1);
    hold(VIEW_HOLD_DELAY + 1, right, l.y + 1);  // the up arrow
    EXPECT_EQ(place().top, 8 - 1 - 2);
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, l.y + 2);  // the track above the thumb
    hold(VIEW_HOLD_DELAY + 1, right, l.y + 2);
    EXPECT_EQ(place().top, 0);
    // A press that closes the key list is not the card's.
    keys({KEY_F1});
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, down);
    EXPECT_EQ(v.window.mode, nullptr);
    hold(VIEW_HOLD_DELAY + 1, right, down);
    EXPECT_EQ(place().top, 0);
}

TEST(ViewerBadCard, ANoticeNamesTheCardAndTheViewerStays) {
    ViewerOn on;
    std::string log;
    std::string path = fixture::compile(on.dir, "deck", SOURCE, &log);
    ASSERT_FALSE(path.empty()) << log;
    // Card 1's record loses the sync byte of its block.
    std::string bytes = fixture::read_file(path);
    auto u32 = [&](size_t at) { return get_u32(reinterpret_cast<const uint8_t *>(bytes.data()) + at); };
    const uint32_t leaf = u32(u32(8) + 8);  // the top page's first entry
    const uint32_t card1 = u32(leaf + 8 + 4);
    bytes[card1 + 1] = 0;
    fixture::write_file(path, bytes);
    std::string reason;
    ASSERT_TRUE(deck_view_open(on.deck, path, reason)) << reason;
    viewer_init(on.v, on.deck, on.settings, true);
    viewer_start(on.v, 0);
    on.keys({KEY_DOWN, KEY_ENTER});  // "to two"
    EXPECT_EQ(on.v.card.number, 0);
    EXPECT_EQ(on.place().top, 1);
    EXPECT_EQ(on.v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(on.v.window).rfind("Card 1 cannot be shown:\n", 0), 0u) << notice_window_text(on.v.window);
    EXPECT_NE(notice_window_text(on.v.window).find("ync"), std::string::npos) << notice_window_text(on.v.window);
    EXPECT_FALSE(history_can_back(on.v.history));
    // Starting on the damaged card shows the first card that loads.
    viewer_init(on.v, on.deck, on.settings, true);
    EXPECT_TRUE(viewer_start(on.v, 1));
    EXPECT_EQ(on.v.card.number, 0);
    EXPECT_EQ(on.v.window.mode, &NOTICE_WINDOW);
}

}  // namespace
