// The keyword index on a two-level table: the walk in the table's order, the
// lookup (the root page and one page below it, the first of equal keywords
// even when the page before the separator holds it, the first keyword that
// begins with a text), and the window and "," in the viewer.
#include "cardview/keyword_index.h"

#include <gtest/gtest.h>

#include <memory>

#include "cardview/index_window.h"
#include "cardview/notice_window.h"
#include "decklib/deck_reader.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

using fixture::ViewerOn;

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
std::string three(int n) { return (n < 100 ? "0" : "") + two(n); }

// 150 cards: "aaaNN" on cards 0 to 39, "same" on cards 40 to 129, "wordNNN"
// on every card. The 90 keywords "same" fill the end of the first page below
// the root and the start of the next, whose separator is "same" too.
std::string source() {
    std::string s;
    for (int c = 0; c < 150; ++c) {
        s += "#card card" + three(c);
        if (c < 40) s += " aaa" + two(c);
        if (c >= 40 && c < 130) s += " same";
        s += " word" + three(c) + "\nText of card " + std::to_string(c) + ".\n#end\n";
    }
    return s;
}

struct KeywordIndexTest : ::testing::Test, ViewerOn {
    std::vector<DeckKeyword> walk;  // the whole table, as the reader walks it

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open(source()));
        auto file = std::make_unique<DeckFile>();
        ASSERT_EQ(reader_open(*file, path), 0);
        DeckFaults faults;
        reader_check_fixed(*file, faults);
        std::vector<DeckKeywordPage> pages;
        reader_walk_keywords(*file, deck.card_count, pages, walk, faults);
        reader_close(*file);
        ASSERT_TRUE(faults.empty()) << faults[0].text;
        ASSERT_EQ(walk.size(), 40u + 90u + 150u);
        ASSERT_GE(pages.size(), 4u);  // a root over three pages or more
    }
    // The first keyword of the walk the test expects for a lookup.
    int first_in_walk(const std::string &text, bool prefix) const {
        for (size_t i = 0; i < walk.size(); ++i)
            if (prefix ? keyword_begins(walk[i].text, text) : deck_keyword_compare(walk[i].text, text) == 0)
                return static_cast<int>(i);
        return -1;
    }
    // The places of the table in order, as keyword_next goes.
    std::vector<DeckKeyword> places(KeywordIndex &index) {
        std::vector<DeckKeyword> seen;
        KeywordPlace p;
        DeckKeyword k;
        do {
            if (keyword_at(index, deck, p, k)) seen.push_back(k);
        } while (keyword_next(index, deck, p));
        return seen;
    }
};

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

TEST_F(KeywordIndexTest, WindowTypingNarrowsAndEnterGoesAsALink) {
    keys({key_for_char('i')});
    ASSERT_EQ(v.window.mode, &INDEX_WINDOW);
    ASSERT_EQ(index_window_of(v.window)->rows.size(), static_cast<size_t>(INDEX_LIST_ROWS));
    EXPECT_EQ(index_window_of(v.window)->rows[0].keyword, "aaa00");
    EXPECT_EQ(index_window_of(v.window)->rows[0].card, "card000");
    for (char c : std::string("WOrd1")) keys({key_for_char(static_cast<uint8_t>(c))});
    EXPECT_EQ(index_window_of(v.window)->typed, "WOrd1");
    EXPECT_TRUE(index_window_of(v.window)->typed_found);
    ASSERT_FALSE(index_window_of(v.window)->rows.empty());
    EXPECT_EQ(index_window_of(v.window)->rows[0].keyword, "word100");  // the match is the first row
    keys({key_for_char('x')});
    EXPECT_FALSE(index_window_of(v.window)->typed_found);              // nothing begins so: the selection stays
    DeckKeyword k;
    ASSERT_TRUE(keyword_at(v.keywords, deck, index_window_of(v.window)->selected, k));
    EXPECT_EQ(k.text, "word100");
    keys({KEY_BACKSPACE, KEY_DOWN, KEY_DOWN});
    EXPECT_EQ(index_window_of(v.window)->typed, "");  // a move starts the typing afresh
    ASSERT_TRUE(keyword_at(v.keywords, deck, index_window_of(v.window)->selected, k));
    EXPECT_EQ(k.text, "word102");
    keys({KEY_ENTER});
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, 102);
    keys({KEY_BACKSPACE});  // back, as after a link
    EXPECT_EQ(v.card.number, 0);
    keys({key_for_char('i')});  // opens on the keyword gone to, scrolled just far enough
    ASSERT_TRUE(keyword_at(v.keywords, deck, index_window_of(v.window)->selected, k));
    EXPECT_EQ(k.text, "word102");
    EXPECT_EQ(index_window_of(v.window)->rows.back().keyword, "word102");
    EXPECT_FALSE(index_window_of(v.window)->fits);
    keys({KEY_END});
    ASSERT_TRUE(keyword_at(v.keywords, deck, index_window_of(v.window)->selected, k));
    EXPECT_EQ(k.text, "word149");
    EXPECT_EQ(index_window_of(v.window)->rows.back().keyword, "word149");
    keys({KEY_HOME, KEY_PGDN});
    ASSERT_TRUE(keyword_at(v.keywords, deck, index_window_of(v.window)->selected, k));
    EXPECT_EQ(k.text, walk[INDEX_LIST_ROWS - 1].text);
    keys({KEY_ESC});
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, 0);
}

TEST_F(KeywordIndexTest, CommaGoesThroughTheEqualKeywordsInTheTablesOrder) {
    keys({key_for_char(',')});
    EXPECT_EQ(v.status, "No keyword gone to yet: i opens the keyword index");
    keys({key_for_char('i')});
    for (char c : std::string("same")) keys({key_for_char(static_cast<uint8_t>(c))});
    keys({KEY_ENTER});
    const int first = first_in_walk("same", false);
    std::vector<uint16_t> expected, seen{v.card.number};
    for (int i = first; i < first + 90; ++i) expected.push_back(walk[static_cast<size_t>(i)].card);
    for (int i = 1; i < 90; ++i) {
        keys({key_for_char(',')});
        seen.push_back(v.card.number);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(v.status, "");
    keys({key_for_char(',')});
    EXPECT_EQ(v.status, "No more keywords \"same\"");
    EXPECT_EQ(v.card.number, expected.back());
    // Each was a visit: back goes to the card of the "same" before.
    keys({KEY_BACKSPACE});
    EXPECT_EQ(v.card.number, expected[expected.size() - 2]);
}

TEST(KeywordIndexDeck, ADeckWithoutKeywordsSaysSo) {
    ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\n!$srch!find!\n#end\n"));
    on.keys({KEY_ENTER});
    EXPECT_EQ(on.v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(on.v.window), "This deck has no keyword index.");
}

}  // namespace

// A table that fits the window is shown whole from its first keyword, also
// when the window opens on a keyword gone to, and needs no smart bar.
TEST(KeywordIndexWindow, ASmallTableIsShownWholeFromItsStart) {
    fixture::ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card start welcome hello\nHello\n#end\n"
                                    "#card more other second\nOther\n#end\n"));
    Viewer &v = on.v;
    on.keys({key_for_char('i')});
    for (char c : std::string("sec")) on.keys({key_for_char(static_cast<uint8_t>(c))});
    on.keys({KEY_ENTER});
    ASSERT_EQ(v.card.number, 1);
    on.keys({key_for_char('i')});
    ASSERT_EQ(v.window.mode, &INDEX_WINDOW);
    ASSERT_EQ(index_window_of(v.window)->rows.size(), 4u);
    EXPECT_EQ(index_window_of(v.window)->rows[0].keyword, "hello");
    EXPECT_TRUE(index_window_of(v.window)->rows[2].place == index_window_of(v.window)->selected);
    EXPECT_EQ(index_window_of(v.window)->rows[2].keyword, "second");
    EXPECT_TRUE(index_window_of(v.window)->fits);
}
