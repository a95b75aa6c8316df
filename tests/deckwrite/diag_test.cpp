// Diagnostics reporter: labelled messages on standard output, the progress
// line on the console (opened once per pass, count rewritten in place, closed
// by a message), messages longer than any fixed buffer, and quoted text with
// its control bytes shown as \xNN while quoting is on.
#include "deckwrite/diag.h"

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
        diag_set_quoting(false);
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

// What one report prints on standard output, with quoting on or off.
template <typename... Args>
std::string reported(bool quoting, const char *format, Args... args) {
    diag_set_quoting(quoting);
    testing::internal::CaptureStdout();
    report(0, MSG_WARNING, 0, "", format, args...);
    std::string out = testing::internal::GetCapturedStdout();
    diag_set_quoting(false);
    return out;
}

TEST_F(DiagTest, QuotingShowsControlBytesOfQuotedTextOnly) {
    const std::string name = "a\x1b[2Jb\x07\x7f\r\n\t\x01z\xe9\x9b\x82";
    // Off (standard output is a file or a pipe): the bytes as they are.
    EXPECT_EQ(reported(false, "Unknown link '%s', '$HOME' substituted ...\n", name.c_str()),
              "WARNING: Unknown link '" + name + "', '$HOME' substituted ...\n");
    // On: the argument's control bytes as \xNN, the format's line ends kept;
    // bytes 80h to 9Fh (C1 controls to a terminal, letters of the code page)
    // escaped too, those from A0h on are text.
    EXPECT_EQ(reported(true, "Card %s is too big.\nline %d\n", name.c_str(), 7),
              "WARNING: Card a\\x1B[2Jb\\x07\\x7F\\x0D\\x0A\\x09\\x01z\xe9\\x9B\\x82 is too big.\nline 7\n");
    EXPECT_EQ(reported(true, "marker %c here\n", 0x1b), "WARNING: marker \\x1B here\n");
    diag_set_quoting(true);
    testing::internal::CaptureStdout();
    report(0, MSG_ERROR, 3, "x\x1b.c", "y\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: On line 3 in pgm x\\x1B.c\r\ny\n");
    diag_set_quoting(false);
}

// With nothing to quote, the message is the same with quoting on: each
// conversion the messages use takes its own argument.
TEST_F(DiagTest, QuotingFormatsEveryConversionAlike) {
    const std::string long_text(600, 'w');
    const auto same = [](const std::string &on, const std::string &off) { EXPECT_EQ(on, off); };
    same(reported(true, "%s; when %s\n", "Read/write error", "adding card"),
         reported(false, "%s; when %s\n", "Read/write error", "adding card"));
    same(reported(true, "line %d was truncated: %zu -> %d characters\n", 12, size_t{300}, 256),
         reported(false, "line %d was truncated: %zu -> %d characters\n", 12, size_t{300}, 256));
    same(reported(true, "Card %s truncated: %ld -> %d lines.\n", "c", 300L, 256),
         reported(false, "Card %s truncated: %ld -> %d lines.\n", "c", 300L, 256));
    same(reported(true, "Menu %u to %u, %lld %llu %x %5d|%-4s|%.2s|%*d|%.*s %c 100%% %p\n", 3u, 4u, -5LL, 6ULL, 255,
                  42, "ab", "xyz", 4, 9, 2, "uvw", 'q', static_cast<void *>(nullptr)),
         reported(false, "Menu %u to %u, %lld %llu %x %5d|%-4s|%.2s|%*d|%.*s %c 100%% %p\n", 3u, 4u, -5LL, 6ULL, 255,
                  42, "ab", "xyz", 4, 9, 2, "uvw", 'q', static_cast<void *>(nullptr)));
    same(reported(true, "Command syntax - %s\n", long_text.c_str()),
         "WARNING: Command syntax - " + long_text + "\n");
}

// The located form: one line per message, "FILE:LINE: warning: TEXT", the
// text's own line ends as blanks, no line number for line 0; a message closes
// an open progress line as a labelled one does; quoting covers the file name.
TEST_F(DiagTest, LocatedMessagesTakeOneLineEach) {
    testing::internal::CaptureStdout();
    progress(2, 4);
    report_located(MSG_WARNING, "help.txt", 12, "Card on line %d has no name,\ngiven default - '%s'\n", 12, "_card12");
    report_located(MSG_ERROR, "help.txt", 0, "No cards in deck\n");
    report_located(MSG_ERROR, "dir/a b.txt", 3, "On two\r\nlines\r\n");
    // Into a pipe too, a line break in the file name cannot make a line.
    report_located(MSG_ERROR, "x\ny: error: injected\r\x9b.txt", 0, "No cards in deck\n");
    diag_set_quoting(true);
    report_located(MSG_WARNING, "x\x1b\x9b.txt", 5, "Unknown link '%s', '$HOME' substituted ...\n", "t\n\x07");
    diag_set_quoting(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "help.txt:12: warning: Card on line 12 has no name, given default - '_card12'\n"
              "help.txt: error: No cards in deck\n"
              "dir/a b.txt:3: error: On two lines\n"
              "x\\x0Ay: error: injected\\x0D\x9b.txt: error: No cards in deck\n"
              "x\\x1B\\x9B.txt:5: warning: Unknown link 't\\x0A\\x07', '$HOME' substituted ...\n");
    EXPECT_EQ(console.log, "Pass 2(@7,0" "4)" "\r\n");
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
