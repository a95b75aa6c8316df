// A question in the viewer: "y" does what it asks and any other key (or a
// click) the other thing, the window closed first so that what the answer
// shows lies over the card; the wheel answers nothing; the question drawn,
// its lines wrapped and nothing of them cut (a long deck folder, an 80 x 25
// and a 120 x 40 page), one taller than the page scrolled before "y" counts.
#include "cardview/question_window.h"

#include <gtest/gtest.h>

#include "cardview/notice_window.h"
#include "cardview/view_host.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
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

TEST(QuestionWrap, ValuesWrapWholeProseAtBlanks) {
    const std::string path = "  /" + std::string(20, 'a') + "/" + std::string(20, 'b');  // 44 cells
    struct Case {
        std::vector<std::string> lines;
        size_t width;
        std::vector<std::string> wrapped;
    } cases[] = {
        {{"short", "  /x"}, 20, {"short", "  /x"}},
        // A value is cut at exactly the width, every byte kept, each part indented.
        {{path}, 20, {"  /aaaaaaaaaaaaaaaaa", "  aaa/bbbbbbbbbbbbbb", "  bbbbbb"}},
        {{"  a b  c d"}, 6, {"  a b ", "   c d"}},  // blanks in a value are kept too
        // Prose wraps at blanks.
        {{"Press y to run it, any other key not to."}, 20, {"Press y to run it,", "any other key not", "to."}},
    };
    for (const Case &c : cases) EXPECT_EQ(question_window_wrap(c.lines, c.width), c.wrapped) << c.lines[0];
}

// The text of the whole page, one line a row.
std::string page_text() {
    std::string text;
    for (int row = 0; row < page_rows(); ++row) text += headless_chars(0, row, page_cols()) + "\n";
    return text;
}

// A program in a deck folder longer than the window: the question shows all
// of it, on the PC's page and on a larger one, its hint row left alone.
TEST_F(QuestionWindowTest, ALongProgramLineIsShownWhole) {
    fixture::ViewerOn on;
    const std::string deep = on.dir / (std::string(30, 'd') + "/" + std::string(25, 'e'));
    ASSERT_EQ(test_files::run_program(on.dir.path, "/bin/mkdir", {"-p", deep}).status, 0);
    test_files::write_file(deep + "/and_another_tool", "#!/bin/sh\n");
    ASSERT_EQ(chmod((deep + "/and_another_tool").c_str(), 0755), 0);
    const std::string data = deep.substr(on.dir.path.size() + 1) + "/and_another_tool a\xFF" "b";
    ASSERT_LE(data.size(), 79u);
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\n!$exec " + data + "!run!\n#end\n"));
    on.v.tools.runner = [](const ProgramLine &) { return ProgramResult{}; };
    for (const auto &[cols, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
        SCOPED_TRACE(cols);
        headless_reset();
        platform_set_page_size(cols, rows);
        win_init();
        viewer_close(on.v);
        viewer_follow(on.v, 0);
        ASSERT_EQ(on.v.window.mode, &QUESTION_WINDOW);
        view_draw(on.v);
        const std::string text = page_text();
        const std::vector<std::string> wrapped =
            question_window_wrap(question_window_of(on.v.window)->lines, static_cast<size_t>(cols - 4));
        std::string program;
        for (size_t i = 1; i < wrapped.size() && wrapped[i][0] == ' '; ++i) program += wrapped[i].substr(2);
        EXPECT_EQ(program, deep + "/and_another_tool");
        size_t at = 0;
        for (const std::string &line : wrapped) {
            at = text.find(line, at);
            ASSERT_NE(at, std::string::npos) << "not on the page, in order: " << line;
        }
        EXPECT_NE(text.find("  \"a\\xFFb\""), std::string::npos) << "the argument as one word";
        EXPECT_EQ(headless_chars(0, rows - 1, cols).find(" Run a program? "), std::string::npos);
        view_close();
        win_release_all();
    }
}

// A question taller than the page scrolls; "y" shows the rest first and
// answers once the last line is on the page.
TEST_F(QuestionWindowTest, ATallQuestionScrollsBeforeYCounts) {
    Question q;
    q.title = " Tall ";
    for (int i = 0; i < 40; ++i) q.lines.push_back("  line " + std::to_string(i));
    q.lines.push_back("Press y to do it.");
    q.yes = [this](ViewHost &) { answers.push_back("yes"); };
    q.no = [this](ViewHost &) { answers.push_back("no"); };
    question_window_open(*viewer_host(v), std::move(q));
    draw();
    EXPECT_GT(page::row_of("line 0 "), 0);
    EXPECT_EQ(page::row_of("Press y"), -1);
    EXPECT_EQ(page::row_of("The question goes on"), 24);
    keys({KEY_DOWN});
    draw();
    EXPECT_EQ(page::row_of("line 0 "), -1);
    EXPECT_GT(page::row_of("line 1 "), 0);
    keys({key_for_char('y')});  // not the end yet: the next part
    draw();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(v.window.mode, &QUESTION_WINDOW);
    keys({KEY_END});
    draw();
    EXPECT_GT(page::row_of("Press y"), 0);
    EXPECT_EQ(page::row_of("line 17 "), -1);
    keys({key_for_char('y')});
    EXPECT_EQ(answers, std::vector<std::string>{"yes"});
    EXPECT_EQ(v.window.mode, nullptr);
}

}  // namespace
