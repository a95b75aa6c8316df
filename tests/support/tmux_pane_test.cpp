// The pane parser: rows and cells (UTF-8 sequences as one cell), the look
// after SGR sequences (a reset, attributes set and cleared, 256 colours), and
// a sequence cut off at the end.
#include "tests/support/tmux_pane.h"

#include <gtest/gtest.h>

namespace {

TEST(TmuxPane, CellsCarryTheirCharacterAndLook) {
    const PaneRows rows = tmux_pane_parse("a\x1b[1;97;44m\u2502b\x1b[22;7mc\n\x1b[0md\x1b[38;5;208;48;5;17me\n");
    ASSERT_EQ(rows.size(), 3u);  // the last line feed starts an empty row
    ASSERT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[0][0].ch, "a");
    EXPECT_EQ(rows[0][0].sgr, "-1/-1/");
    EXPECT_EQ(rows[0][1].ch, "\u2502");
    EXPECT_EQ(rows[0][1].sgr, "97/44/b");
    EXPECT_EQ(rows[0][2].sgr, "97/44/b");
    EXPECT_EQ(rows[0][3].sgr, "97/44/r");  // bold off, reverse on
    EXPECT_EQ(rows[1][0].sgr, "-1/-1/");
    EXPECT_EQ(rows[1][1].sgr, "1208/1017/");
    EXPECT_TRUE(rows[2].empty());
}

TEST(TmuxPane, TheLookOfEachSequence) {
    struct Case {
        const char *params;
        const char *look;
    };
    const Case cases[] = {
        {"", "-1/-1/"},          {"31", "31/-1/"},      {"31;42", "31/42/"},  {"31;39", "-1/-1/"},
        {"100;49", "-1/-1/"},    {"1;4;5;7", "-1/-1/bkru"}, {"1;4;5;7;24;25", "-1/-1/br"},
        {"38;5;3", "1003/-1/"},  {"33;0;34", "34/-1/"},
    };
    for (const Case &c : cases) {
        PaneLook look;
        tmux_pane_apply(look, c.params);
        EXPECT_EQ(tmux_pane_look_text(look), c.look) << c.params;
    }
}

TEST(TmuxPane, ASequenceCutOffEndsTheParse) {
    const PaneRows rows = tmux_pane_parse("ab\x1b[3");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), 2u);
}

}  // namespace
