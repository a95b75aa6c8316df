// End to end: the built cardview on a compiled deck in tmux at 80x25: the
// frame's glyphs and colours, Tab moving the hot colour, Enter, back, an Alt
// hot key, quitting with the terminal given back as it was; and a copy of
// cardview patched by viewcfg showing the new colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cardview/cardview_fixture.h"
#include "tests/support/tmux_driver.h"

namespace {

struct PaneCell {
    std::string ch;
    std::string sgr;  // the look: "fg/bg/flags" after every SGR sequence so far
};

// The look SGR sequences leave: foreground, background and the flags.
struct Look {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
    std::string text() const {
        return std::to_string(fg) + "/" + std::to_string(bg) + "/" + (bold ? "b" : "") + (blink ? "k" : "") +
               (reverse ? "r" : "") + (underline ? "u" : "");
    }
    void apply(const std::string &params) {
        std::vector<int> p;
        size_t at = 0;
        while (at <= params.size()) {
            size_t end = params.find(';', at);
            std::string n = params.substr(at, end == std::string::npos ? std::string::npos : end - at);
            p.push_back(n.empty() ? 0 : std::stoi(n));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0) *this = Look{};
            else if (v == 1) bold = true;
            else if (v == 4) underline = true;
            else if (v == 5) blink = true;
            else if (v == 7) reverse = true;
            else if (v == 22) bold = false;
            else if (v == 24) underline = false;
            else if (v == 25) blink = false;
            else if (v == 27) reverse = false;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
            else if (v == 39) fg = -1;
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
            else if (v == 49) bg = -1;
            else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (v == 38 ? fg : bg) = 1000 + p[i + 2];
                i += 2;
            }
        }
    }
};

std::vector<std::vector<PaneCell>> parse_pane(const std::string &text) {
    std::vector<std::vector<PaneCell>> rows(1);
    Look look;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find('m', i);
            if (end == std::string::npos) break;
            look.apply(text.substr(i + 2, end - i - 2));
            i = end + 1;
        } else {
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            rows.back().push_back({text.substr(i, len), look.text()});
            i += len;
        }
    }
    return rows;
}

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
    std::vector<std::vector<PaneCell>> cells() { return parse_pane(tmux.pane("-p -e -N")); }
    // Waits until the cell shows `ch` in the SGR state of `like`.
    bool wait_cell(int col, int row, int like_col, int like_row) {
        return tmux.wait_until([&](const std::string &pane) {
            auto rows = parse_pane(pane);
            return rows.size() > 24 && rows[row][col].sgr == rows[like_row][like_col].sgr;
        }, nullptr, "-p -e -N");
    }
};

TEST_F(CardviewE2E, FrameKeysAndTheTerminalGivenBack) {
    ASSERT_TRUE(start(BIN_DIR "/cardview deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two and to three")) << tmux.pane();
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

}  // namespace
