// The search kept in the viewer: n and N with no search yet and with none
// found, the step from the window's top on a card the last match is not on,
// and the highlight following the card shown.
#include "cardview/view_search.h"

#include <gtest/gtest.h>

#include "tests/cardview/needle_fixture.h"

namespace {

using needle_deck::shown;
using ViewSearchTest = needle_deck::NeedleDeck;

TEST_F(ViewSearchTest, NotFoundAndNoSearchYet) {
    keys({key_for_char('n')});
    EXPECT_EQ(v.status, "No search yet: / starts one");
    keys({key_for_char('/')});
    type("haystack");
    EXPECT_TRUE(v.search.marks.empty());
    keys({KEY_ENTER});
    EXPECT_EQ(v.status, SEARCH_NOT_FOUND);
    EXPECT_EQ(v.card.number, 0);
    keys({key_for_char('n')});
    EXPECT_EQ(v.status, SEARCH_NOT_FOUND);
}

TEST_F(ViewSearchTest, TheHighlightFollowsTheCardAndNStartsAtTheWindowsTop) {
    keys({key_for_char('/')});
    type("needle");
    keys({KEY_ENTER});
    EXPECT_EQ(v.search.marks.size(), 2u);  // card 0's two
    viewer_goto(v, 4);
    EXPECT_EQ(v.search.marks, (std::vector<std::pair<int, int>>{{0, 5}}));
    EXPECT_EQ(v.search.mark_len, 6u);
    viewer_goto(v, 1);
    EXPECT_TRUE(v.search.marks.empty());
    // Off the card of the last match: n goes from the window's top on.
    keys({key_for_char('n')});
    EXPECT_EQ(shown(v.search.match), "2:0:0");
    viewer_goto(v, 3);
    keys({key_for_char('N')});
    EXPECT_EQ(shown(v.search.match), "2:0:0");
    EXPECT_EQ(v.status, "");
}

}  // namespace
