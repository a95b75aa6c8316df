// Markdown into card source: each construct as a small fixture and the card
// lines it gives, links between headings and files, keywords, the contents
// card, and sections too long for one card split into linked parts.
#include "mdcards/cards.h"
#include "mdcards/markdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct Converted {
    MdSet set;
    DeckPlan plan;
    CardSource source;
};

void convert(Converted &out, const Files &files, int split_level = 2, size_t width = 76) {
    md_reserve_name(out.set, CARDS_CONTENTS);
    md_reserve_name(out.set, CARDS_INDEX);
    for (const auto &[name, text] : files) md_add_file(out.set, name, text);
    MdOptions options;
    options.split_level = split_level;
    options.width = width;
    md_convert(out.set, options);
    CardsOptions cards;
    cards.width = width;
    out.plan = cards_plan(out.set, cards);
    out.source = cards_write(out.set, out.plan);
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of the card named `name` in the source, its card line first.
std::vector<std::string> card_lines(const std::string &source, const std::string &name) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &line : lines_of(source)) {
        if (line == "#card " + name || line.rfind("#card " + name + " ", 0) == 0) in = true;
        if (!in) continue;
        if (line == "#end") break;
        out.push_back(line);
    }
    return out;
}

// The text of a one-file document without a heading: the card's lines after
// its title (the file's name, underlined) and the blank line below it.
std::vector<std::string> body(const std::string &markdown, size_t width = 76) {
    Converted c;
    convert(c, {{"t.md", markdown}}, 2, width);
    std::vector<std::string> lines = card_lines(c.source.text, "t");
    if (lines.size() < 4) return lines;
    return std::vector<std::string>(lines.begin() + 4, lines.end());
}

using Lines = std::vector<std::string>;

TEST(MdcardsConvert, ConstructsGiveTheirCardLines) {
    const std::string rule76(76 * 3, ' ');
    std::string rule;
    for (int i = 0; i < 30; i++) rule += "\u2500";
    const struct {
        const char *what;
        std::string markdown;
        Lines lines;
    } cases[] = {
        {"paragraph wrapped", "one two three four five six seven eight nine ten eleven twelve",
         {"one two three four five six", "seven eight nine ten eleven", "twelve"}},
        {"paragraphs", "first\nstill first\n\nsecond", {"first still first", "", "second"}},
        {"emphasis and code spans", "Use *this* and **that** with `x = 1`, done.",
         {"Use this and that with", "`x = 1`, done."}},
        {"link marker and command character", "Wow! so\n#hash starts a line", {"Wow\\! so #hash starts a line"}},
        {"command character first", "#hash first", {" #hash first"}},
        {"hard break", "one  \ntwo\\\nthree", {"one", "two", "three"}},
        {"bullets nested", "- a\n- b\n  - c\n    - d\n- e", {"- a", "- b", "  * c", "    + d", "- e"}},
        {"numbers", "3. x\n4. y\n\n   more of y", {"3. x", "", "4. y", "", "   more of y"}},
        {"two lists", "- a\n\n1) b", {"- a", "", "1) b"}},
        {"block quote", "> quoted\n> text\n>\n> again", {"> quoted text", ">", "> again"}},
        {"quote in a list", "- item\n  > said", {"- item", "  > said"}},
        {"thematic break", "***", {rule}},
        {"code block, tab expanded", "```c\nint\tx;\n#include <a!>\n```", {"  int     x;", "  #include <a\\!>"}},
        {"indented code", "    a  b\n\n    c", {"  a  b", "", "  c"}},
        {"table", "| a | bb |\n|---|--:|\n| 1 | 2 |\n| 333 | |",
         {"a   \u2502 bb", "\u2500\u2500\u2500\u2500\u253C\u2500\u2500\u2500", "1   \u2502  2", "333 \u2502"}},
        {"table wider than the card", "| aaaa bbbb cccc dddd eeee ffff | x |\n|--|--|\n| e | f |",
         {"aaaa bbbb cccc dddd eeee   \u2502 x", "ffff                       \u2502", rule.substr(0, 26 * 3) + "\u2500\u253C\u2500\u2500",
          "e                          \u2502 f"}},
        {"image", "See ![the logo](logo.png).", {"See [image: the logo]."}},
        {"link elsewhere", "Read [site](https://x.org/a).", {"Read site <https://x.org/a>."}},
        {"autolink", "At https://example.org or <mail@example.org>.", {"At https://example.org or", "mail@example.org."}},
        {"strikethrough", "~~old~~ new", {"~old~ new"}},
        {"deeper heading", "### Sub *part*\ntext", {"Sub part", "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500", "", "text"}},
        {"html", "<p align=\"center\">Centred <b>words</b></p>\n\n<!-- a comment -->", {"Centred words"}},
        {"backslash before a marker", "a\\\\!b", {"a\\\\!b"}},
        {"backslash before a link", "C:\\\\[x](t.md) and [y\\\\](t.md)", {"C:\\ !t!x! and !t!y\\ !"}},
    };
    for (const auto &c : cases) EXPECT_EQ(body(c.markdown, 30), c.lines) << c.what;
}

TEST(MdcardsConvert, LinksToHeadingsBecomeCardLinks) {
    Converted c;
    convert(c, {{"a.md", "# Alpha\n\nSee [the part](b.md#a-part), [b](b.md), [here](#alpha), [ref][r] and "
                         "[lost](#nowhere), [gone](missing.md).\n\n[r]: <b.md#second-part> \"title\"\n"},
                {"b.md", "# Beta\n\n## A part\n\n### Deep\n\nGo [back](a.md#alpha) or [deep](#deep) or "
                         "[up](./b.md#beta)\\!\n\n## Second part\n"}});
    EXPECT_EQ(card_lines(c.source.text, "alpha")[4],
              "See !a-part!the part!, !beta!b!, !alpha!here!, !second-part!ref! and lost <#nowhere>, gone "
              "<missing.md>.");
    EXPECT_EQ(c.set.warnings, (Lines{"a.md:3: warning: link target '#nowhere' not found",
                                     "a.md:3: warning: link target 'missing.md' not found"}));
    const Lines part = card_lines(c.source.text, "a-part");
    ASSERT_GE(part.size(), 8u);
    EXPECT_EQ(part[7], "Go !alpha!back! or !a-part!deep! or !beta!up!\\!");
}

// Anchors written in HTML are link targets as headings are: one that shows
// nothing right before a heading is that heading's card, one within a
// section is its card. An anchor alone before the first heading makes no
// card of its own.
TEST(MdcardsConvert, HtmlAnchorsAreLinkTargets) {
    Converted c;
    convert(c, {{"a.md", "<a name=\"top\" />\n\n# Alpha\n\nSee [x](#big-o), [y](b.md#inside), [z](#top), "
                         "[w](b.md#mid).\n\n<a name=\"big-o\"></a>\n\n## Complexity\n\ntext\n"},
                {"b.md", "# Beta\n\nSome <span id='mid'>words</span>.\n\n<A NAME=inside>\n\nmore\n\n## Next\n"}});
    EXPECT_EQ(card_lines(c.source.text, "alpha")[4], "See !complexity!x!, !beta!y!, !alpha!z!, !beta!w!.");
    EXPECT_TRUE(c.set.warnings.empty()) << c.set.warnings[0];
    Lines names;
    for (const PlannedCard &card : c.plan.cards) names.push_back(card.name);
    EXPECT_EQ(names, (Lines{"contents", "alpha", "complexity", "beta", "next", "index"}));
}

// A site generator's front matter is no text: no heading is made of it, and
// the lines after it keep their numbers. Without its closing line it is text.
TEST(MdcardsConvert, FrontMatterIsLeftOut) {
    Converted c;
    convert(c, {{"f.md", "---\nhide-toc: true\n---\n\n# Front\n\n[x](#nowhere)\n"},
                {"g.md", "---\nkey: value\n---  \r\n\n# G\n"},
                {"h.md", "---\nnot: closed\n\n# H\n"}});
    Lines names;
    for (const PlannedCard &card : c.plan.cards) names.push_back(card.name);
    EXPECT_EQ(names, (Lines{"contents", "front", "g", "h", "h-2", "index"}));  // h: the text before "# H"
    EXPECT_EQ(c.set.warnings, (Lines{"f.md:7: warning: link target '#nowhere' not found"}));
    const Lines h = card_lines(c.source.text, "h");
    EXPECT_NE(std::find(h.begin(), h.end(), "not: closed"), h.end());
}

TEST(MdcardsConvert, LinkTextAcrossLinesStaysALinkOnEach) {
    Converted c;
    convert(c, {{"t.md", "# T\n\nwords before [a long link text that wraps](#t) after"}}, 2, 30);
    const Lines card = card_lines(c.source.text, "t");
    ASSERT_EQ(card.size(), 6u);
    EXPECT_EQ(card[4], "words before !t!a long link text!");
    EXPECT_EQ(card[5], "!t!that wraps! after");
}

TEST(MdcardsConvert, CardNamesKeywordsAndTheContents) {
    Converted c;
    convert(c, {{"guide.md", "Intro text.\n\n# Guide\n\n<!-- keywords: tutorial, first-steps -->\n\n"
                             "## Install the kit\n\n## Usage\n\n### Options\n\n## Usage\n\n## Contents\n"},
                {"more.md", "# More on usage\n"}});
    Lines names;
    for (const PlannedCard &card : c.plan.cards) names.push_back(card.name);
    EXPECT_EQ(names, (Lines{"contents", "guide", "guide-2", "install-the-kit", "usage", "usage-1", "contents-2",
                            "more-on-usage", "index"}));
    EXPECT_EQ(card_lines(c.source.text, "guide-2")[0], "#card guide-2 Guide tutorial first-steps");
    // A keyword once in the deck: the second Usage and "usage" of More give none.
    EXPECT_EQ(card_lines(c.source.text, "usage-1")[0], "#card usage-1");
    EXPECT_EQ(card_lines(c.source.text, "more-on-usage")[0], "#card more-on-usage More");
    const Lines contents = card_lines(c.source.text, "contents");
    EXPECT_EQ(Lines(contents.begin() + 4, contents.end()),
              (Lines{"!guide!guide.md!", "  !guide-2!Guide!", "    !install-the-kit!Install the kit!",
                     "    !usage!Usage!", "    !usage-1!Usage!", "    !contents-2!Contents!", "",
                     "!more-on-usage!More on usage!"}));
    // Every card after a comment that names where it comes from.
    const Lines all = lines_of(c.source.text);
    for (size_t i = 0; i < all.size(); i++)
        if (all[i].rfind("#card ", 0) == 0) {
            EXPECT_EQ(all[i - 1].rfind("#rem ", 0), 0u) << all[i];
        }
    EXPECT_NE(c.source.text.find("#rem guide.md:7\n#card install-the-kit"), std::string::npos);
    EXPECT_NE(c.source.text.find("#deck title Guide\n"), std::string::npos);
    EXPECT_EQ(c.source.origins.size(), all.size());
}

// A section longer than a card holds: parts of at most 256 lines, each but the
// last ending in a link "Continued" to the next, which links "Back"; split
// between paragraphs, every paragraph kept.
TEST(MdcardsConvert, LongSectionsContinueOnMoreCards) {
    std::string markdown = "# Long\n\n";
    for (int i = 0; i < 300; i++) markdown += "Paragraph " + std::to_string(i) + " with some words.\n\n";
    Converted c;
    convert(c, {{"l.md", markdown}});
    std::vector<const PlannedCard *> parts;
    for (const PlannedCard &card : c.plan.cards)
        if (card.name.rfind("long", 0) == 0) parts.push_back(&card);
    ASSERT_EQ(parts.size(), 3u);
    int next_paragraph = 0;
    for (size_t p = 0; p < parts.size(); p++) {
        const Lines lines = card_lines(c.source.text, parts[p]->name);
        EXPECT_LE(lines.size() - 1, 256u);
        if (p + 1 < parts.size()) {
            EXPECT_EQ(lines.back(), "!" + parts[p + 1]->name + "!Continued!");
        }
        if (p > 0) {
            EXPECT_EQ(lines[1], "Long (continued)");
            EXPECT_EQ(lines[3], "!" + parts[p - 1]->name + "!Back!");
        }
        for (const std::string &line : lines)
            if (line.rfind("Paragraph ", 0) == 0) {
                EXPECT_EQ(line, "Paragraph " + std::to_string(next_paragraph) + " with some words.");
                next_paragraph++;
            }
    }
    EXPECT_EQ(next_paragraph, 300);
}

}  // namespace
