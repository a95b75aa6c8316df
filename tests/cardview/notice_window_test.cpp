// The notice in the viewer: a second one before the first was seen joins
// it, any key closes it (Esc too, without quitting), a click closes it and the
// wheel does not, a notice takes the place of another window, and the notice
// drawn over the card with long lines wrapped at blanks.
#include "cardview/notice_window.h"

#include <gtest/gtest.h>

#include "cardview/keys_window.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/page_fixture.h"

namespace {

const char SOURCE[] =
    "#deck title Deck Title\n#menu !$home!Home!  !$quit!Quit!\n#size 20 4\n#location 2 3\n"
    "#card one\n!two!A! !two!B!\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\n#end\n#card two\nshort\n#end\n";

struct NoticeWindowTest : page::Drawn {
    void SetUp() override {
        page::Drawn::SetUp();
        ASSERT_NO_FATAL_FAILURE(open(SOURCE));
    }
};

TEST_F(NoticeWindowTest, ASecondNoticeJoinsTheFirstAndAnyKeyClosesThem) {
    viewer_notice(v, "first");
    viewer_notice(v, "second");
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(v.window), "first\n\nsecond");
    for (uint16_t key : {KEY_ESC, KEY_F10, key_for_char('q'), KEY_TAB}) {
        viewer_notice(v, "again");
        viewer_key(v, key);
        EXPECT_EQ(v.window.mode, nullptr) << key;
        EXPECT_FALSE(v.quit) << key;
        EXPECT_EQ(viewer_place(v).selected, 0) << key;  // the key did nothing else
    }
    EXPECT_EQ(notice_window_text(v.window), "");
}

TEST_F(NoticeWindowTest, TheMouseAndAnotherWindow) {
    viewer_notice(v, "a notice");
    viewer_mouse(v, MOUSE_WHEEL_DOWN, 10, 10);
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    viewer_mouse(v, MOUSE_LEFT_DOWN, 10, 10);
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, 0);
    keys({KEY_F1});
    viewer_notice(v, "over the list");
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(v.window), "over the list");
}

TEST_F(NoticeWindowTest, NoticeOverTheCard) {
    viewer_notice(v, "Card 9 cannot be shown:\nthe reason");
    draw();
    const int row = page::row_of("Card 9 cannot be shown:");
    ASSERT_GE(row, 0);
    EXPECT_EQ(page::row_of("the reason"), row + 1);
    EXPECT_EQ(page::row_of("Press any key."), row + 3);
    EXPECT_NE(headless_chars(0, row - 1, 80).find("Notice"), std::string::npos);
    viewer_key(v, KEY_ESC);
    draw();
    EXPECT_EQ(page::row_of("Card 9"), -1);
    EXPECT_FALSE(v.quit);
}

TEST_F(NoticeWindowTest, ALongLineIsWrappedAtBlanks) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "word" + std::to_string(i) + " ";
    viewer_notice(v, text);
    draw();
    const int first = page::row_of("word0 word1");
    ASSERT_GE(first, 0);
    const std::string line = headless_chars(0, first, 80);
    EXPECT_EQ(line.find("word19"), std::string::npos);  // on a row below
    EXPECT_GT(page::row_of("word19"), first);
}

}  // namespace
