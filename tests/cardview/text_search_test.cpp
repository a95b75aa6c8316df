// The text search: matches in deck order from a place, forward and back,
// around the ends with WRAPPED, NOT_FOUND, letter case ignored, a card that
// cannot be shown passed by, the same answers with nothing kept.
#include "cardview/text_search.h"

#include <gtest/gtest.h>

#include "decklib/le.h"
#include "tests/cardview/needle_fixture.h"

namespace {

using fixture::ViewerOn;
using needle_deck::at;
using needle_deck::shown;
using needle_deck::SOURCE;
using TextSearchTest = needle_deck::NeedleDeck;

// NEEDLE stands at 0:0:6, 0:1:4, 2:0:0 and 4:0:5 (card:line:column); cards 1 and 3 have none, so a
// step has to pass over them.
TEST_F(TextSearchTest, StepsThroughTheCardsInOrderAndAround) {
    struct Case {
        SearchMatch from;
        // at_from decides whether a match exactly at from counts: from 0:0:6 forward, true gives
        // 0:0:6 again and false gives 0:1:4.
        bool forward, at_from;
        SearchOutcome outcome;
        std::string found;
    };
    const Case cases[] = {
        {at(0, 0, 0), true, true, SearchOutcome::FOUND, "0:0:6"},
        {at(0, 0, 6), true, true, SearchOutcome::FOUND, "0:0:6"},
        {at(0, 0, 6), true, false, SearchOutcome::FOUND, "0:1:4"},
        {at(0, 1, 4), true, false, SearchOutcome::FOUND, "2:0:0"},
        {at(1, 0, 0), true, true, SearchOutcome::FOUND, "2:0:0"},
        {at(2, 0, 0), true, false, SearchOutcome::FOUND, "4:0:5"},
        {at(4, 0, 5), true, false, SearchOutcome::WRAPPED, "0:0:6"},
        {at(0, 1, 4), false, false, SearchOutcome::FOUND, "0:0:6"},
        {at(0, 0, 6), false, false, SearchOutcome::WRAPPED, "4:0:5"},
        {at(4, 0, 5), false, false, SearchOutcome::FOUND, "2:0:0"},
        {at(3, 0, 0), false, true, SearchOutcome::FOUND, "2:0:0"},
        {at(0, 9, 0), false, false, SearchOutcome::FOUND, "0:1:4"},  // from below the last line
    };
    // A limit of 0 keeps no decoded card, yet each case must give the same answer as with the
    // usual limit.
    for (size_t limit : {SEARCH_KEPT_BYTES, size_t{0}}) {
        // One cache serves the whole table, so later cases can be answered from cards that earlier
        // ones decoded.
        SearchCache cache;
        cache.limit = limit;
        for (const Case &c : cases) {
            SCOPED_TRACE(shown(c.from) + (c.forward ? " forward" : " back") + " limit " + std::to_string(limit));
            SearchMatch found;
            ASSERT_EQ(search_step(cache, deck, "NEEDLE", c.from, c.forward, c.at_from, found), c.outcome);
            EXPECT_EQ(shown(found), c.found);
        }
        if (limit == 0) {
            EXPECT_EQ(cache.kept, 0u);
        }
    }
    // A fresh cache, so that decoded counts from zero for the searches below.
    SearchCache cache;
    SearchMatch found;
    EXPECT_EQ(search_step(cache, deck, "NOWHERE", at(2, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
    EXPECT_EQ(cache.decoded, 5u);  // each card decoded once, then kept
    // From card 2 the search passes the last card and comes round to card 1, hence WRAPPED;
    // decoded stays at 5 because the failed search before it already kept the cards.
    EXPECT_EQ(search_step(cache, deck, "HERE", at(2, 0, 0), true, true, found), SearchOutcome::WRAPPED);
    EXPECT_EQ(shown(found), "1:0:8");
    EXPECT_EQ(cache.decoded, 5u);
    // An empty word matches nothing, rather than matching at every place.
    EXPECT_EQ(search_step(cache, deck, "", at(0, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
}

TEST_F(TextSearchTest, TheOnlyMatchWrapsToItself) {
    SearchCache cache;
    SearchMatch found;
    // With at_from false the start is skipped at first, so the search must go all the way round
    // and look at its own starting place last, in either direction.
    EXPECT_EQ(search_step(cache, deck, "LAST", at(4, 0, 0), true, false, found), SearchOutcome::WRAPPED);
    EXPECT_EQ(shown(found), "4:0:0");
    EXPECT_EQ(search_step(cache, deck, "LAST", at(4, 0, 0), false, false, found), SearchOutcome::WRAPPED);
    EXPECT_EQ(shown(found), "4:0:0");
}

TEST(TextSearchDamaged, ACardThatCannotBeShownIsPassedBy) {
    ViewerOn on;
    std::string log;
    const std::string path = fixture::compile(on.dir, "deck", SOURCE, &log);
    ASSERT_FALSE(path.empty()) << log;
    std::string bytes = fixture::read_file(path);
    auto u32 = [&](size_t pos) { return get_u32(reinterpret_cast<const uint8_t *>(bytes.data()) + pos); };
    // The value at offset 8 leads to a block whose value at +8 is the leaf's position; from leaf +
    // 8 on, the leaf holds one 4-byte record position per card.
    const uint32_t leaf = u32(u32(8) + 8);
    bytes[u32(leaf + 8 + 2 * 4) + 1] = 0;  // card 2 loses its sync byte
    fixture::write_file(path, bytes);
    std::string reason;
    // The deck must still open: the damage shows only when card 2 itself is decoded.
    ASSERT_TRUE(deck_view_open(on.deck, path, reason)) << reason;
    SearchCache cache;
    SearchMatch found;
    // In the whole deck this step gives 2:0:0; here it goes on to card 4 and still reports FOUND,
    // not an error.
    EXPECT_EQ(search_step(cache, on.deck, "NEEDLE", at(1, 0, 0), true, true, found), SearchOutcome::FOUND);
    EXPECT_EQ(shown(found), "4:0:5");
}

TEST(TextSearchDamaged, CardsOfOneRecordAreDecodedOnce) {
    ViewerOn on;
    std::string log;
    const std::string path = fixture::compile(on.dir, "deck", SOURCE, &log);
    ASSERT_FALSE(path.empty()) << log;
    std::string bytes = fixture::read_file(path);
    // Writes through b change bytes in place; the pointer holds only while the string is not
    // resized.
    uint8_t *b = reinterpret_cast<uint8_t *>(bytes.data());
    const uint32_t leaf = get_u32(b + get_u32(b + 8) + 8);
    const uint32_t zero = get_u32(b + leaf + 8);
    for (int card = 1; card < 5; ++card) put_u32(b + leaf + 8 + 4 * card, zero);  // all lead to card 0's record
    fixture::write_file(path, bytes);
    std::string reason;
    ASSERT_TRUE(deck_view_open(on.deck, path, reason)) << reason;
    SearchCache cache;
    SearchMatch found;
    // 0:1:4 is the last match in card 0, so the next one must come from card 1.
    EXPECT_EQ(search_step(cache, on.deck, "NEEDLE", at(0, 1, 4), true, false, found), SearchOutcome::FOUND);
    EXPECT_EQ(shown(found), "1:0:6");  // card 1 has card 0's text now
    EXPECT_EQ(search_step(cache, on.deck, "NOWHERE", at(0, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
    // Five cards were searched but one record decoded: what is kept goes by record, since keeping
    // by card number would give 5.
    EXPECT_EQ(cache.decoded, 1u);
}

}  // namespace
