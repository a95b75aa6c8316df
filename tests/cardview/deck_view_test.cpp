// The deck as the viewer reads it: what cannot be opened and what is no deck,
// a card laid out (its lines, its links' spans and targets, its width, its
// name), its search text, the menu line with its hot keys, a card beyond the
// deck, and the deck's directory.
#include "cardview/deck_view.h"

#include <gtest/gtest.h>

#include "tests/cardview/cardview_fixture.h"

namespace {

TEST(DeckView, WhatCannotBeOpenedAndWhatIsNoDeck) {
    test_files::WorkDir dir("deck_view_test");
    ViewDeck deck;
    std::string reason;
    EXPECT_FALSE(deck_view_open(deck, dir / "missing.dck", reason));
    EXPECT_EQ(reason, "cannot open: No such file or directory");
    test_files::write_file(dir / "text.dck", std::string(3000, 't'));
    EXPECT_FALSE(deck_view_open(deck, dir / "text.dck", reason));
    EXPECT_EQ(reason.rfind("not a deck: ", 0), 0u) << reason;
}

struct DeckViewTest : ::testing::Test, fixture::ViewerOn {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(open("#menu !$home!Home!  !$quit!Quit!\n"
                                     "#card first\nab !two!the link! cd\nsecond line, longer\n#end\n"
                                     "#card two\n!$next!on!\n#end\n"));
    }
};

TEST_F(DeckViewTest, ACardLaidOut) {
    ViewCard card;
    std::string reason;
    ASSERT_TRUE(deck_view_card(deck, 0, card, reason)) << reason;
    EXPECT_EQ(card.number, 0);
    EXPECT_EQ(card.name, "first");
    EXPECT_EQ(card.lines, (std::vector<std::string>{"ab the link cd", "second line, longer"}));
    EXPECT_EQ(card.width, 19);
    ASSERT_EQ(card.links.size(), 1u);
    EXPECT_EQ(card.links[0].target, 1);
    EXPECT_EQ(card.links[0].row, 0);
    EXPECT_EQ(card.links[0].col, 3);
    EXPECT_EQ(card.links[0].len, 8);
    ASSERT_TRUE(deck_view_card(deck, 1, card, reason)) << reason;
    ASSERT_EQ(card.links.size(), 1u);
    EXPECT_EQ(card.links[0].target, TARGET_NEXT);
    std::string text, name;
    ASSERT_TRUE(deck_view_card_text(deck, 0, text));
    EXPECT_EQ(text, "ab the link cd\nsecond line, longer\n");
    ASSERT_TRUE(deck_view_card_name(deck, 1, name));
    EXPECT_EQ(name, "two");
}

TEST_F(DeckViewTest, TheMenuAndItsHotKeys) {
    EXPECT_EQ(deck.card_count, 2);
    EXPECT_EQ(deck.menu.line, "Home  Quit");
    ASSERT_EQ(deck.menu.links.size(), 2u);
    EXPECT_EQ(deck.menu.links[1].col, 6);
    EXPECT_EQ(deck.menu.links[1].target, TARGET_QUIT);
    EXPECT_EQ(deck.menu.hot_keys, (std::vector<uint8_t>{0x23, 0x10}));  // the scan codes of H and Q
}

TEST_F(DeckViewTest, ACardBeyondTheDeckAndTheDirectory) {
    ViewCard card;
    card.name = "kept";
    std::string reason, text;
    EXPECT_FALSE(deck_view_card(deck, 2, card, reason));
    EXPECT_EQ(reason, "card 2: there is no such card");
    EXPECT_EQ(card.name, "kept");  // unchanged
    EXPECT_FALSE(deck_view_card_text(deck, 2, text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(deck_view_dir(deck), dir.path);
}

}  // namespace
