// The mdcards program on real documentation: this project's README and a set
// of linked Markdown files written by others, converted and compiled into
// decks that decklib's reader reads back whole, every link between the files
// resolved and every paragraph's words found in the cards; the compiler's
// messages named by Markdown lines; a documentation set too big for one
// deck; the command line.
#include <gtest/gtest.h>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "decklib/deck_reader.h"
#include "decklib/result_code.h"
#include "tests/support/test_files.h"

namespace {

const std::string MDCARDS = BIN_DIR "/mdcards";

// Every card of the deck as decklib's reader loads it; a fault fails the test.
std::vector<DeckCard> load_cards(const std::string &path) {
    auto deck = std::make_unique<DeckFile>();
    std::vector<DeckCard> cards;
    EXPECT_EQ(reader_open(*deck, path), RC_OK) << path;
    DeckFaults faults;
    reader_check_fixed(*deck, faults);
    for (uint16_t i = 0; i < deck->deck_header.card_count; i++) {
        DeckCard card;
        EXPECT_TRUE(reader_load_card(*deck, i, card, faults)) << card.name;
        cards.push_back(std::move(card));
    }
    for (const DeckFault &f : faults) ADD_FAILURE() << path << ": " << f.text;
    reader_close(*deck);
    return cards;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Words as the paragraph check compares them: runs of ASCII letters and
// digits, in lower case (other characters may come out otherwise on a card).
void add_words(const std::string &text, std::vector<std::string> &out) {
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(word);
}

void literal_text(cmark_node *node, std::string &out) {
    for (cmark_node *c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
        const cmark_node_type type = cmark_node_get_type(c);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE) out += std::string(" ") + cmark_node_get_literal(c) + " ";
        else if (type != CMARK_NODE_HTML_INLINE) literal_text(c, out);
    }
}

// The words of each paragraph of a Markdown file, with its line.
std::vector<std::pair<int, std::vector<std::string>>> paragraphs_of(const std::string &markdown) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, markdown.data(), markdown.size());
    cmark_node *doc = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    std::vector<std::pair<int, std::vector<std::string>>> out;
    cmark_iter *iter = cmark_iter_new(doc);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        if (ev != CMARK_EVENT_ENTER || cmark_node_get_type(node) != CMARK_NODE_PARAGRAPH) continue;
        std::string text;
        literal_text(node, text);
        std::vector<std::string> words;
        add_words(text, words);
        if (!words.empty()) out.emplace_back(cmark_node_get_start_line(node), words);
    }
    cmark_iter_free(iter);
    cmark_node_free(doc);
    return out;
}

// The words of the deck's cards in card order, their link texts included.
std::vector<std::string> deck_words(const std::vector<DeckCard> &cards) {
    std::vector<std::string> words;
    for (const DeckCard &card : cards)
        for (const DeckLine &line : card.lines) {
            std::string text;
            for (const LineItem &item : line.items) text += item.text;
            text += ' ';
            add_words(text, words);
        }
    return words;
}

// Checks that each paragraph's words stand in the deck in their order, near
// one another (a link's address may stand between them, a card's title where
// a long paragraph goes on on the next card), and after the paragraphs before
// it. Returns the number of paragraphs checked.
size_t expect_paragraphs_kept(const std::vector<std::string> &files, const std::vector<std::string> &deck) {
    size_t cursor = 0, checked = 0;
    for (const std::string &file : files) {
        for (const auto &[line, words] : paragraphs_of(test_files::read_file(file))) {
            const size_t span = 4 * words.size() + 60;
            bool found = false;
            for (size_t start = cursor; start < deck.size() && !found; start++) {
                if (deck[start] != words[0]) continue;
                size_t at = start + 1, k = 1;
                for (; k < words.size() && at < deck.size() && at < start + span; at++)
                    if (deck[at] == words[k]) k++;
                if (k == words.size()) {
                    found = true;
                    cursor = start + 1;
                }
            }
            EXPECT_TRUE(found) << file << ":" << line << ": a paragraph not in the deck, from \"" << words[0] << "\"";
            checked++;
        }
    }
    return checked;
}

// Anchors as GitHub forms them from the ASCII headings of a Markdown file
// (written out here apart from the program's own).
std::vector<std::string> heading_anchors(const std::string &path) {
    std::vector<std::string> anchors;
    for (const std::string &line : lines_of(test_files::read_file(path))) {
        static const std::regex heading("^#{1,6} +(.*?) *$");
        std::smatch m;
        if (!std::regex_match(line, m, heading)) continue;
        std::string anchor;
        for (char c : m[1].str()) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            else if (c == ' ')
                anchor += '-';
        }
        anchors.push_back(anchor);
    }
    return anchors;
}

std::vector<std::string> md_files_in(const std::string &dir) {
    std::vector<std::string> files;
    for (const std::string &name : test_files::dir_names(dir))
        if (name.size() > 3 && name.substr(name.size() - 3) == ".md") files.push_back(dir + "/" + name);
    return files;
}

// ---- this project's README ------------------------------------------------

TEST(Mdcards, ThisReadmeCompilesWithoutError) {
    test_files::WorkDir dir("mdcards_readme");
    const std::string readme = PROJECT_SOURCE_DIR "/README.md";
    test_files::RunResult run =
        test_files::run_program(dir.path, MDCARDS, {readme, "-o", dir / "readme.txt", "--deck", dir / "readme.dck"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Errors         : 0\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find(": error:"), std::string::npos) << run.err;
    const std::vector<DeckCard> cards = load_cards(dir / "readme.dck");
    size_t card_lines = 0;
    for (const std::string &line : lines_of(test_files::read_file(dir / "readme.txt")))
        if (line.rfind("#card ", 0) == 0) card_lines++;
    ASSERT_EQ(cards.size(), card_lines);
    EXPECT_EQ(cards.front().name, "contents");
    EXPECT_EQ(cards.back().name, "index");
    // The contents card links every other card but the index and the parts
    // that continue a section.
    std::set<int> linked;
    for (const DeckLine &line : cards.front().lines)
        for (const LineItem &item : line.items)
            if (item.link) linked.insert(item.target);
    for (size_t i = 1; i + 1 < cards.size(); i++) {
        bool continues = false;
        for (const DeckLine &line : cards[i].lines)
            for (const LineItem &item : line.items)
                if (item.link && item.text == "Back") continues = true;
        EXPECT_EQ(linked.count(static_cast<int>(i)), continues ? 0u : 1u) << cards[i].name;
    }
    EXPECT_GT(expect_paragraphs_kept({readme}, deck_words(cards)), 100u);
}

// ---- a documentation set written by others ----------------------------------

// Node.js's guides for its contributors, as Debian's nodejs installs them:
// about fifty files that link one another's headings.
const std::string NODE_DOCS = "/usr/share/doc/nodejs/contributing";

TEST(Mdcards, RealDocumentationSetLinksAndParagraphs) {
    std::vector<std::string> files = md_files_in(NODE_DOCS);
    for (const std::string &f : md_files_in(NODE_DOCS + "/maintaining")) files.push_back(f);
    ASSERT_GE(files.size(), 40u) << "the documentation set of Debian's nodejs is missing";
    test_files::WorkDir dir("mdcards_real");
    std::vector<std::string> args = files;
    args.insert(args.end(), {"-o", dir / "node.txt", "--deck", dir / "node.dck"});
    test_files::RunResult run = test_files::run_program(dir.path, MDCARDS, args);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Errors         : 0\n"), std::string::npos);
    EXPECT_EQ(run.err.find(": error:"), std::string::npos);
    // Every card link of the source reached its card.
    EXPECT_EQ(run.err.find("Unknown link"), std::string::npos) << run.err;

    // A link is reported missing only where its target is not there: a file
    // of the source tree the package does not install, or a heading that the
    // file does not have.
    size_t missing = 0;
    static const std::regex reported("^(.*\\.md):([0-9]+): warning: link target '([^'#]*)(#([^']*))?' not found$");
    for (const std::string &line : lines_of(run.err)) {
        std::smatch m;
        if (!std::regex_match(line, m, reported)) continue;
        missing++;
        const std::string from = m[1], path = m[3], fragment = m[5];
        const std::string dir_of = from.substr(0, from.rfind('/'));
        const std::string target = path.empty() ? from : dir_of + "/" + path;
        struct stat st;
        if (::stat(target.c_str(), &st) != 0) continue;  // not there: rightly reported
        const std::vector<std::string> anchors = heading_anchors(target);
        EXPECT_EQ(std::find(anchors.begin(), anchors.end(), fragment), anchors.end()) << line;
    }
    EXPECT_LT(missing, 40u);

    // The links between the files: each one written as [text](file.md#anchor)
    // to a heading that is there became a link to a card.
    const std::vector<DeckCard> cards = load_cards(dir / "node.dck");
    size_t card_links = 0;
    for (const DeckCard &card : cards)
        for (const DeckLine &line : card.lines)
            for (const LineItem &item : line.items)
                if (item.link && item.target >= 0) card_links++;
    size_t written = 0;
    static const std::regex internal("\\]\\(((\\./)?[a-z0-9_-]+\\.md)?(#[a-z0-9_-]+)?\\)");
    for (const std::string &f : files) {
        const std::string text = test_files::read_file(f);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), internal); it != std::sregex_iterator(); ++it)
            if ((*it)[1].matched || (*it)[3].matched) written++;
    }
    EXPECT_GT(written, 50u);
    EXPECT_GE(card_links, written + cards.size() - 2);  // the contents card links each section too

    EXPECT_GT(expect_paragraphs_kept(files, deck_words(cards)), 1500u);
}

// ---- messages, limits and the command line ----------------------------------

// The compiler's messages name Markdown lines, in front and in their text:
// the card source they were about is gone. A heading's line in the contents
// and the index is named by the heading, with the card; a line of mdcards'
// own making (the title) by the deck.
TEST(Mdcards, CompilerMessagesNameTheMarkdownLine) {
    test_files::WorkDir dir("mdcards_messages");
    // Line 5 fills a card line of 76 characters, so line 6 starts the next.
    const std::string line5 = "A face \u263A and words that fill this card line up to its very end, all 76 of it";
    ASSERT_EQ(line5.size() - 2, 76u);  // the face takes three bytes
    test_files::write_file(dir / "m.md", "# Title\n\nFirst paragraph.\n\n" + line5 +
                                             "\nCJK \u4E00 there.\n\n## Smile \u263A\n\nText.\n");
    test_files::RunResult run =
        test_files::run_program(dir.path, MDCARDS, {"m.md", "--title", "T\u263A", "--deck", "m"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string face = "Character '\u263A' (U+263A) on ";
    const std::string control = " would be a control code, '?' substituted";
    EXPECT_EQ(lines_of(run.err),
              (std::vector<std::string>{
                  "m.dck: warning: " + face + "a line before the first card (the files' names, the title)" + control,
                  "m.md:8: warning: " + face + "line 8 of m.md (in the contents card)" + control,
                  "m.md:5: warning: " + face + "line 5 of m.md" + control,
                  "m.md:6: warning: Character '\u4E00' (U+4E00) on line 6 of m.md is not in code page 437, '?' "
                  "substituted",
                  "m.md:8: warning: " + face + "line 8 of m.md" + control,
                  "m.md:8: warning: " + face + "line 8 of m.md (in the index card)" + control,
              }))
        << run.err;
    EXPECT_TRUE(test_files::path_exists(dir / "m.dck"));
}

TEST(Mdcards, TooManyCardsForADeckSaysWhatToDo) {
    test_files::WorkDir dir("mdcards_limit");
    std::string markdown = "# Big\n\n";
    for (int i = 0; i < 4100; i++) markdown += "## Part " + std::to_string(i) + "\n\nText.\n\n";
    test_files::write_file(dir / "big.md", markdown);
    test_files::RunResult run = test_files::run_program(dir.path, MDCARDS, {"big.md", "--deck", "big.dck"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "mdcards: error: the documentation makes 4135 cards; a deck holds at most 4096. Start cards at "
              "fewer heading levels (--split-level 1) or make one deck per file.\n");
    EXPECT_FALSE(test_files::path_exists(dir / "big.dck"));
    // The contents and the index take parts of their own: 4101 sections, 17
    // cards each. At level 1 the same file is one card (and its parts).
    run = test_files::run_program(dir.path, MDCARDS, {"--split-level", "1", "big.md", "--deck", "big.dck"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(test_files::path_exists(dir / "big.dck"));
}

// More distinct heading words than a keyword table of two levels holds: the
// cards keep the keywords that fit it, and the deck compiles.
TEST(Mdcards, ManyKeywordsStillMakeADeck) {
    test_files::WorkDir dir("mdcards_keywords");
    std::string markdown;
    for (int i = 0; i < 3000; i++)
        markdown += "## Heading" + std::to_string(i) + " Lengthywordnumber" + std::to_string(i) + "\n\nText.\n\n";
    test_files::write_file(dir / "k.md", markdown);
    test_files::RunResult run = test_files::run_program(dir.path, MDCARDS, {"k.md", "--deck", "k.dck"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
}

TEST(Mdcards, CommandLine) {
    test_files::WorkDir dir("mdcards_cli");
    test_files::write_file(dir / "a.md", "# A\n\nText.\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err_start;
    } cases[] = {
        {{}, 1, "Usage: mdcards [options] FILE.md...\n"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
        {{"--width", "10", "a.md"}, 1, "mdcards: --width 10: out of range\n"},
        {{"--split-level", "7", "a.md"}, 1, "mdcards: --split-level 7: out of range\n"},
        {{"a.md", "--deck"}, 1, "mdcards: --deck needs a value\n"},
        {{"-x", "a.md"}, 1, "mdcards: unknown option -x\n"},
        {{"nothere.md"}, 1, "mdcards: cannot read nothere.md: No such file or directory\n"},
        {{"."}, 1, "mdcards: cannot read .: not a regular file\n"},
        {{"a.md", "-o", "./a.md"}, 1, "mdcards: -o ./a.md would replace the Markdown file a.md\n"},
        {{"a.md", "--deck", "a.md"}, 1, "mdcards: --deck a.md would replace the Markdown file a.md\n"},
        {{"a.md"}, 0, ""},
    };
    for (const auto &c : cases) {
        test_files::RunResult run = test_files::run_program(dir.path, MDCARDS, c.args);
        EXPECT_EQ(run.status, c.status) << c.err_start;
        EXPECT_EQ(run.err.substr(0, c.err_start.size()), c.err_start);
        if (c.status == 0) {
            EXPECT_EQ(run.err, "");
        }
    }
    EXPECT_EQ(test_files::read_file(dir / "a.md"), "# A\n\nText.\n");
    EXPECT_NE(test_files::run_program(dir.path, MDCARDS, {"--help"}).out.find("--split-level N"), std::string::npos);
    EXPECT_EQ(test_files::run_program(dir.path, MDCARDS, {"--version"}).out, "mdcards (helpkit) 1.0\n");
    // The card source on standard output, or in the file -o names.
    test_files::RunResult out = test_files::run_program(dir.path, MDCARDS, {"--title", "Mine!", "a.md"});
    EXPECT_NE(out.out.find("\n#deck title Mine\\!\n"), std::string::npos) << out.out;
    EXPECT_EQ(test_files::run_program(dir.path, MDCARDS, {"a.md", "-o", "a.txt", "--title", "Mine!"}).out, "");
    EXPECT_EQ(test_files::read_file(dir / "a.txt"), out.out);
}

}  // namespace
