// HTML text of deck bytes: what HTML would read as markup is escaped, code
// page 437 comes out as the PC's glyphs in UTF-8, and paths as URL text.
#include <gtest/gtest.h>

#include "deckdump/html_text.h"

namespace {

TEST(HtmlText, EscapesMarkupAndShowsEveryByteAsItsGlyph) {
    struct Case {
        std::string bytes;
        std::string html;
    };
    const Case cases[] = {
        {"plain text 0-9", "plain text 0-9"},
        {"<b>&amp;\"x\"='y'", "&lt;b&gt;&amp;amp;&quot;x&quot;=&#39;y&#39;"},
        {"\xC9\xCD\xBB\xBA\xC8\xBC", "\u2554\u2550\u2557\u2551\u255A\u255D"},  // double frame
        {"\xB0\xB1\xB2\xDB\xDC\xDF", "\u2591\u2592\u2593\u2588\u2584\u2580"},  // shades, blocks
        {"\x82\x84\xE1\xF0\xFB", "\u00E9\u00E4\u00DF\u2261\u221A"},
        // Control bytes as the PC's pictures, NUL as the null symbol; none of
        // them is left as a control character HTML refuses.
        {std::string("\x01\x09\x0A\x0D\x1B\x7F", 6), "\u263A\u25CB\u25D9\u266A\u2190\u2302"},
        {std::string("a\0b", 3), "a\u2400b"},
        {"\xFF", "\u00A0"},
    };
    for (const Case &c : cases) EXPECT_EQ(html_text(c.bytes), c.html) << c.bytes;
}

TEST(HtmlText, HrefKeepsUnreservedCharactersAndFolders) {
    EXPECT_EQ(html_href("files/read-me_1.0~x.txt"), "files/read-me_1.0~x.txt");
    EXPECT_EQ(html_href("a b#c?d%e:f\"g"), "a%20b%23c%3Fd%25e%3Af%22g");
    EXPECT_EQ(html_href("../docs/\x82t\xE9.txt"), "../docs/%82t%E9.txt");
}

}  // namespace
