// The deck read again in place, without a screen: the reader's card found by
// name, else by number, else the first; the first line and the selected link
// kept; the history by name; the keyword index, the search's cache and a
// window dropped; a file that is no deck keeping the old one until a good one
// comes; --follow going to the first changed card.
#include "cardview/deck_reload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cardview/index_window.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

using fixture::ViewerOn;

// A card of `lines` lines, the first words "NAME line N", every third line a
// link to card `to`.
std::string card(const std::string &name, int lines, const std::string &to, const std::string &word = "line") {
    std::string text = "#card " + name + "\n";
    for (int i = 1; i <= lines; ++i) {
        text += name + " " + word + " " + std::to_string(i);
        if (i % 3 == 0) text += " !" + to + "!link " + std::to_string(i) + "!";
        text += "\n";
    }
    return text + "#end\n";
}

std::string source_of(const std::vector<std::string> &cards) {
    std::string text = "#deck title Reload\n#size 40 5\n";
    for (const std::string &c : cards) text += c;
    return text;
}

struct DeckReloadTest : ::testing::Test, ViewerOn {
    // The deck file replaced as mkdeck replaces it.
    void replace(const std::string &source) {
        std::string log;
        ASSERT_FALSE(fixture::compile(dir, "deck", source, &log).empty()) << log;
    }
    // Card `name` shown, `down` lines scrolled and `tabs` links on.
    void on(const std::string &name, int down, int tabs) {
        while (v.card.name != name && v.card.number + 1 < deck.card_count) keys({key_for_char(']')});
        ASSERT_EQ(v.card.name, name);
        for (int i = 0; i < down; ++i) keys({KEY_DOWN});
        for (int i = 0; i < tabs; ++i) keys({KEY_TAB});
    }
};

TEST_F(DeckReloadTest, TheCardByNameItsFirstLineAndLinkTheNewText) {
    ASSERT_NO_FATAL_FAILURE(open(source_of({card("one", 3, "two"), card("two", 30, "one")})));
    ASSERT_NO_FATAL_FAILURE(on("two", 10, 1));
    const ViewPlace before = place();
    ASSERT_EQ(before.top, 10);
    ASSERT_EQ(before.selected, 4);  // link 15 (lines 13 to 17 shown)
    // What was read of the old deck's keyword table and texts.
    v.keywords.opened = true;
    v.lookup.valid = true;
    v.search.cache.known.assign(deck.card_count, 1);
    // A card put before it: "two" is card 2 now, its text changed.
    ASSERT_NO_FATAL_FAILURE(
        replace(source_of({card("one", 3, "two"), card("new", 2, "one"), card("two", 30, "one", "row")})));
    ASSERT_TRUE(deck_reload(v, false)) << v.status;
    EXPECT_EQ(v.status, DECK_RELOADED);
    EXPECT_EQ(v.card.name, "two");
    EXPECT_EQ(place().card, 2);
    EXPECT_EQ(place().top, 10);
    EXPECT_EQ(place().selected, 4);
    EXPECT_EQ(v.card.lines[10], "two row 11");
    EXPECT_EQ(deck.card_count, 3);
    EXPECT_FALSE(v.keywords.opened);
    EXPECT_FALSE(v.lookup.valid);
    EXPECT_TRUE(v.search.cache.known.empty());
}

TEST_F(DeckReloadTest, ACardShorterOrGoneKeepsWhatStillExists) {
    // From card two (ten links) scrolled ten lines down, `tabs` links on from
    // its fourth; the deck has the built-in menu (links 10 on).
    struct Case {
        const char *what;
        int tabs;
        std::vector<std::string> cards;  // the new deck
        std::string name;                // the card then shown
        int top, selected;
    } cases[] = {
        {"shorter: the last lines, the link gone for the first shown",
         1,
         {card("one", 3, "two"), card("two", 8, "one")},
         "two",
         3,
         1},
        {"shorter: a menu link stays that menu link", 8, {card("one", 3, "two"), card("two", 8, "one")}, "two", 3, 3},
        {"renamed: the card of its number", 1, {card("one", 3, "deux"), card("deux", 30, "one")}, "deux", 10, 4},
        {"gone, its number too: the first", 1, {card("uno", 3, "uno")}, "uno", 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(open(source_of({card("one", 3, "two"), card("two", 30, "one")})));
        ASSERT_NO_FATAL_FAILURE(on("two", 10, c.tabs));
        ASSERT_NO_FATAL_FAILURE(replace(source_of(c.cards)));
        ASSERT_TRUE(deck_reload(v, false)) << c.what << ": " << v.status;
        EXPECT_EQ(v.card.name, c.name) << c.what;
        EXPECT_EQ(place().top, c.top) << c.what;
        EXPECT_EQ(place().selected, c.selected) << c.what;
    }
}

TEST_F(DeckReloadTest, TheHistoryFollowsTheCardsByName) {
    ASSERT_NO_FATAL_FAILURE(open(source_of({card("a", 3, "b"), card("b", 3, "c"), card("c", 3, "a")})));
    keys({KEY_ENTER});      // a -> b
    keys({KEY_ENTER});      // b -> c
    keys({KEY_BACKSPACE});  // back on b, c ahead
    ASSERT_EQ(v.card.name, "b");
    ASSERT_NO_FATAL_FAILURE(
        replace(source_of({card("c", 3, "a"), card("x", 3, "a"), card("a", 3, "b"), card("b", 3, "c")})));
    ASSERT_TRUE(deck_reload(v, false)) << v.status;
    EXPECT_EQ(v.card.name, "b");
    EXPECT_EQ(v.card.number, 3);
    keys({KEY_BACKSPACE});
    EXPECT_EQ(v.card.name, "a");
    keys({KEY_ALT_RIGHT});
    keys({KEY_ALT_RIGHT});
    EXPECT_EQ(v.card.name, "c");
    EXPECT_EQ(v.card.number, 0);
}

TEST_F(DeckReloadTest, AFileThatIsNoDeckKeepsTheOldOneUntilAGoodOneComes) {
    ASSERT_NO_FATAL_FAILURE(open(source_of({card("one", 3, "two"), card("two", 30, "one")})));
    ASSERT_NO_FATAL_FAILURE(on("two", 10, 1));
    // A file that is no deck put in its place (the old one stays open).
    fixture::write_file(dir / "deck.new", "half a deck");
    ASSERT_EQ(std::rename((dir / "deck.new").c_str(), path.c_str()), 0);
    EXPECT_FALSE(deck_reload(v, false));
    EXPECT_EQ(v.status.rfind("Deck not reloaded: not a deck", 0), 0u) << v.status;
    EXPECT_EQ(v.card.name, "two");
    EXPECT_EQ(place().top, 10);
    // The old deck still reads: its other card loads (the file is open still).
    keys({key_for_char('[')});
    EXPECT_EQ(v.card.name, "one");
    EXPECT_EQ(v.card.lines[0], "one line 1");
    ASSERT_NO_FATAL_FAILURE(replace(source_of({card("one", 3, "two", "fixed"), card("two", 30, "one")})));
    ASSERT_TRUE(deck_reload(v, false)) << v.status;
    EXPECT_EQ(v.card.lines[0], "one fixed 1");
}

TEST_F(DeckReloadTest, AWindowOverTheCardIsClosed) {
    ASSERT_NO_FATAL_FAILURE(open(source_of({card("one", 3, "two"), card("two", 30, "one")})));
    viewer_notice(v, "a notice");
    ASSERT_TRUE(v.window.mode);
    ASSERT_NO_FATAL_FAILURE(replace(source_of({card("one", 4, "two"), card("two", 30, "one")})));
    ASSERT_TRUE(deck_reload(v, false));
    EXPECT_FALSE(v.window.mode);
    EXPECT_EQ(v.card.lines.size(), 4u);
}

TEST_F(DeckReloadTest, FollowGoesToTheFirstCardWhoseTextChanged) {
    const std::vector<std::string> cards = {card("a", 3, "b"), card("b", 3, "c"), card("c", 20, "a")};
    struct Case {
        const char *what;
        std::vector<std::string> cards;
        std::string shown;  // after the reload, from card a scrolled down a line
        size_t history;     // places in the history
    } cases[] = {
        {"c's text", {cards[0], cards[1], card("c", 20, "a", "row")}, "c", 2},
        {"a card added", {cards[0], card("n", 2, "a"), cards[1], cards[2]}, "n", 2},
        {"a link's target only: no text changed", {cards[0], card("b", 3, "a"), cards[2]}, "a", 1},
        {"the card shown: stays where it is", {card("a", 4, "b"), cards[1], cards[2]}, "a", 1},
    };
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(open(source_of(cards)));
        keys({KEY_DOWN});
        ASSERT_NO_FATAL_FAILURE(replace(source_of(c.cards)));
        ASSERT_TRUE(deck_reload(v, true)) << c.what << ": " << v.status;
        EXPECT_EQ(v.card.name, c.shown) << c.what;
        EXPECT_EQ(v.history.places.size(), c.history) << c.what;
        EXPECT_EQ(v.status, DECK_RELOADED) << c.what;
    }
    // Without --follow the reader stays.
    ASSERT_NO_FATAL_FAILURE(open(source_of(cards)));
    ASSERT_NO_FATAL_FAILURE(replace(source_of({cards[0], cards[1], card("c", 20, "a", "row")})));
    ASSERT_TRUE(deck_reload(v, false));
    EXPECT_EQ(v.card.name, "a");
}

}  // namespace
