// End to end in tmux: the built cardview's keyword window (typing, the hot
// row, Enter), a search (the highlight while typing, n across cards, "Search
// wrapped"), a $FILE window (control bytes as glyphs, nothing sent on to the
// terminal), an $EXEC question answered "n" and then "y" (the program runs on
// the terminal given back, Enter returns), a failing program, --no-exec, an
// export, and one through a linked folder with a FIFO as the state file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cardview/cardview_fixture.h"
#include "tests/support/tmux_driver.h"
#include "tests/support/tmux_pane.h"

namespace {


const char SOURCE[] =
    "#deck title Outside\n"
    "#size 60 8\n"
    "#card start alpha\n"
    "The start card; a needle here.\n"
    "!$srch!the index!\n"
    "#end\n"
    "#card second beta gamma\n"
    "The second card, with another needle.\n"
    "#end\n"
    "#card third\n"
    "No match on the third card.\n"
    "#end\n"
    "#card files\n"
    "!$FILE notes.txt!the notes!\n"
    "#end\n"
    "#card run\n"
    "!$exec touch ran.txt!touch it!\n"
    "#end\n"
    "#card fails\n"
    "!$exec false!fail!\n"
    "#end\n"
    "#card export\n"
    "Box \xC4\xC4 and !$EXPT card.txt!export!\n"
    "#end\n"
    "#card linked\n"
    "!$EXPT docs/card.txt!through a link!\n"
    "#end\n";

class CardviewOutsideE2E : public ::testing::Test {
protected:
    test_files::WorkDir dir{"cardview_outside_e2e"};
    TmuxDriver tmux{"cardview_outside"};

    void SetUp() override {
        std::string log;
        ASSERT_FALSE(fixture::compile(dir, "deck", SOURCE, &log).empty()) << log;
        test_files::write_file(dir / "notes.txt", "Line one\r\nbytes \x01 and \x1b[31mred\nend\n");
    }
    void TearDown() override { tmux.stop(); }
    bool start(const std::string &args) {
        return tmux.start("cd " + dir.path + " && XDG_STATE_HOME=" + dir.path + "/state " BIN_DIR "/cardview " +
                          args + "; echo CARDVIEW-ENDED; sleep 30");
    }
    std::vector<std::vector<PaneCell>> cells() { return tmux_pane_parse(tmux.pane("-p -e -N")); }
    // The row and column where `text` starts on the pane (cells, not bytes).
    bool find(const std::string &text, int &row, int &col) {
        auto rows = cells();
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            std::vector<int> starts;
            for (const PaneCell &c : rows[r]) {
                starts.push_back(static_cast<int>(line.size()));
                line += c.ch;
            }
            size_t at = line.find(text);
            if (at == std::string::npos) continue;
            row = static_cast<int>(r);
            col = static_cast<int>(std::find(starts.begin(), starts.end(), static_cast<int>(at)) - starts.begin());
            return true;
        }
        return false;
    }
    std::string look_at(const std::string &text, int offset = 0) {
        int row = 0, col = 0;
        if (!find(text, row, col)) return "(not shown)";
        return cells()[static_cast<size_t>(row)][static_cast<size_t>(col + offset)].sgr;
    }
};

TEST_F(CardviewOutsideE2E, KeywordWindowAndSearch) {
    ASSERT_TRUE(start("deck"));
    ASSERT_TRUE(tmux.wait_for("The start card")) << tmux.pane();
    const std::string text_look = look_at("The start card");
    tmux.keys("i");
    ASSERT_TRUE(tmux.wait_for("Keyword index")) << tmux.pane();
    ASSERT_TRUE(tmux.wait_for("alpha")) << tmux.pane();
    tmux.keys("g a");
    ASSERT_TRUE(tmux.wait_for("Find: ga")) << tmux.pane();
    // The row of "gamma" is the hot one (70h: black on light grey); the list
    // holds only what holds "ga".
    EXPECT_EQ(look_at(" gamma"), "30/47/") << tmux.pane();
    EXPECT_EQ(look_at(" beta"), "(not shown)") << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("The second card")) << tmux.pane();
    EXPECT_EQ(tmux.pane().find("Keyword index"), std::string::npos);

    tmux.keys("/");
    tmux.keys("n e e d");
    ASSERT_TRUE(tmux.wait_for("/need")) << tmux.pane();
    // The match in the text colour reversed (17h gives 71h: blue on grey).
    EXPECT_EQ(look_at("needle"), "34/47/") << tmux.pane();
    EXPECT_EQ(look_at("needle", 4), text_look);  // "le" is not typed yet
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("/need") == std::string::npos; }))
        << tmux.pane();
    tmux.keys("n");  // the second card has no other: on to the others, around to the start card
    ASSERT_TRUE(tmux.wait_for("The start card")) << tmux.pane();
    ASSERT_TRUE(tmux.wait_for("Search wrapped")) << tmux.pane();
    tmux.keys("n");
    ASSERT_TRUE(tmux.wait_for("The second card")) << tmux.pane();
    EXPECT_EQ(tmux.pane().find("Search wrapped"), std::string::npos);
    tmux.keys("/ z z z Enter");
    ASSERT_TRUE(tmux.wait_for("Not found")) << tmux.pane();
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
}

TEST_F(CardviewOutsideE2E, FileWindowShowsControlBytesAsGlyphs) {
    ASSERT_TRUE(start("-n 3 deck"));
    ASSERT_TRUE(tmux.wait_for("the notes")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for(" notes.txt ")) << tmux.pane();
    ASSERT_TRUE(tmux.wait_for("Line one")) << tmux.pane();
    const std::string pane = tmux.pane();
    EXPECT_NE(pane.find("bytes \u263a and \u2190[31mred"), std::string::npos) << pane;
    // ESC [31m reached the terminal as a glyph and text: "red" keeps the
    // text colour.
    EXPECT_EQ(look_at("red"), look_at("Line one"));
    EXPECT_EQ(pane.find("\r"), std::string::npos);
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("notes.txt") == std::string::npos; }))
        << tmux.pane();
    EXPECT_NE(tmux.pane().find("the notes"), std::string::npos);
}

TEST_F(CardviewOutsideE2E, AProgramRunsAfterYOnlyAndTheScreenComesBack) {
    ASSERT_TRUE(start("-n 4 deck"));
    ASSERT_TRUE(tmux.wait_for("touch it")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Run a program?")) << tmux.pane();
    std::string pane = tmux.pane();
    EXPECT_NE(pane.find("/touch"), std::string::npos) << pane;
    EXPECT_NE(pane.find("ran.txt"), std::string::npos) << pane;
    EXPECT_NE(pane.find(dir.path), std::string::npos) << pane;
    tmux.keys("n");  // refused
    ASSERT_TRUE(tmux.wait_for("The program was not run")) << tmux.pane();
    EXPECT_FALSE(test_files::path_exists(dir / "ran.txt"));
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Run a program?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("[Press Enter to go back to the card]")) << tmux.pane();
    EXPECT_EQ(tmux.tmux({"display", "-p", "-t", "0", "#{alternate_on}"}), "0\n");  // the terminal given back
    EXPECT_TRUE(test_files::path_exists(dir / "ran.txt"));
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("The program ended with exit status 0")) << tmux.pane();
    EXPECT_NE(tmux.pane().find("touch it"), std::string::npos);
    EXPECT_EQ(tmux.tmux({"display", "-p", "-t", "0", "#{alternate_on}"}), "1\n");
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();

    ASSERT_TRUE(start("-n 5 deck"));  // a program that fails
    ASSERT_TRUE(tmux.wait_for("fail")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Run a program?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("[Press Enter to go back to the card]")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("ended with exit status 1.")) << tmux.pane();

    ASSERT_TRUE(start("--no-exec -n 4 deck"));
    ASSERT_TRUE(tmux.wait_for("touch it")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Running programs is off")) << tmux.pane();
}

TEST_F(CardviewOutsideE2E, ExportWritesTheCard) {
    ASSERT_TRUE(start("-n 6 deck"));
    ASSERT_TRUE(tmux.wait_for("export")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Write a file?")) << tmux.pane();
    EXPECT_NE(tmux.pane().find(dir / "card.txt"), std::string::npos) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("The card was written to")) << tmux.pane();
    EXPECT_EQ(test_files::read_file(dir / "card.txt"), "Box \u2500\u2500 and export\n");
    tmux.keys("Space Enter");  // again: the file is there now
    ASSERT_TRUE(tmux.wait_for("Replace a file?")) << tmux.pane();
    tmux.keys("n");
    ASSERT_TRUE(tmux.wait_for("The file was not replaced")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Replace a file?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("The card was written to")) << tmux.pane();
}

// Through a linked folder the question names the file the link leads to and
// that file is written; a FIFO in the state file's place holds nothing up at
// "q" and is replaced by the state file.
TEST_F(CardviewOutsideE2E, ExportThroughALinkedFolderAndAFifoAsTheStateFile) {
    ASSERT_EQ(mkdir((dir / "victim").c_str(), 0755), 0);
    ASSERT_EQ(symlink("victim", (dir / "docs").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir / "state/cardview").c_str(), 0700), 0);
    const std::string state = dir / "state/cardview/last-cards";
    ASSERT_EQ(mkfifo(state.c_str(), 0600), 0);
    char real[PATH_MAX];
    ASSERT_NE(realpath((dir / "victim").c_str(), real), nullptr);
    ASSERT_TRUE(start("-n 7 deck"));
    ASSERT_TRUE(tmux.wait_for("through a link")) << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Write a file?")) << tmux.pane();
    EXPECT_NE(tmux.pane().find(std::string(real) + "/card.txt"), std::string::npos) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("The card was written to")) << tmux.pane();
    EXPECT_EQ(test_files::read_file(dir / "victim/card.txt"), "through a link\n");
    tmux.keys("Enter");
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    struct stat st {};
    ASSERT_EQ(lstat(state.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(test_files::read_file(state).find("7 "), std::string::npos);
}

}  // namespace
