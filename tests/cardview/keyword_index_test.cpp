// The keyword index on a two-level table: the walk in the table's order and
// the lookup (the root page and one page below it, the first of equal
// keywords even when the page before the separator holds it, the first
// keyword that begins with a text).
#include "cardview/keyword_index.h"

#include <gtest/gtest.h>

#include "tests/cardview/keyword_fixture.h"

namespace {

using KeywordIndexTest = keyword_deck::KeywordDeck;

TEST_F(KeywordIndexTest, NextAndPreviousGoThroughTheTableInItsOrder) {
    KeywordIndex index;
    ASSERT_TRUE(keyword_open(index, deck));
    std::vector<DeckKeyword> seen = places(index);
    ASSERT_EQ(seen.size(), walk.size());
    for (size_t i = 0; i < walk.size(); ++i) {
        EXPECT_EQ(seen[i].text, walk[i].text) << i;
        EXPECT_EQ(seen[i].card, walk[i].card) << i;
    }
    KeywordPlace p = keyword_last(index, deck);
    DeckKeyword k;
    for (size_t i = walk.size(); i-- > 0;) {
        ASSERT_TRUE(keyword_at(index, deck, p, k));
        EXPECT_EQ(k.text, walk[i].text) << i;
        EXPECT_EQ(keyword_prev(index, deck, p), i > 0);
    }
    EXPECT_LE(index.pages.size(), KEYWORD_PAGES_KEPT);
}

TEST_F(KeywordIndexTest, ALookupReadsTheRootAndOnePageAndFindsTheFirst) {
    struct Case {
        std::string text;
        bool prefix;
    };
    std::vector<Case> cases = {{"SAME", false}, {"sa", true}, {"s", true}, {"word1", true}, {"wo", true},
                               {"aaa", true},   {"AAA00", false}, {"aaa39", false}, {"word149", false},
                               {"zz", true},    {"sam", false},   {"", true},       {"a", false}};
    for (const DeckKeyword &k : walk) cases.push_back({k.text, false});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + (c.prefix ? " (begins)" : ""));
        KeywordIndex index;
        KeywordPlace found;
        const int expected = first_in_walk(c.text, c.prefix);
        ASSERT_EQ(keyword_lookup(index, deck, c.text, c.prefix, found), expected >= 0);
        EXPECT_LE(index.pages_read, 1u);
        if (expected < 0) continue;
        DeckKeyword k;
        ASSERT_TRUE(keyword_at(index, deck, found, k));
        EXPECT_EQ(k.position, walk[static_cast<size_t>(expected)].position);
    }
    // The first "same" lies on the page before the root entry "same": the
    // lookup finds it there, not at the separator.
    KeywordIndex index;
    KeywordPlace found;
    ASSERT_TRUE(keyword_lookup(index, deck, "same", false, found));
    EXPECT_NE(found.item, 0u);
    bool separator_same = false;
    for (const DeckKeyword &r : index.root) separator_same = separator_same || r.text == "same";
    EXPECT_TRUE(separator_same) << "the table should have a root entry \"same\"";
}

}  // namespace
