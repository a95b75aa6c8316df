// End to end: the built cardview on a compiled deck in tmux at 80x25: the
// frame's glyphs and colours, Tab moving the hot colour, Enter, back, an Alt
// hot key, quitting with the terminal given back as it was; and a copy of
// cardview patched by viewcfg showing the new colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cardview/own_block.h"
#include "tests/cardview/cardview_fixture.h"
#include "tests/support/tmux_driver.h"
#include "tests/support/tmux_pane.h"

namespace {


const char SOURCE[] =
    "#deck title Test Deck\n"
    "#menu !$home!Home!  !$prev!Prev!  !$next!Next!  !$quit!Quit!\n"
    "#size 30 5\n"
    "#card one\n"
    "Line 1 !two!to two! and !three!to three!\n"
    "Line 2\nLine 3\nLine 4\nLine 5\nLine 6\nLine 7\n"
    "#end\n"
    "#card two\n"
    "Only text, no links.\n"
    "#end\n"
    "#card three\n"
    "The third card.\n"
    "#end\n";

// The window: 32 x 9 centred on the page, so its frame starts at (24, 8); the
// client from (25, 9): five text rows, the separator, the menu line.
constexpr int L = 24, T = 8, R = 55;

class CardviewE2E : public ::testing::Test {
protected:
    test_files::WorkDir dir{"cardview_e2e"};
    TmuxDriver tmux{"cardview"};
    std::string deck;

    void SetUp() override {
        std::string log;
        deck = fixture::compile(dir, "deck", SOURCE, &log);
        ASSERT_FALSE(deck.empty()) << log;
    }
    void TearDown() override { tmux.stop(); }

    // A program in a pane that stays after it, showing that it ended; the
    // state file goes to the scratch directory.
    bool start(const std::string &command) {
        return tmux.start("cd " + dir.path + " && XDG_STATE_HOME=" + dir.path + "/state " + command +
                          "; echo CARDVIEW-ENDED; sleep 30");
    }
    std::vector<std::vector<PaneCell>> cells() { return tmux_pane_parse(tmux.pane("-p -e -N")); }
    // Waits until the pane shows `text` and the window is drawn down to its
    // bottom right corner: the text's row alone may be there before the rest
    // of the frame and its colours.
    bool wait_window(const std::string &text) {
        return tmux.wait_for(text) && tmux.wait_until([](const std::string &pane) {
            auto rows = tmux_pane_parse(pane);
            return rows.size() > T + 8 && rows[T + 8].size() > R && rows[T + 8][R].ch == "\u2518";
        }, nullptr, "-p -e -N");
    }
    // Waits until the cell shows `ch` in the SGR state of `like`.
    bool wait_cell(int col, int row, int like_col, int like_row) {
        return tmux.wait_until([&](const std::string &pane) {
            auto rows = tmux_pane_parse(pane);
            return rows.size() > 24 && rows[row][col].sgr == rows[like_row][like_col].sgr;
        }, nullptr, "-p -e -N");
    }
};

TEST_F(CardviewE2E, FrameKeysAndTheTerminalGivenBack) {
    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(wait_window("Line 1 to two and to three")) << tmux.pane();
    auto rows = cells();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[T][L].ch, "\u250c");
    EXPECT_EQ(rows[T][L + 1].ch, "\u25a0");  // the close glyph
    EXPECT_EQ(rows[T][R - 1].ch, "\u2195");  // the size glyph
    EXPECT_EQ(rows[T][R].ch, "\u2510");
    EXPECT_EQ(rows[T + 1][R].ch, "\u2191");  // Smart Bars: seven lines in five rows
    EXPECT_EQ(rows[T + 6][L].ch, "\u251c");  // the separator
    EXPECT_EQ(rows[T][L].sgr, "97/44/");  // 1Fh: bright white on blue
    std::string title;
    for (int c = L + 2; c < R - 1; ++c) title += rows[T][c].ch;
    EXPECT_NE(title.find("Test Deck"), std::string::npos) << title;
    // Colours: the hot link (first) like the arrow (both 70h), the cold one
    // like the border (both 1Fh), the text apart from both.
    const PaneCell &hot = rows[T + 1][L + 8], &cold = rows[T + 1][L + 19];
    EXPECT_EQ(hot.sgr, rows[T + 1][R].sgr);
    EXPECT_EQ(cold.sgr, rows[T][L].sgr);
    EXPECT_NE(rows[T + 1][L + 1].sgr, cold.sgr);
    EXPECT_NE(hot.sgr, cold.sgr);

    tmux.keys("Tab");  // the hot colour moves to "to three"
    ASSERT_TRUE(wait_cell(L + 19, T + 1, R, T + 1)) << tmux.pane();
    EXPECT_EQ(cells()[T + 1][L + 8].sgr, cells()[T][L].sgr);

    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("The third card.")) << tmux.pane();
    tmux.keys("BSpace");
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    EXPECT_TRUE(wait_cell(L + 19, T + 1, R, T + 1)) << "the selection came back with the card";
    tmux.keys("M-n");  // Next
    ASSERT_TRUE(tmux.wait_for("Only text, no links.")) << tmux.pane();
    tmux.keys("F1");
    ASSERT_TRUE(tmux.wait_for("this list")) << tmux.pane();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("this list") == std::string::npos; }))
        << tmux.pane();
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    EXPECT_EQ(tmux.tmux({"display", "-p", "-t", "0", "#{alternate_on} #{cursor_flag}"}), "0 1\n");
    EXPECT_EQ(tmux.pane().find("Only text"), std::string::npos) << "the normal screen is back";
    // The card shown at the end is remembered for -n -2.
    EXPECT_EQ(test_files::read_file(dir / "state/cardview/last-cards").substr(0, 2), "1 ");
    ASSERT_TRUE(start(BIN_DIR "/cardview -n -2 deck"));
    EXPECT_TRUE(tmux.wait_for("Only text, no links.")) << tmux.pane();
}

// A mouse press and release as the terminal reports them (SGR form, cells
// counted from 1).
std::string sgr_click(int col, int row) {
    const std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

TEST_F(CardviewE2E, MouseClicksOnALinkTheWheelAndTheCloseGlyph) {
    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two and to three")) << tmux.pane();
    tmux.tmux({"send-keys", "-t", "0", "-l", sgr_click(L + 20, T + 1)});  // "to three"
    ASSERT_TRUE(tmux.wait_for("The third card.")) << tmux.pane();
    tmux.keys("BSpace");
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    tmux.tmux({"send-keys", "-t", "0", "-l", "\x1b[<65;30;12M"});  // a wheel notch down: three lines
    ASSERT_TRUE(tmux.wait_for("Line 4")) << tmux.pane();
    EXPECT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("Line 1") == std::string::npos; }))
        << tmux.pane();
    tmux.tmux({"send-keys", "-t", "0", "-l", sgr_click(L + 1, T)});  // the close glyph
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    EXPECT_EQ(tmux.tmux({"display", "-p", "-t", "0", "#{alternate_on} #{cursor_flag} #{mouse_any_flag}"}),
              "0 1 0\n");
}

TEST_F(CardviewE2E, ACopyPatchedByViewcfgShowsTheNewColours) {
    // A batch line with a red border (4Fh) goes into a copy of cardview.
    test_files::write_file(dir / "colours.bat", "cardview -a 8193 79 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -n 0 %1\r\n");
    // An executable without an extension, as executables are here.
    test_files::write_file(dir / "cv", test_files::read_file(BIN_DIR "/cardview"));
    ASSERT_TRUE(start("chmod +x cv && " BIN_DIR "/viewcfg colours.bat cv"));
    ASSERT_TRUE(tmux.wait_for("Press any key to continue")) << tmux.pane();
    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("Save changes (y/n) ?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    ASSERT_NE(tmux.pane().find("EXE output file successfully updated"), std::string::npos) << tmux.pane();

    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    const std::string plain_border = cells()[T][L].sgr;
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    ASSERT_TRUE(start("./cv deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    auto rows = cells();
    EXPECT_NE(rows[T][L].sgr, plain_border);
    EXPECT_EQ(rows[T][L].sgr, "97/41/") << "bright white on red";
    EXPECT_EQ(rows[T + 1][L + 1].sgr, cells()[T + 1][L + 2].sgr);
}

// The configuration round: viewcfg on a copy of cardview changes the border
// colour, the border, the history and the start mode (a given context) with
// keys, and the copy then starts with them; viewcfg on a batch file turns the
// scroll bars off, and cardview --config with that file starts without them.
TEST_F(CardviewE2E, ViewcfgSettingsReachCardview) {
    test_files::write_file(dir / "cv", test_files::read_file(BIN_DIR "/cardview"));
    ASSERT_TRUE(start("chmod +x cv && " BIN_DIR "/viewcfg cv"));
    ASSERT_TRUE(tmux.wait_for("Press any key to continue")) << tmux.pane();
    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("Enter");  // Colors
    ASSERT_TRUE(tmux.wait_for("Set colors")) << tmux.pane();
    tmux.keys("Down Enter");  // Set colors, on the border
    ASSERT_TRUE(tmux.wait_for("TAB changes border color")) << tmux.pane();
    tmux.keys("Tab");  // the palette at 1Fh
    ASSERT_TRUE(tmux.wait_for("selects border color")) << tmux.pane();
    tmux.keys("Down Tab");  // 2Fh: bright white on green
    ASSERT_TRUE(tmux.wait_for("TAB changes")) << tmux.pane();
    tmux.keys("Enter");  // keeps the colours
    ASSERT_TRUE(tmux.wait_for("Color control")) << tmux.pane();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("Use \u2190\u2192 to select command")) << tmux.pane();
    tmux.keys("Right Enter");  // Border
    ASSERT_TRUE(tmux.wait_for("Border Type")) << tmux.pane();
    tmux.keys("Down Enter");  // Double Line
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("Right Right Right Right Right Right Enter");  // History
    ASSERT_TRUE(tmux.wait_for("Set History")) << tmux.pane();
    tmux.keys("7 Enter");
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("Right Enter");  // Context
    ASSERT_TRUE(tmux.wait_for("Card Select")) << tmux.pane();
    tmux.keys("Enter");  // Card Select
    ASSERT_TRUE(tmux.wait_for("Read context from screen")) << tmux.pane();
    tmux.keys("Up Enter");  // "Use given context"
    ASSERT_TRUE(tmux.wait_for("Set context")) << tmux.pane();
    tmux.keys("Down Enter");  // Set context
    ASSERT_TRUE(tmux.wait_for("Set Context String")) << tmux.pane();
    tmux.keys("t h r e e Enter");  // arrives as THREE
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("Set Context String") == std::string::npos; }))
        << tmux.pane();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("Use \u2190\u2192 to select command")) << tmux.pane();
    tmux.keys("M-x");
    ASSERT_TRUE(tmux.wait_for("Save changes (y/n) ?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("EXE output file successfully updated")) << tmux.pane();

    ConfigRecord block{};
    ASSERT_TRUE(own_block_read(dir / "cv", block));
    EXPECT_EQ(block.history, 7);
    EXPECT_EQ(block.context_mode, CONTEXT_STRING);
    EXPECT_STREQ(block.context, "THREE");

    ASSERT_TRUE(start("./cv deck"));
    ASSERT_TRUE(tmux.wait_for("The third card.")) << tmux.pane();  // the card named three
    auto rows = cells();
    EXPECT_EQ(rows[T][L].ch, "\u2554");  // a double line
    EXPECT_EQ(rows[T][L].sgr, "97/42/") << "bright white on green";
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();

    // viewcfg on a batch file, the file handed to cardview.
    test_files::write_file(dir / "view.bat", "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -n 0 %1\r\n");
    ASSERT_TRUE(start(BIN_DIR "/viewcfg view.bat"));
    ASSERT_TRUE(tmux.wait_for("Press any key to continue")) << tmux.pane();
    tmux.keys("Space");
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("Right Right Enter");  // Sliders
    ASSERT_TRUE(tmux.wait_for("Scroll Bar Type")) << tmux.pane();
    tmux.keys("Up Enter");  // None
    ASSERT_TRUE(tmux.wait_for("to select command")) << tmux.pane();
    tmux.keys("M-x");
    ASSERT_TRUE(tmux.wait_for("Save changes (y/n) ?")) << tmux.pane();
    tmux.keys("y");
    ASSERT_TRUE(tmux.wait_for("Batch output file successfully written")) << tmux.pane();
    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(wait_window("Line 1 to two")) << tmux.pane();
    EXPECT_EQ(cells()[T + 1][R].ch, "\u2191");  // Smart Bars: the card does not fit
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    ASSERT_TRUE(start(BIN_DIR "/cardview --config view.bat deck"));
    ASSERT_TRUE(wait_window("Line 1 to two")) << tmux.pane();
    EXPECT_EQ(cells()[T + 1][R].ch, "\u2502");  // no bar
}

// The default block's hot key, Alt and "." (52, 8), as a terminal sends it:
// ESC and ".".
TEST_F(CardviewE2E, TheDefaultHotKeyEndsTheViewer) {
    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two and to three")) << tmux.pane();
    tmux.keys("M-.");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
}

}  // namespace
