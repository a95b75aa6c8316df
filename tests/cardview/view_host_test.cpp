// What the viewer does for a window through its host: going to a card as a
// link does (a visit of the history; a card that does not load gives a
// notice in the window's place), scrolling to a match, the reader's place,
// the status line and the notice, and the models it hands out.
#include "cardview/view_host.h"

#include <gtest/gtest.h>

#include "cardview/keys_window.h"
#include "cardview/notice_window.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

struct ViewHostTest : ::testing::Test, fixture::ViewerOn {
    void SetUp() override {
        std::string source = "#size 20 4\n#card one\n";
        for (int i = 0; i < 30; ++i) source += "line " + std::to_string(i) + "\n";
        ASSERT_NO_FATAL_FAILURE(open(source + "#end\n#card two\nTwo.\n#end\n"));
    }
};

TEST_F(ViewHostTest, GoingToACardIsAVisit) {
    auto host = viewer_host(v);
    EXPECT_TRUE(host->go(1));
    EXPECT_EQ(host->card().number, 1);
    EXPECT_EQ(&host->deck(), &deck);
    keys({KEY_BACKSPACE});
    EXPECT_EQ(v.card.number, 0);
    keys_window_open(*host, {"a line"});
    EXPECT_FALSE(host->go(7));  // no such card: a notice in the list's place
    EXPECT_EQ(v.card.number, 0);
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(v.window).rfind("Card 7 cannot be shown:\n", 0), 0u);
}

TEST_F(ViewHostTest, ShowPlaceStatusAndTheModels) {
    auto host = viewer_host(v);
    host->show(20, 0, 4);  // out of sight: a third of the window down
    EXPECT_EQ(host->place().top, 20 - 4 / 3);
    EXPECT_EQ(&host->place(), &viewer_place(v));
    host->show(21, 0, 4);  // in sight: stays
    EXPECT_EQ(viewer_place(v).top, 19);
    host->status("a status");
    EXPECT_EQ(v.status, "a status");
    EXPECT_EQ(&host->keywords(), &v.keywords);
    EXPECT_EQ(&host->last_keyword(), &v.lookup);
    EXPECT_EQ(&host->search(), &v.search);
    host->notice("one");
    host->notice("two");
    EXPECT_EQ(notice_window_text(v.window), "one\n\ntwo");
    host->close();
    EXPECT_EQ(v.window.mode, nullptr);
}

}  // namespace
