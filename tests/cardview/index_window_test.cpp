// The keyword index window in the viewer: typing narrows, the moves, Enter
// goes as a link does and "," after it, the window on a small table, the
// mouse, what it draws, and a deck without keywords.
#include "cardview/index_window.h"

#include <gtest/gtest.h>

#include "cardview/notice_window.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "tests/cardview/keyword_fixture.h"
#include "tests/cardview/page_fixture.h"

namespace {

using fixture::ViewerOn;

struct IndexWindowTest : keyword_deck::KeywordDeck {
    // The window's state; a failure (and an empty state) when it is not open.
    const IndexWindow &index() {
        const IndexWindow *w = index_window_of(v.window);
        EXPECT_NE(w, nullptr) << "the index is not open";
        static const IndexWindow none;
        return w ? *w : none;
    }
    std::string selected() {
        DeckKeyword k;
        return keyword_at(v.keywords, deck, index().selected, k) ? k.text : "(none)";
    }
    void type(const std::string &text) {
        for (char c : text) keys({key_for_char(static_cast<uint8_t>(c))});
    }
};

TEST_F(IndexWindowTest, TypingNarrowsAndEnterGoesAsALink) {
    keys({key_for_char('i')});
    ASSERT_EQ(v.window.mode, &INDEX_WINDOW);
    ASSERT_EQ(index().rows.size(), static_cast<size_t>(INDEX_LIST_ROWS));
    EXPECT_EQ(index().rows[0].keyword, "aaa00");
    EXPECT_EQ(index().rows[0].card, "card000");
    type("WOrd1");
    EXPECT_EQ(index().typed, "WOrd1");
    EXPECT_TRUE(index().typed_found);
    ASSERT_EQ(index().matches.size(), 50u);  // word100 to word149, nothing else holds it
    EXPECT_EQ(index().rows[0].keyword, "word100");  // the first match is the first row
    type("x");
    EXPECT_FALSE(index().typed_found);  // nothing holds it: the matches stay
    EXPECT_EQ(selected(), "word100");
    keys({KEY_BACKSPACE, KEY_DOWN, KEY_DOWN});
    EXPECT_EQ(index().typed, "WOrd1");  // moves go through the matches
    EXPECT_EQ(selected(), "word102");
    keys({KEY_END});
    EXPECT_EQ(selected(), "word149");
    keys({KEY_HOME, KEY_DOWN, KEY_DOWN});
    keys({KEY_ENTER});
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, 102);
    keys({KEY_BACKSPACE});  // back, as after a link
    EXPECT_EQ(v.card.number, 0);
    keys({key_for_char('i')});  // opens on the keyword gone to, scrolled just far enough
    EXPECT_EQ(selected(), "word102");
    EXPECT_EQ(index().rows.back().keyword, "word102");
    EXPECT_FALSE(index().fits);
    keys({KEY_END});
    EXPECT_EQ(selected(), "word149");
    EXPECT_EQ(index().rows.back().keyword, "word149");
    keys({KEY_HOME, KEY_PGDN});
    EXPECT_EQ(selected(), walk[INDEX_LIST_ROWS - 1].text);
    keys({KEY_ESC});
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, 0);
}

TEST_F(IndexWindowTest, CommaGoesThroughTheEqualKeywordsInTheTablesOrder) {
    keys({key_for_char(',')});
    EXPECT_EQ(v.status, "No keyword gone to yet: i opens the keyword index");
    keys({key_for_char('i')});
    type("same");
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

// The wheel moves the selection three rows; a click on a row goes to its
// card; the close glyph and a click outside the rows.
TEST_F(IndexWindowTest, TheMouse) {
    keys({key_for_char('i')});
    viewer_mouse(v, MOUSE_WHEEL_DOWN, 40, 12);
    EXPECT_EQ(selected(), walk[3].text);
    viewer_mouse(v, MOUSE_WHEEL_UP, 40, 12);
    EXPECT_EQ(selected(), walk[0].text);
    viewer_mouse(v, MOUSE_LEFT_DOWN, INDEX_X, INDEX_Y + 3);  // the frame: nothing
    EXPECT_EQ(v.window.mode, &INDEX_WINDOW);
    viewer_mouse(v, MOUSE_LEFT_DOWN, INDEX_X + 5, INDEX_Y + 1 + 2);  // the third row
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, walk[2].card);
    keys({key_for_char('i')});
    viewer_mouse(v, MOUSE_LEFT_DOWN, INDEX_X + 1, INDEX_Y);
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.card.number, walk[2].card);
}

// The bar beside the list: an arrow moves a line (held, again and again),
// the track a page as PgDn does.
TEST_F(IndexWindowTest, TheBarMovesAndAHeldArrowRepeats) {
    keys({key_for_char('i')});
    const int bar = INDEX_X + INDEX_WIDTH - 1, down = INDEX_Y + INDEX_LIST_ROWS;
    viewer_mouse(v, MOUSE_LEFT_DOWN, bar, down);
    EXPECT_EQ(selected(), walk[1].text);
    for (int i = 0; i < VIEW_HOLD_DELAY + 1; ++i) viewer_mouse(v, MOUSE_LEFT_HELD, bar, down);
    EXPECT_EQ(selected(), walk[3].text);
    viewer_mouse(v, MOUSE_LEFT_UP, bar, down);
    viewer_mouse(v, MOUSE_LEFT_DOWN, bar, down - 1);  // the track below the thumb
    EXPECT_EQ(selected(), walk[3 + INDEX_LIST_ROWS - 1].text);
    EXPECT_EQ(v.window.mode, &INDEX_WINDOW);
}

TEST(IndexWindowDeck, ADeckWithoutKeywordsSaysSo) {
    ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\n!$srch!find!\n#end\n"));
    on.keys({KEY_ENTER});
    EXPECT_EQ(on.v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(on.v.window), "This deck has no keyword index.");
}

// A table that fits the window is shown whole from its first keyword, also
// when the window opens on a keyword gone to, and needs no smart bar.
TEST(IndexWindowDeck, ASmallTableIsShownWholeFromItsStart) {
    ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card start welcome hello\nHello\n#end\n"
                                    "#card more other second\nOther\n#end\n"));
    on.keys({key_for_char('i')});
    for (char c : std::string("sec")) on.keys({key_for_char(static_cast<uint8_t>(c))});
    on.keys({KEY_ENTER});
    ASSERT_EQ(on.v.card.number, 1);
    on.keys({key_for_char('i')});
    const IndexWindow *w = index_window_of(on.v.window);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->rows.size(), 4u);
    EXPECT_EQ(w->rows[0].keyword, "hello");
    EXPECT_TRUE(w->rows[2].place == w->selected);
    EXPECT_EQ(w->rows[2].keyword, "second");
    EXPECT_TRUE(w->fits);
}

// The window drawn: its title, a row with the keyword and the card's name,
// the typed text with the note when nothing begins so, the selected row in
// the hot colour, and its keys on the last row.
struct IndexWindowPage : page::Drawn {};

TEST_F(IndexWindowPage, TheWindowDrawn) {
    ASSERT_NO_FATAL_FAILURE(open("#card start welcome hello\nHello\n#end\n#card more other second\nOther\n#end\n"));
    keys({key_for_char('i'), key_for_char('o')});
    draw();
    EXPECT_EQ(headless_chars(INDEX_X + 25, INDEX_Y, 13), "Keyword index");
    // "other" begins with o: the first row, selected; "hello" holds it after.
    const int cols = INDEX_KEYWORD_COLS;
    EXPECT_EQ(headless_chars(INDEX_X + 1, INDEX_Y + 1, cols + 4), " other" + std::string(cols - 6, ' ') + "more");
    EXPECT_EQ(headless_attrs(INDEX_X + 1, INDEX_Y + 1, 1), "70");  // selected: the hot colour
    EXPECT_EQ(headless_chars(INDEX_X + 1, INDEX_Y + 2, cols + 5), " hello" + std::string(cols - 6, ' ') + "start");
    EXPECT_EQ(headless_attrs(INDEX_X + 1, INDEX_Y + 2, 1), "17");
    EXPECT_EQ(headless_chars(INDEX_X + 1, INDEX_Y + 1 + INDEX_LIST_ROWS + 1, 9), " Find: o ");
    EXPECT_EQ(headless_chars(0, 24, 14), " Type to find ");
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    EXPECT_EQ(col, INDEX_X + 2) << "the cursor on the selected line";
    EXPECT_EQ(row, INDEX_Y + 1);
    keys({key_for_char('z')});
    draw();
    EXPECT_EQ(page::row_of(" Find: oz   (no keyword or card name holds it)"), INDEX_Y + 1 + INDEX_LIST_ROWS + 1);
}

// Typing finds an entry by any part of it: a word in the middle of a keyword
// of several words, a blank for "_" or "-", a card's name; those that begin
// with the text first.
TEST(IndexWindowDeck, TypingFindsAnyPartOfAnEntry) {
    ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card intro getting_started_guide\nIntro\n#end\n"
                                    "#card other x-ray_tube\nOther\n#end\n"
                                    "#card theory the_end\nTheory\n#end\n"));
    auto typed = [&](const std::string &text) {
        on.keys({key_for_char('i')});
        for (char c : text) on.keys({key_for_char(static_cast<uint8_t>(c))});
        const IndexWindow *w = index_window_of(on.v.window);
        std::vector<std::string> rows;
        if (w)
            for (const IndexRow &r : w->rows) rows.push_back(r.keyword);
        return rows;
    };
    EXPECT_EQ(typed("START"), std::vector<std::string>{"getting_started_guide"});
    on.keys({KEY_ENTER});
    EXPECT_EQ(on.v.card.number, 0);
    EXPECT_EQ(typed("ray tube"), std::vector<std::string>{"x-ray_tube"});
    on.keys({KEY_ENTER});
    EXPECT_EQ(on.v.card.number, 1);
    EXPECT_EQ(typed("x ray"), std::vector<std::string>{"x-ray_tube"});
    on.keys({KEY_ESC});
    // The keyword and the card's name that begin with it, then the name that holds it.
    EXPECT_EQ(typed("the"), (std::vector<std::string>{"the_end", "theory", "other"}));
    on.keys({KEY_DOWN, KEY_ENTER});
    EXPECT_EQ(on.v.card.number, 2) << "a card's name goes to its card";
    EXPECT_EQ(typed("intro"), std::vector<std::string>{"intro"});
    on.keys({KEY_ESC});
    EXPECT_EQ(typed("getting_started_guide"), std::vector<std::string>{"getting_started_guide"})
        << "a card name that is its own card's keyword is listed once";
}

}  // namespace
