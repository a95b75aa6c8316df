// The start by context: a card name equal to the word (letter case of a to z
// ignored), else the first keyword equal to it, else the first that begins
// with it, else card_number with the notice; and both modes through the whole
// run (-c WORD, and -r with the word after the deck).
#include "cardview/start_context.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "cardview/driver.h"
#include "screen/headless.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

// Card 2's keyword "printf" loses to the card named Printf; "alpha" is a
// keyword of card 3 only; no card or keyword is "sec".
const char SOURCE[] =
    "#card intro zeta\nIntro.\n#end\n"
    "#card Printf\nThe card named Printf.\n#end\n"
    "#card second printf\nSecond.\n#end\n"
    "#card third alpha beta\nThird.\n#end\n";

TEST(StartContext, TheRulesInTheirOrder) {
    fixture::ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open(SOURCE));
    struct Case {
        std::string word;
        int16_t card_number;
        uint16_t card;
        bool by_keyword;
        std::string notice;
    };
    const Case cases[] = {
        {"pRINTf", 0, 1, false, ""},  // the name before the keyword
        {"alpha", 0, 3, true, ""},
        {"ALPHA", 0, 3, true, ""},
        {"alp", 0, 3, true, ""},      // a keyword beginning with it
        {"bet", 0, 3, true, ""},
        {"sec", 2, 2, false, "No card for 'sec'"},  // a name only equals
        {"nothing", -1, 3, false, "No card for 'nothing'"},
        {"nothing", 99, 0, false, "No card for 'nothing'"},  // card_number as mode 0 takes it
        {"", 2, 2, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        KeywordIndex index;
        ContextStart s = start_by_context(on.deck, index, c.word, c.card_number, "", "");
        EXPECT_EQ(s.card, c.card);
        EXPECT_EQ(s.by_keyword, c.by_keyword);
        EXPECT_EQ(s.notice, c.notice);
        if (s.by_keyword) {
            EXPECT_EQ(s.keyword.substr(0, 2), c.word == "bet" ? "be" : "al");
        }
    }
}

// The card shown at the end of a headless run, from the state file.
struct ContextRun {
    test_files::WorkDir dir{"start_context_test"};
    std::string deck;
    void SetUp() {
        std::string log;
        deck = fixture::compile(dir, "deck", SOURCE, &log);
        ASSERT_FALSE(deck.empty()) << log;
        ASSERT_EQ(setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1), 0);
    }
    ~ContextRun() { unsetenv("XDG_STATE_HOME"); }
    std::string shown_at_end(std::vector<std::string> args, std::initializer_list<uint16_t> keys) {
        headless_reset();
        headless_keys(keys);
        args.insert(args.begin(), {"cardview", "-nm"});
        CardviewTerminal terminal;
        EXPECT_EQ(cardview_main(args, terminal), 0);
        const std::string line = test_files::read_file(dir / "state/cardview/last-cards");
        return line.substr(0, line.find(' '));
    }
};

TEST(StartContext, BothModesThroughTheRun) {
    ContextRun run;
    ASSERT_NO_FATAL_FAILURE(run.SetUp());
    const uint16_t q = key_for_char('q');
    EXPECT_EQ(run.shown_at_end({"-c", "beta", run.deck}, {q}), "3");
    EXPECT_EQ(run.shown_at_end({"-r", "-d", "1", run.deck, "PRINTF"}, {q}), "1");
    EXPECT_EQ(run.shown_at_end({"-r", "-d", "2", run.deck}, {q}), "2");  // no word: card_number
    // Nothing answers: the -d card, and the notice takes the first key.
    EXPECT_EQ(run.shown_at_end({"-r", "-d", "-1", run.deck, "zzz"}, {q, q}), "3");
    // Mode 0 does not look at the word.
    EXPECT_EQ(run.shown_at_end({"-n", "2", run.deck, "alpha"}, {q}), "2");
}

TEST(StartContext, AStartThroughAKeywordIsALookupForTheComma) {
    ContextRun run;
    ASSERT_NO_FATAL_FAILURE(run.SetUp());
    std::string log;
    const std::string deck = fixture::compile(run.dir, "dups",
                                              "#card one dup\nOne.\n#end\n#card two dup\nTwo.\n#end\n"
                                              "#card three\nThree.\n#end\n", &log);
    ASSERT_FALSE(deck.empty()) << log;
    // The first "dup" in the table's order is where the start goes; "," then
    // goes to the other.
    ViewDeck view;
    std::string reason;
    ASSERT_TRUE(deck_view_open(view, deck, reason)) << reason;
    KeywordIndex index;
    const ContextStart first = start_by_context(view, index, "dup", 2, "", "");
    ASSERT_TRUE(first.by_keyword);
    ASSERT_LT(first.card, 2);
    const uint16_t q = key_for_char('q');
    EXPECT_EQ(run.shown_at_end({"-c", "dup", "-d", "2", deck}, {q}), std::to_string(first.card));
    EXPECT_EQ(run.shown_at_end({"-c", "dup", "-d", "2", deck}, {key_for_char(','), q}), std::to_string(1 - first.card));
}

}  // namespace
