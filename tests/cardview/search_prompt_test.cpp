// The search prompt in the viewer: the highlight while typing, Enter keeping
// the search (n and N after it, each card a visit), Esc and Backspace going
// back to where the search started, a match out of sight scrolled to, an
// empty prompt repeating the search kept, and the prompt on the last row.
#include "cardview/search_prompt.h"

#include <gtest/gtest.h>

#include "cardview/view_search.h"
#include "screen/video.h"
#include "tests/cardview/needle_fixture.h"
#include "tests/cardview/page_fixture.h"

namespace {

using fixture::ViewerOn;
using needle_deck::shown;
using SearchPromptTest = needle_deck::NeedleDeck;

TEST_F(SearchPromptTest, PromptHighlightsWhileTypingAndEnterKeepsTheSearch) {
    keys({key_for_char('/')});
    ASSERT_EQ(v.window.mode, &SEARCH_PROMPT);
    type("nee");
    ASSERT_NE(search_prompt_of(v.window), nullptr);
    EXPECT_EQ(search_prompt_of(v.window)->typed, "nee");
    ASSERT_EQ(v.search.marks.size(), 2u);  // both lines of card 0
    EXPECT_EQ(v.search.marks[1], std::make_pair(1, 4));
    EXPECT_EQ(v.search.mark_len, 3u);
    type("dle");
    keys({KEY_ENTER});
    EXPECT_EQ(v.window.mode, nullptr);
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

TEST(SearchPromptPlace, EscGoesBackAndAMatchOutOfSightIsScrolledTo) {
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
    EXPECT_EQ(v.window.mode, nullptr);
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
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(v.search.pattern, "NEEDLE");
}

// The prompt on the last row over the hints, the cursor after its text, and
// the matches in the text colour reversed while typing.
struct SearchPromptPage : page::Drawn {};

TEST_F(SearchPromptPage, ThePromptOnTheLastRow) {
    ASSERT_NO_FATAL_FAILURE(open("#size 30 3\n#location 0 0\n#card one\nfind the word here\n#end\n"));
    draw();
    EXPECT_EQ(headless_chars(0, 24, 8), " F1 keys");
    keys({key_for_char('/'), key_for_char('w'), key_for_char('o')});
    draw();
    EXPECT_EQ(headless_chars(0, 24, 4), "/wo ");
    EXPECT_EQ(headless_attrs(0, 24, 1), "70");
    int col = 0, row = 0;
    video_get_cursor(&col, &row);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(headless_attrs(1 + 9, 1, 3), "71 71 17");  // "wor" of "word"
    keys({KEY_ESC});
    draw();
    EXPECT_EQ(headless_chars(0, 24, 8), " F1 keys");
    EXPECT_EQ(headless_attrs(1 + 9, 1, 1), "17");
    video_get_cursor(&col, &row);
    EXPECT_EQ(row, 5);  // back on the selected link: the menu's, under the three rows and the separator
}

}  // namespace
