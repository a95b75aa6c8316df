// Diagnostics reporter: labelled messages on standard output, the progress
// line on the console (opened once per pass, count rewritten in place, closed
// by a message), and messages longer than any fixed buffer.
#include "decklib/diag.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what reaches the console: text, and cursor moves as "@col,row".
struct FakeConsole : DiagConsole {
    std::string log;
    int col = 0, row = 0;
    void write(const char *text) override {
        log += text;
        for (const char *p = text; *p; p++) {
            if (*p == '\r') col = 0;
            else if (*p == '\n') row++;
            else col++;
        }
    }
    void get_cursor(int *c, int *r) override { *c = col, *r = row; }
    void set_cursor(int c, int r) override {
        col = c, row = r;
        log += "@" + std::to_string(c) + "," + std::to_string(r);
    }
};

struct DiagTest : testing::Test {
    FakeConsole console;
    void SetUp() override {
        diag_reset();
        diag_set_console(&console);
    }
    void TearDown() override { diag_set_console(nullptr); }
};

TEST_F(DiagTest, MessagesAreLabelledOnStandardOutput) {
    testing::internal::CaptureStdout();
    report(0, MSG_WARNING, 0, "", "Card %s truncated: %d -> %d lines.\n", "intro", 300, 256);
    report(0, MSG_ERROR, 0, "", "No cards in deck\n");
    report(0, 7, 0, "", "plain %d\n", 1);
    report(0, MSG_ERROR, 12, "main.c", "x\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Card intro truncated: 300 -> 256 lines.\n"
              "ERROR: No cards in deck\n"
              "Msg: plain 1\n"
              "ERROR: On line 12 in pgm main.c\r\nx\n");
    EXPECT_EQ(console.log, "");  // no progress line was open
}

TEST_F(DiagTest, ProgressRewritesTheCountInPlaceAndAMessageClosesTheLine) {
    testing::internal::CaptureStdout();
    progress(1, 1);
    progress(1, 2);
    report(0, MSG_WARNING, 0, "", "first\n");
    report(0, MSG_WARNING, 0, "", "second\n");
    progress(1, 3);
    progress(2, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: first\nWARNING: second\n");
    // "Pass 1(" once, the count at the saved position each time; one "\r\n"
    // for the two messages; a fresh prefix after them and for the next pass.
    EXPECT_EQ(console.log,
              "Pass 1(@7,0" "1)" "@7,0" "2)"
              "\r\n"
              "Pass 1(@7,1" "3)"
              "Pass 2(@16,1" "1)");
}

TEST_F(DiagTest, LongMessagesAreNeverCut) {
    std::string line(3000, 'q');
    testing::internal::CaptureStdout();
    report(0, MSG_ERROR, 0, "", "Command syntax - %s\n", line.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Command syntax - " + line + "\n");
}

TEST(Diag, WithoutAConsoleProgressShowsNothing) {
    diag_reset();
    diag_set_console(nullptr);
    testing::internal::CaptureStdout();
    progress(1, 1);
    report(0, MSG_WARNING, 0, "", "w\n");
    diag_console_write("\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: w\n");
}

}  // namespace
