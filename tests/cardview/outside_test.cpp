// The targets outside the card in the viewer: $EXEC through an injected
// runner (the question with the exact program line, "y" and any other key,
// the outcomes, --no-exec), and the real runner on harmless programs (exit
// status, a program that cannot start, its directory, the viewer's files not
// passed on). The file window and the export have tests of their own.
#include "cardview/outside.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"
#include "cardview/notice_window.h"
#include "cardview/question_window.h"

namespace {

using fixture::ViewerOn;

// Two blanks stand between the program and its argument, so the tests can tell the raw target text
// from the split arguments, and $HOME shows that no variable is expanded.
const char SOURCE[] = "#card one\n!$exec tool  a $HOME!run!\n#end\n";

// Index of the card's only link, as viewer_follow takes it.
constexpr int RUN = 0;

// Puts the viewer on a deck beside an executable "tool" and replaces the runner, so following the
// link records a program line and starts nothing.
struct OutsideTest : ::testing::Test, ViewerOn {
    std::vector<ProgramLine> ran;
    // What the injected runner returns; it is read at each call, so a test can change it between
    // two follows.
    ProgramResult answer;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open(SOURCE));
        test_files::write_file(dir / "tool", "#!/bin/sh\n");
        ASSERT_EQ(chmod((dir / "tool").c_str(), 0755), 0);
        answer.ran = true;
        v.tools.runner = [this](const ProgramLine &line) {
            ran.push_back(line);
            return answer;
        };
        // The old PATH is parked in the environment for TearDown. The new one holds only the
        // deck's directory, so "tool" can resolve to nothing but the file written above.
        setenv("PATH_BEFORE_TEST", getenv("PATH") ? getenv("PATH") : "", 1);
        setenv("PATH", dir.path.c_str(), 1);
    }
    void TearDown() override { setenv("PATH", getenv("PATH_BEFORE_TEST"), 1); }
    // Closes the window left by an earlier follow first, so the window checked afterwards comes
    // from this one.
    void follow(int link) {
        viewer_close(v);
        viewer_follow(v, link);
    }
};

TEST_F(OutsideTest, AProgramRunsOnlyAfterY) {
    follow(RUN);
    ASSERT_EQ(v.window.mode, &QUESTION_WINDOW);
    EXPECT_EQ(question_window_of(v.window)->lines, (std::vector<std::string>{"The deck asks to run the program", "  " + (dir / "tool"),
                                                         "with the arguments", "  a $HOME", "in the directory",
                                                         "  " + dir.path, "",
                                                         "Press y to run it, any other key not to."}));
    // A capital Y counts as a refusal too. Each round ends by asking again, which leaves a
    // question open for the "y" after the loop.
    for (uint16_t other : {key_for_char('Y'), key_for_char('n'), KEY_ENTER, KEY_ESC}) {
        viewer_key(v, other);
        EXPECT_EQ(v.window.mode, nullptr);
        EXPECT_EQ(v.status, "The program was not run");
        EXPECT_FALSE(v.quit);
        follow(RUN);
    }
    EXPECT_TRUE(ran.empty());
    keys({key_for_char('y')});
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].program, dir / "tool");
    // The first argument is the name as the deck wrote it, not the path found; the double blank
    // yields no empty argument.
    EXPECT_EQ(ran[0].args, (std::vector<std::string>{"tool", "a", "$HOME"}));
    EXPECT_EQ(ran[0].dir, dir.path);
    EXPECT_EQ(v.status, "The program ended with exit status 0");
}

TEST_F(OutsideTest, WhatAProgramCameToIsShown) {
    struct Case {
        ProgramResult result;
        std::string notice;
    };
    const std::string tool = dir / "tool";
    // The fields are ran, exit status, signal and error text: {true, 0, 9, ""} ran but was ended
    // by signal 9, while a false first field makes the error text count.
    const Case cases[] = {
        {{true, 3, 0, ""}, "The program \"" + tool + "\" ended with exit status 3."},
        {{true, 0, 9, ""}, "The program \"" + tool + "\" was ended by signal 9 (Killed)."},
        {{false, 0, 0, "Permission denied"}, "The program \"" + tool + "\" cannot be run: Permission denied."},
    };
    for (const Case &c : cases) {
        answer = c.result;
        follow(RUN);
        keys({key_for_char('y')});
        EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
        EXPECT_EQ(notice_window_text(v.window), c.notice);
    }
}

TEST_F(OutsideTest, NoExecAndNoRunner) {
    v.tools.no_exec = true;
    follow(RUN);
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(v.window), "Running programs is off (--no-exec): this link would run \"tool  a $HOME\".");
    v.tools.no_exec = false;
    // The runner stays null for the last follow as well, where the PATH notice still appears: the
    // program is looked up before the runner is checked.
    v.tools.runner = nullptr;
    follow(RUN);
    EXPECT_EQ(notice_window_text(v.window), "Programs cannot be run here.");
    setenv("PATH", "/nonexistent", 1);
    follow(RUN);
    EXPECT_EQ(notice_window_text(v.window), "No program is run: no program \"tool\" is found in the directories of PATH.");
    EXPECT_TRUE(ran.empty());
}

TEST(OutsideRun, TheRealRunnerOnHarmlessPrograms) {
    test_files::WorkDir dir("outside_run_test");
    // The first argument serves as both the program's path and its argument zero, so PATH plays no
    // part here.
    auto run = [](std::vector<std::string> args, const std::string &in) {
        ProgramLine line;
        line.program = args[0];
        line.args = args;
        line.dir = in;
        return outside_run(line);
    };
    ProgramResult r = run({"/bin/true"}, dir.path);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.status, 0);
    r = run({"/bin/false"}, dir.path);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.status, 1);
    r = run({dir / "nothing"}, dir.path);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.error, "No such file or directory");
    // In the deck's directory: "test -e name" answers there.
    test_files::write_file(dir / "here", "");
    EXPECT_EQ(run({"/usr/bin/test", "-e", "here"}, dir.path).status, 0);
    EXPECT_EQ(run({"/usr/bin/test", "-e", "here"}, "/").status, 1);
    // A file the viewer holds open is not passed on to the program.
    const int fd = ::open((dir / "here").c_str(), O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which a program may have open anyway; only a
    // higher number proves something.
    ASSERT_GE(fd, 3);
    // In the started program /proc/self is that program itself, so status 1 means the descriptor
    // does not exist there; an inherited one would give 0.
    EXPECT_EQ(run({"/usr/bin/test", "-e", "/proc/self/fd/" + std::to_string(fd)}, dir.path).status, 1);
    ::close(fd);
}

}  // namespace
