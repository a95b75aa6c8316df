// End to end in tmux: the built cardview on the whole terminal (the page of
// the terminal's size, the full window and back, the choice kept, a resize
// keeping the first line), the keys that fit (Esc after a message, ] and [),
// the cursor on the selected link, where the reader is, and --plain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cardview/cardview_fixture.h"
#include "tests/support/tmux_driver.h"

namespace {

std::string long_card() {
    std::string card = "#card one\nLine 1 !two!to two! and !three!to three!\n";
    for (int i = 2; i <= 80; ++i) card += "Line " + std::to_string(i) + "\n";
    return card + "#end\n";
}

const std::string SOURCE = "#deck title Terminal Deck\n"
                           "#size 40 10\n" +
                           long_card() +
                           "#card two\n"
                           "The second card.\n"
                           "#end\n"
                           "#card three getting_started_guide\n"
                           "The third card.\n"
                           "#end\n";

class CardviewTerminalE2E : public ::testing::Test {
protected:
    test_files::WorkDir dir{"cardview_terminal_e2e"};
    TmuxDriver tmux{"cardview_terminal"};

    void SetUp() override {
        std::string log;
        ASSERT_FALSE(fixture::compile(dir, "deck", SOURCE, &log).empty()) << log;
    }
    void TearDown() override { tmux.stop(); }
    // cardview once the pane has `cols` columns, the state file in the
    // scratch directory; the pane stays after it, showing that it ended.
    bool start(const std::string &args, int cols = 80, int rows = 25) {
        if (!tmux.start("cd " + dir.path + " && while [ $(tput cols) -lt " + std::to_string(cols) +
                            " ]; do sleep 0.02; done; XDG_STATE_HOME=" + dir.path + "/state " BIN_DIR
                            "/cardview " + args + "; echo CARDVIEW-ENDED; sleep 30",
                        rows))
            return false;
        resize(cols, rows);
        return true;
    }
    void resize(int cols, int rows) {
        tmux.tmux({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    }
    // The lines "Line N" the pane shows.
    static int card_lines(const std::string &pane) {
        int n = 0;
        for (size_t at = pane.find("Line "); at != std::string::npos; at = pane.find("Line ", at + 1)) ++n;
        return n;
    }
    // Until the pane shows `count` of them and each text of `also`: a pane
    // captured while the program is still drawing may have the count before
    // the rest of the page is there.
    bool wait_lines(int count, std::string *last, const std::vector<std::string> &also = {}) {
        return tmux.wait_until([&](const std::string &p) {
            if (card_lines(p) != count) return false;
            for (const std::string &text : also)
                if (p.find(text) == std::string::npos) return false;
            return true;
        }, last);
    }
    std::string cursor() { return tmux.tmux({"display", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}); }
    // The cell where `text` starts on the pane (cells of one column each).
    std::string cell_of(const std::string &text) {
        std::vector<std::string> rows;
        std::string pane = tmux.pane("-p -N"), row;
        for (size_t r = 0, at = 0; at < pane.size(); ++r) {
            size_t end = pane.find('\n', at);
            if (end == std::string::npos) end = pane.size();
            std::string line = pane.substr(at, end - at);
            // Columns count characters, not bytes.
            size_t found = line.find(text);
            if (found != std::string::npos) {
                int col = 0;
                for (size_t i = 0; i < found; ++i)
                    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
                return std::to_string(col) + "," + std::to_string(r) + "\n";
            }
            at = end + 1;
        }
        return "(not shown)";
    }
};

TEST_F(CardviewTerminalE2E, TheWholeTerminalAndBack) {
    ASSERT_TRUE(start("--full deck", 132, 43));
    std::string pane;
    // 43 rows less the frame, the separator and menu line, the hint row.
    ASSERT_TRUE(wait_lines(38, &pane, {"Line 38", "one  card 1 of 3  47%"})) << pane;
    tmux.keys("f");  // the deck's size again: ten lines
    ASSERT_TRUE(wait_lines(10, &pane, {"Line 10"})) << pane;
    tmux.keys("f");
    ASSERT_TRUE(wait_lines(38, &pane)) << pane;
    // A resize keeps the first line shown.
    tmux.keys("Down Down Down Down Down");
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) {
        return p.find("Line 5 ") == std::string::npos && p.find("Line 6 ") != std::string::npos;
    })) << tmux.pane();
    resize(100, 30);
    ASSERT_TRUE(wait_lines(25, &pane, {"Line 6 ", "Line 30"})) << pane;
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    // Kept for the deck: the next start is in the whole terminal again.
    ASSERT_TRUE(start("deck", 132, 43));
    ASSERT_TRUE(wait_lines(38, &pane)) << pane;
    tmux.keys("f");
    ASSERT_TRUE(wait_lines(10, &pane)) << pane;
    tmux.keys("q");
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
    ASSERT_TRUE(start("deck", 132, 43));
    ASSERT_TRUE(wait_lines(10, &pane)) << pane;
}

TEST_F(CardviewTerminalE2E, EscAfterAMessageNextCardAndTheCursor) {
    ASSERT_TRUE(start("deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    // The cursor on the selected link's first cell, and after Tab on the next.
    ASSERT_TRUE(tmux.wait_until([&](const std::string &) { return cursor() == cell_of("to two"); }))
        << cursor() << " " << cell_of("to two");
    tmux.keys("Tab");
    ASSERT_TRUE(tmux.wait_until([&](const std::string &) { return cursor() == cell_of("to three"); }))
        << cursor() << " " << cell_of("to three");
    tmux.keys("/");
    tmux.keys("z z z Enter");
    ASSERT_TRUE(tmux.wait_for("Not found")) << tmux.pane();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_until([](const std::string &p) { return p.find("Not found") == std::string::npos; }))
        << tmux.pane();
    tmux.keys("]");
    ASSERT_TRUE(tmux.wait_for("The second card.")) << tmux.pane();
    EXPECT_EQ(tmux.pane().find("CARDVIEW-ENDED"), std::string::npos);
    ASSERT_TRUE(tmux.wait_for("two  card 2 of 3  100%")) << tmux.pane();
    tmux.keys("] ]");
    ASSERT_TRUE(tmux.wait_for("This is the last card")) << tmux.pane();
    tmux.keys("BSpace");  // each was a visit: back from three to two
    ASSERT_TRUE(tmux.wait_for("The second card.")) << tmux.pane();
    tmux.keys("[");
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    tmux.keys("Escape");  // on the bare card Esc quits
    ASSERT_TRUE(tmux.wait_for("CARDVIEW-ENDED")) << tmux.pane();
}

// A word from the middle of a keyword of several words finds it.
TEST_F(CardviewTerminalE2E, TheIndexFindsAWordInTheMiddle) {
    ASSERT_TRUE(start("deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    tmux.keys("i");
    ASSERT_TRUE(tmux.wait_for("Keyword index")) << tmux.pane();
    tmux.keys("s t a r t e d");
    ASSERT_TRUE(tmux.wait_for("Find: started")) << tmux.pane();
    // The cursor moves after the text is drawn.
    ASSERT_TRUE(tmux.wait_until([&](const std::string &) { return cursor() == cell_of("getting_started_guide"); }))
        << cursor() << " " << cell_of("getting_started_guide") << "\n" << tmux.pane();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("The third card.")) << tmux.pane();
}

TEST_F(CardviewTerminalE2E, PlainHasNoBoxDrawing) {
    ASSERT_TRUE(start("--plain deck"));
    ASSERT_TRUE(tmux.wait_for("Line 1 to two")) << tmux.pane();
    const std::string pane = tmux.pane("-p -N");
    // U+2500 to U+259F (box drawing, blocks, shades) are E2 94 80 to E2 96 9F.
    for (size_t at = pane.find('\xE2'); at != std::string::npos; at = pane.find('\xE2', at + 1)) {
        const unsigned char b1 = static_cast<unsigned char>(pane[at + 1]);
        EXPECT_FALSE(b1 >= 0x94 && b1 <= 0x96) << "a line drawing glyph at byte " << at << ":\n" << pane;
    }
    EXPECT_NE(pane.find("+-"), std::string::npos) << pane;
    EXPECT_NE(pane.find("|Line 1 to two"), std::string::npos) << pane;
}

}  // namespace
