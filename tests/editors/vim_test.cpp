// The Vim files of share/vim/vimfiles in the real Vim, on a terminal in tmux:
// the filetype found by content, the syntax group under the cursor, Ctrl-]
// from a link target to its card line through the tags file mkdeck writes,
// :make landing on the line of mkdeck's error, and completion of card names
// in a link's target. Vim starts with no vimrc, the tree's files first on
// 'runtimepath', the built mkdeck first on PATH.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/tmux_driver.h"

namespace {

using test_files::write_file;

const char SOURCE[] =
    "#deck title Editors\n"                                 // 1
    "#card @intro start here\n"                             // 2
    "See !more!the next card! or !$home!Home!.\n"           // 3
    "#end\n"                                                // 4
    "#rem the second card\n"                                // 5
    "#card more\n"                                          // 6
    "Back to !intro!the first!.\n"                          // 7
    "#end\n"                                                // 8
    "#link marker \"|\"\n"                                  // 9
    "#card Mixed case\n"                                    // 10
    "Now |MORE|links| like this; !plain! text.\n"           // 11
    "#end\n";                                               // 12

struct VimTest : ::testing::Test {
    test_files::WorkDir dir{"vim_test"};
    TmuxDriver tmux{"vim_test"};
    int serial = 0;

    // Starts Vim on `name` (in the work directory) holding `source`.
    void start(const std::string &name, const std::string &source) {
        write_file(dir / name, source);
        std::string command = "cd " + dir.path + " && PATH=" BIN_DIR ":$PATH vim -N -u NONE -i NONE"
                              " --cmd 'set rtp^=" PROJECT_SOURCE_DIR "/share/vim/vimfiles'"
                              " --cmd 'filetype plugin on' --cmd 'syntax on' " + name;
        ASSERT_TRUE(tmux.start(command, 24));
        ASSERT_EQ(eval("&filetype"), "cardsrc");
    }

    // The value of a Vim expression, echoed on the command line.
    std::string eval(const std::string &expr) {
        std::string open = "V" + std::to_string(++serial) + "<";
        tmux.keys("Escape");
        tmux.tmux({"send-keys", "-t", "0", "-l", ":echo '" + open + "' . (" + expr + ") . '>'"});
        tmux.keys("Enter");
        // The echo starts a row; the command typed starts with ":echo".
        open = "\n" + open;
        std::string pane;
        bool shown = tmux.wait_until([&](const std::string &p) {
            size_t at = p.find(open);
            return at != std::string::npos && p.find('>', at) != std::string::npos;
        }, &pane);
        if (!shown) return "(not shown) " + pane;
        size_t at = pane.find(open) + open.size();
        return pane.substr(at, pane.find('>', at) - at);
    }

    // The syntax group at line `line`, column `col` (1-based), the cursor there.
    std::string group_at(int line, int col) {
        tmux.tmux({"send-keys", "-t", "0", "-l", ":call cursor(" + std::to_string(line) + "," + std::to_string(col) + ")"});
        tmux.keys("Enter");
        return eval("synIDattr(synID(line('.'), col('.'), 1), 'name')");
    }

    void type(const std::string &text) { tmux.tmux({"send-keys", "-t", "0", "-l", text}); }
};

TEST_F(VimTest, SyntaxGroupsFollowTheLinkMarkerCommand) {
    start("guide.txt", SOURCE);
    struct Case {
        int line, col;
        const char *group;
    } cases[] = {
        {3, 5, "cardsrcLinkStart"},  {3, 6, "cardsrcLinkTarget"},  {3, 10, "cardsrcLinkMid"},
        {3, 14, "cardsrcLinkText"},  {3, 24, "cardsrcLinkEnd"},    {3, 30, "cardsrcReserved"},
        {2, 1, "cardsrcCardCommand"}, {2, 8, "cardsrcCardName"},   {2, 15, "cardsrcKeywords"},
        {1, 3, "cardsrcCommand"},    {4, 2, "cardsrcEndCommand"},  {5, 6, "cardsrcComment"},
        {9, 3, "cardsrcCommand"},    {9, 15, "cardsrcCharacter"},
        // After the link marker command "|" marks links and "!" is text.
        {11, 6, "cardsrcLinkTarget1"}, {11, 11, "cardsrcLinkText1"}, {11, 30, ""},
    };
    for (const Case &c : cases) EXPECT_EQ(group_at(c.line, c.col), c.group) << c.line << ":" << c.col;
}

TEST_F(VimTest, CtrlBracketOnALinkTargetLandsOnItsCardLine) {
    write_file(dir / "guide.txt", SOURCE);
    test_files::RunResult r = test_files::run_program(dir.path, BIN_DIR "/mkdeck", {"--tags", "guide.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    start("guide.txt", SOURCE);
    // "!more!" on line 3 goes to line 6; "|MORE|" on line 11 too, as links
    // compare without case; "!intro!" on line 7 to line 2.
    struct Case {
        int line, col, card_line;
    } cases[] = {{3, 7, 6}, {11, 7, 6}, {7, 10, 2}};
    for (const Case &c : cases) {
        group_at(c.line, c.col);
        tmux.keys("C-]");
        EXPECT_EQ(eval("line('.') . ' ' . getline('.')"),
                  std::to_string(c.card_line) + (c.card_line == 6 ? " #card more" : " #card @intro start here"))
            << "from " << c.line << ":" << c.col;
    }
}

TEST_F(VimTest, MakeLandsOnTheErrorsLine) {
    // Line 4 holds a link that is not closed: mkdeck's error names line 4.
    start("broken.txt", "#card one\nFine.\n#end\n#card two\nA !broken link\n#end\n");
    type(":make");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Press ENTER"));
    tmux.keys("Enter");
    EXPECT_EQ(eval("line('.')"), "5");
    EXPECT_EQ(eval("getqflist()[0].text"), "Missing '!' on line 5, col 15");
    EXPECT_EQ(eval("getqflist()[0].type"), "e");
}

TEST_F(VimTest, CompletionInALinkOffersTheCardNamesOfTheTags) {
    write_file(dir / "guide.txt", SOURCE);
    ASSERT_EQ(test_files::run_program(dir.path, BIN_DIR "/mkdeck", {"--tags", "guide.txt"}).status, 0);
    start("guide.txt", SOURCE);
    // A new line after line 7, in the "!" stretch: the menu lists the three
    // cards, not the keywords ("start", "here", "case"), sorted without case.
    group_at(7, 1);
    type("oSee !");
    tmux.keys("C-x C-o");
    std::string pane;
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("match 1 of 3") != std::string::npos; },
                                &pane))
        << pane;
    // The menu's rows under the line, from the column of the target.
    std::vector<std::string> rows;
    std::istringstream lines(pane);
    for (std::string row; std::getline(lines, row);) rows.push_back(row);
    auto line = std::find_if(rows.begin(), rows.end(), [](const std::string &r) { return r.rfind("See !intro", 0) == 0; });
    ASSERT_TRUE(line != rows.end() && rows.end() - line > 3) << pane;
    auto item = [](const std::string &row) { return row.substr(0, row.find_last_not_of(' ') + 1).substr(4); };
    EXPECT_EQ(item(line[1]), " intro") << pane;
    EXPECT_EQ(item(line[2]), " Mixed") << pane;
    EXPECT_EQ(item(line[3]), " more") << pane;
    // A prefix that names one card completes it.
    tmux.keys("Escape Escape");
    type("oAlso !mo");
    tmux.keys("C-x C-o");
    EXPECT_EQ(eval("getline('.')"), "Also !more");
}

TEST_F(VimTest, CompletionBeforeAnyTagsFileTakesTheBuffersCardLines) {
    // No tags file yet: the card lines give the names, one written as a link
    // by its target.
    start("fresh.txt", "#card @alpha one\n#end\n#card !beta!Shown text! kw\n#end\n#card gamma\nSee !\n#end\n");
    group_at(6, 5);
    type("ab");  // appended after the "!"
    tmux.keys("C-x C-o");
    EXPECT_EQ(eval("getline(6)"), "See !beta");
    tmux.keys("Escape");
    type("A!x! !g");  // the first link closed, a second one opened
    tmux.keys("C-x C-o");
    EXPECT_EQ(eval("getline(6)"), "See !beta!x! !gamma");
}

}  // namespace
