// The cardview tests' deck with a two-level keyword table: 150 cards whose
// keywords fill a root page over three pages or more, with the table as the
// deck reader walks it beside the viewer on the deck.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cardview/keyword_index.h"
#include "decklib/deck_reader.h"
#include "tests/cardview/cardview_fixture.h"

namespace keyword_deck {

inline std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
inline std::string three(int n) { return (n < 100 ? "0" : "") + two(n); }

// 150 cards: "aaaNN" on cards 0 to 39, "same" on cards 40 to 129, "wordNNN"
// on every card. The 90 keywords "same" fill the end of the first page below
// the root and the start of the next, whose separator is "same" too.
inline std::string source() {
    std::string s;
    for (int c = 0; c < 150; ++c) {
        s += "#card card" + three(c);
        if (c < 40) s += " aaa" + two(c);
        if (c >= 40 && c < 130) s += " same";
        s += " word" + three(c) + "\nText of card " + std::to_string(c) + ".\n#end\n";
    }
    return s;
}

struct KeywordDeck : ::testing::Test, fixture::ViewerOn {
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

}  // namespace keyword_deck
