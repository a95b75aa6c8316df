// A question in the viewer: "y" does what it asks and any other key (or a
// click) the other thing, the window closed first so that what the answer
// shows lies over the card; the wheel answers nothing; the question drawn.
#include "cardview/question_window.h"

#include <gtest/gtest.h>

#include "cardview/notice_window.h"
#include "cardview/view_host.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/page_fixture.h"

namespace {

struct QuestionWindowTest : page::Drawn {
    std::vector<std::string> answers;
    void SetUp() override {
        page::Drawn::SetUp();
        ASSERT_NO_FATAL_FAILURE(open("#card one\nText.\n#end\n"));
    }
    void ask() {
        Question q;
        q.title = " Do it? ";
        q.lines = {"The deck asks for it.", "", "Press y to do it."};
        q.yes = [this](ViewHost &host) {
            answers.push_back("yes");
            host.notice("It was done.");
        };
        q.no = [this](ViewHost &host) {
            answers.push_back("no");
            host.status("It was not done");
        };
        question_window_open(*viewer_host(v), std::move(q));
        ASSERT_EQ(v.window.mode, &QUESTION_WINDOW);
    }
};

TEST_F(QuestionWindowTest, YDoesWhatItAsksAnyOtherKeyNot) {
    for (uint16_t key : {key_for_char('Y'), key_for_char('n'), KEY_ENTER, KEY_ESC}) {
        ASSERT_NO_FATAL_FAILURE(ask());
        viewer_key(v, key);
        EXPECT_EQ(v.window.mode, nullptr);
        EXPECT_EQ(v.status, "It was not done");
        EXPECT_FALSE(v.quit);
    }
    ASSERT_NO_FATAL_FAILURE(ask());
    keys({key_for_char('y')});
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);  // the answer's notice, not the question
    EXPECT_EQ(notice_window_text(v.window), "It was done.");
    EXPECT_EQ(answers, (std::vector<std::string>{"no", "no", "no", "no", "yes"}));
}

TEST_F(QuestionWindowTest, AClickAnswersNoTheWheelNothing) {
    ASSERT_NO_FATAL_FAILURE(ask());
    viewer_mouse(v, MOUSE_WHEEL_DOWN, 40, 12);
    EXPECT_EQ(v.window.mode, &QUESTION_WINDOW);
    viewer_mouse(v, MOUSE_LEFT_DOWN, 40, 12);
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(answers, std::vector<std::string>{"no"});
}

TEST_F(QuestionWindowTest, TheQuestionDrawn) {
    ASSERT_NO_FATAL_FAILURE(ask());
    draw();
    const int row = page::row_of("The deck asks for it.");
    ASSERT_GT(row, 0);
    EXPECT_EQ(page::row_of("Press y to do it."), row + 2);
    EXPECT_NE(headless_chars(0, row - 1, 80).find("Do it?"), std::string::npos);
}

}  // namespace
