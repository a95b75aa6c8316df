// The viewer's history: the depth as the configuration gives it, a new place
// dropping the way forward and the oldest place beyond the depth, back and
// forward stopping at the ends, and each place kept as it was left.
#include "cardview/history.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

ViewPlace on(uint16_t card, int top = 0) {
    ViewPlace p;
    p.card = card;
    p.top = top;
    return p;
}

std::vector<uint16_t> cards(const History &h) {
    std::vector<uint16_t> seen;
    for (const ViewPlace &p : h.places) seen.push_back(p.card);
    return seen;
}

TEST(History, DepthsOutsideTwoToHundredAreTwentyFive) {
    const std::pair<int, size_t> cases[] = {{2, 2}, {100, 100}, {40, 40}, {0, 25}, {1, 25}, {101, 25}, {-5, 25}};
    for (const auto &[depth, kept] : cases) {
        History h;
        history_init(h, depth, on(7));
        EXPECT_EQ(h.depth, kept) << depth;
        EXPECT_EQ(cards(h), std::vector<uint16_t>{7});
    }
}

TEST(History, ANewPlaceDropsTheWayForwardAndTheOldestBeyondTheDepth) {
    History h;
    history_init(h, 3, on(0));
    for (uint16_t c : {1, 2, 3}) history_push(h, on(c));
    EXPECT_EQ(cards(h), (std::vector<uint16_t>{1, 2, 3}));  // card 0 fell out
    EXPECT_EQ(history_current(h).card, 3);
    EXPECT_TRUE(history_back(h));
    EXPECT_TRUE(history_back(h));
    EXPECT_FALSE(history_back(h));  // the oldest: nothing changes
    EXPECT_EQ(history_current(h).card, 1);
    EXPECT_TRUE(history_can_forward(h));
    history_push(h, on(9));
    EXPECT_EQ(cards(h), (std::vector<uint16_t>{1, 9}));
    EXPECT_FALSE(history_can_forward(h));
    EXPECT_FALSE(history_forward(h));
    EXPECT_EQ(history_current(h).card, 9);
}

TEST(History, EachPlaceIsKeptAsItWasLeft) {
    History h;
    history_init(h, 25, on(0));
    history_current(h).top = 12;
    history_current(h).selected = 3;
    history_push(h, on(1, 4));
    ASSERT_TRUE(history_back(h));
    EXPECT_EQ(history_current(h).top, 12);
    EXPECT_EQ(history_current(h).selected, 3);
    ASSERT_TRUE(history_forward(h));
    EXPECT_EQ(history_current(h).top, 4);
}

}  // namespace
