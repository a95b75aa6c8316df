// The text search: matches in deck order from a place, forward and back,
// around the ends with WRAPPED, NOT_FOUND, letter case ignored, a card that
// cannot be shown passed by, the same answers with nothing kept; and in the
// viewer the prompt with its highlight, Enter, Esc, n and N with the status
// line.
#include "cardview/text_search.h"

#include <gtest/gtest.h>

#include "cardview/search_prompt.h"
#include "cardview/view_search.h"
#include "decklib/le.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

using fixture::ViewerOn;

// Matches of "needle": card 0 at (0, 6) and (1, 4), card 2 at (0, 0) (inside
// a link), card 4 at (0, 5); cards 1 and 3 have none.
const char SOURCE[] =
    "#size 40 5\n"
    "#card zero\nalpha Needle one\ntwo needle\n#end\n"
    "#card one\nnothing here\n#end\n"
    "#card two\n!zero!NEEDLE! at the start\n#end\n"
    "#card three\nx\n#end\n"
    "#card four\nlast needle\n#end\n";

SearchMatch at(uint16_t card, int line, int col) { return SearchMatch{card, line, col}; }

std::string shown(const SearchMatch &m) {
    return std::to_string(m.card) + ":" + std::to_string(m.line) + ":" + std::to_string(m.col);
}

struct TextSearchTest : ::testing::Test, ViewerOn {
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(SOURCE)); }
    void type(const std::string &text) {
        for (char c : text) viewer_key(v, key_for_char(static_cast<uint8_t>(c)));
    }
};

TEST_F(TextSearchTest, StepsThroughTheCardsInOrderAndAround) {
    struct Case {
        SearchMatch from;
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
    for (size_t limit : {SEARCH_KEPT_BYTES, size_t{0}}) {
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
    SearchCache cache;
    SearchMatch found;
    EXPECT_EQ(search_step(cache, deck, "NOWHERE", at(2, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
    EXPECT_EQ(cache.decoded, 5u);  // each card decoded once, then kept
    EXPECT_EQ(search_step(cache, deck, "HERE", at(2, 0, 0), true, true, found), SearchOutcome::WRAPPED);
    EXPECT_EQ(shown(found), "1:0:8");
    EXPECT_EQ(cache.decoded, 5u);
    EXPECT_EQ(search_step(cache, deck, "", at(0, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
}

TEST_F(TextSearchTest, TheOnlyMatchWrapsToItself) {
    SearchCache cache;
    SearchMatch found;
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
    const uint32_t leaf = u32(u32(8) + 8);
    bytes[u32(leaf + 8 + 2 * 4) + 1] = 0;  // card 2 loses its sync byte
    fixture::write_file(path, bytes);
    std::string reason;
    ASSERT_TRUE(deck_view_open(on.deck, path, reason)) << reason;
    SearchCache cache;
    SearchMatch found;
    EXPECT_EQ(search_step(cache, on.deck, "NEEDLE", at(1, 0, 0), true, true, found), SearchOutcome::FOUND);
    EXPECT_EQ(shown(found), "4:0:5");
}

TEST(TextSearchDamaged, CardsOfOneRecordAreDecodedOnce) {
    ViewerOn on;
    std::string log;
    const std::string path = fixture::compile(on.dir, "deck", SOURCE, &log);
    ASSERT_FALSE(path.empty()) << log;
    std::string bytes = fixture::read_file(path);
    uint8_t *b = reinterpret_cast<uint8_t *>(bytes.data());
    const uint32_t leaf = get_u32(b + get_u32(b + 8) + 8);
    const uint32_t zero = get_u32(b + leaf + 8);
    for (int card = 1; card < 5; ++card) put_u32(b + leaf + 8 + 4 * card, zero);  // all lead to card 0's record
    fixture::write_file(path, bytes);
    std::string reason;
    ASSERT_TRUE(deck_view_open(on.deck, path, reason)) << reason;
    SearchCache cache;
    SearchMatch found;
    EXPECT_EQ(search_step(cache, on.deck, "NEEDLE", at(0, 1, 4), true, false, found), SearchOutcome::FOUND);
    EXPECT_EQ(shown(found), "1:0:6");  // card 1 has card 0's text now
    EXPECT_EQ(search_step(cache, on.deck, "NOWHERE", at(0, 0, 0), true, true, found), SearchOutcome::NOT_FOUND);
    EXPECT_EQ(cache.decoded, 1u);
}

TEST_F(TextSearchTest, PromptHighlightsWhileTypingAndEnterKeepsTheSearch) {
    keys({key_for_char('/')});
    ASSERT_TRUE((search_prompt_of(v.window) != nullptr));
    type("nee");
    EXPECT_EQ(search_prompt_of(v.window)->typed, "nee");
    ASSERT_EQ(v.search.marks.size(), 2u);  // both lines of card 0
    EXPECT_EQ(v.search.marks[1], std::make_pair(1, 4));
    EXPECT_EQ(v.search.mark_len, 3u);
    type("dle");
    keys({KEY_ENTER});
    EXPECT_FALSE((search_prompt_of(v.window) != nullptr));
    EXPECT_EQ(v.search.pattern, "NEEDLE");
    ASSERT_TRUE(v.search.have_match);
    EXPECT_EQ(shown(v.search.match), "0:0:6");
    std::vector<std::string> seen, status;
    for (int i = 0; i < 4; ++i) {
        keys({key_for_char('n')});
        seen.push_back(shown(v.search.match));
        status.push_back(v.status);
        EXPECT_EQ(v.card.number, v.search.match.card);
        EXPECT_EQ(v.search.marks.empty(), false);  // the card's matches are highlighted
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0:1:4", "2:0:0", "4:0:5", "0:0:6"}));
    EXPECT_EQ(status, (std::vector<std::string>{"", "", "", SEARCH_WRAPPED}));
    keys({key_for_char('N')});
    EXPECT_EQ(shown(v.search.match), "4:0:5");
    EXPECT_EQ(v.status, SEARCH_WRAPPED);
    keys({key_for_char('N')});
    EXPECT_EQ(v.status, "");  // the status line lasts until the next key
    // Each card the search went to is a visit of the history.
    keys({KEY_BACKSPACE});
    EXPECT_EQ(v.card.number, 4);
}

TEST_F(TextSearchTest, NotFoundAndNoSearchYet) {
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

TEST(TextSearchPlace, EscGoesBackAndAMatchOutOfSightIsScrolledTo) {
    ViewerOn on;
    std::string source = "#size 40 5\n#card long\n";
    for (int i = 0; i < 30; ++i) source += (i == 20 ? "the needle line\n" : "line " + std::to_string(i) + "\n");
    source += "#end\n#card other\nno match\n#end\n";
    ASSERT_NO_FATAL_FAILURE(on.open(source));
    Viewer &v = on.v;
    on.keys({KEY_DOWN, KEY_DOWN});  // top 2
    on.keys({key_for_char('/')});
    for (char c : std::string("needle")) viewer_key(v, key_for_char(static_cast<uint8_t>(c)));
    EXPECT_LE(on.place().top, 20);  // the match in sight while typing
    EXPECT_GT(on.place().top + v.layout.text_rows, 20);
    on.keys({KEY_ESC});
    EXPECT_FALSE((search_prompt_of(v.window) != nullptr));
    EXPECT_EQ(on.place().top, 2);  // back where the search started
    EXPECT_EQ(v.search.pattern, "");
    EXPECT_TRUE(v.search.marks.empty());
    // Enter keeps it: the match is shown.
    on.keys({key_for_char('/')});
    for (char c : std::string("needle")) viewer_key(v, key_for_char(static_cast<uint8_t>(c)));
    on.keys({KEY_ENTER});
    EXPECT_EQ(shown(v.search.match), "0:20:4");
    EXPECT_LE(on.place().top, 20);
    EXPECT_GT(on.place().top + v.layout.text_rows, 20);
    // From below the only match, Enter goes around to it.
    on.keys({KEY_END, key_for_char('/')});
    for (char c : std::string("NEEDLE")) viewer_key(v, key_for_char(static_cast<uint8_t>(c)));
    on.keys({KEY_ENTER});
    EXPECT_EQ(shown(v.search.match), "0:20:4");
    EXPECT_EQ(v.status, SEARCH_WRAPPED);
    // An empty prompt searches for the search kept; Backspace on it leaves.
    on.keys({KEY_END, key_for_char('/'), KEY_ENTER});
    EXPECT_EQ(v.status, SEARCH_WRAPPED);
    EXPECT_EQ(v.search.pattern, "NEEDLE");
    on.keys({key_for_char('/'), KEY_BACKSPACE});
    EXPECT_FALSE((search_prompt_of(v.window) != nullptr));
    EXPECT_EQ(v.search.pattern, "NEEDLE");
}

}  // namespace
