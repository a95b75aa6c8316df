// The text helpers of mdcards: the anchors GitHub gives headings, numbered
// when they repeat, and widths counted in characters.
#include "mdcards/text.h"

#include <gtest/gtest.h>

namespace {

TEST(MdcardsText, AnchorsAsGitHubFormsThem) {
    const struct {
        const char *heading, *anchor;
    } cases[] = {
        {"Set-up: the two commands", "set-up-the-two-commands"},
        {"What's new?", "whats-new"},
        {"C++ API", "c-api"},
        {"  Two  blanks ", "--two--blanks-"},
        {"snake_case and CamelCase", "snake_case-and-camelcase"},
        {"Héading Ünïcode", "héading-ünïcode"},
        {"Quotes \u201Cand\u201D dashes \u2014 gone", "quotes-and-dashes--gone"},
        {"`code` *emphasis*", "code-emphasis"},
        {"!!!", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(text_anchor(c.heading), c.anchor) << c.heading;
}

TEST(MdcardsText, RepeatedAnchorsAreNumbered) {
    // The set remembers anchors across calls, so the order of the calls below decides the results.
    AnchorSet set;
    EXPECT_EQ(text_anchor_unique(set, "usage"), "usage");
    EXPECT_EQ(text_anchor_unique(set, "usage"), "usage-1");
    // The second call already gave out "usage-1", so a heading with that very text gets a suffix
    // of its own.
    EXPECT_EQ(text_anchor_unique(set, "usage-1"), "usage-1-1");
    EXPECT_EQ(text_anchor_unique(set, "usage"), "usage-2");
}

TEST(MdcardsText, WidthAndPrefixCountCharacters) {
    // Seven bytes of UTF-8, but four characters.
    EXPECT_EQ(text_width("a\u2500b\u00E9"), 4u);
    EXPECT_EQ(text_prefix("\u2500\u2500xyz", 3), "\u2500\u2500x");
    EXPECT_EQ(text_cp437(U'\u2500'), 0xC4);
    EXPECT_EQ(text_cp437(U'\u4E00'), '?');
    EXPECT_TRUE(text_all_cp437("caf\u00E9"));
    EXPECT_FALSE(text_all_cp437("\u263A"));  // a face: the link code 01h
}

}  // namespace
