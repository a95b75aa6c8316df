// Card compiler and link compiler: compiled link records, target resolution,
// centring and shifts, default links, the 4096-byte record limit and the
// messages, checked by decoding the stored records with the deck's code tree.
#include "compiler/card_compiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/commands.h"
#include "compiler/compilation.h"
#include "compiler/source_reader.h"
#include "deckwrite/card_index.h"
#include "decklib/deck_format.h"
#include "deckwrite/diag.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "deckwrite/store.h"
#include "tests/compiler/compiler_fixture.h"
#include "tests/support/deck_bytes.h"
#include "tests/support/deck_readback.h"
#include "tests/support/test_files.h"
#include "tests/support/line_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A decoded card record.
struct Card {
    int default_link = -1;
    int reserved = -1;
    int width = -1;
    int line_count = -1;
    std::string name;
    std::vector<std::string> lines;  // decoded, line feed included
};

// A fresh compilation whose deck store is on a temporary file, with a code
// of equal weights (8 bits a byte) and the given card names bound.
class CardCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(compiler_fixture::open_scratch_deck_store(run, "card_compiler_test_", path_));
        huff_reset();
        huff_build();
        bind({"intro", "Next", "intro", "index"});
    }
    void TearDown() override { compiler_fixture::close_scratch_deck_store(run, path_); }

    void bind(std::vector<std::string> names) {
        names_ = std::move(names);
        name_ptrs_.clear();
        for (const std::string &n : names_) name_ptrs_.push_back(n.c_str());
        card_compiler_bind_targets(run.links, name_ptrs_.data(), static_cast<int>(name_ptrs_.size()));
    }

    // Compiles `body` (the lines after a card line, which is line
    // card_line_) as card 0 and returns what it printed; the record is
    // decoded into `card`.
    std::string compile(const std::string &body, int w, int n, int c, Card &card, int expect = 0) {
        body_ = body;
        source_from_text(run.reader, body_.c_str());
        run.reader.line_number = card_line_;
        testing::internal::CaptureStdout();
        int r = card_compiler_compile(run, 0, "topic", w, n, c);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, expect);
        if (r == 0) card = decode(last_position());
        return out;
    }

    // The position the card compiler entered last, still in the open leaf page.
    uint32_t last_position() {
        const IndexPage &leaf = run.deck.card_index.leaf;
        EXPECT_GT(leaf.entry_count, 0);
        return leaf.entry_count ? leaf.entries[leaf.entry_count - 1] : 0;
    }

    Card decode(uint32_t position) {
        Bytes data;
        EXPECT_EQ(store_read_record(run.deck.store, position, data), 0);
        Card card;
        if (data.size() < 7) return card;
        EXPECT_LE(data.size(), size_t(CARD_RECORD_MAX));
        EXPECT_EQ(int(data.size()), card_compiler_last_record_length(run.builder));
        card.default_link = data[0];
        card.reserved = data[1];
        card.width = get_u16(&data[2]);
        card.line_count = get_u16(&data[4]);
        size_t at = 6;
        while (at < data.size() && data[at]) card.name.push_back(static_cast<char>(data[at++]));
        ++at;
        HuffTree tree;
        EXPECT_EQ(huff_write_tree(run.deck.store.file, CODE_TREE_POS), 0);
        EXPECT_EQ(oracle_read_tree(run.deck.store.file, tree), 0);
        while (at < data.size()) {
            std::vector<uint8_t> line;
            size_t used = 0;
            int32_t n = oracle_decode_line(tree, data.data() + at, data.size() - at, line, used);
            EXPECT_GT(n, 0);
            if (n <= 0) break;
            card.lines.emplace_back(line.begin(), line.end());
            at += used;
        }
        return card;
    }

    std::unique_ptr<Compilation> run_ = compiler_fixture::new_compilation();
    Compilation &run = *run_;
    int card_line_ = 0;
    std::string path_;
    std::string body_;
    std::vector<std::string> names_;
    std::vector<const char *> name_ptrs_;
};

// A compiled link record: 01h, the target, file data, 80h, the text, 03h.
std::string link(int16_t target, const std::string &text, const std::string &data = "") {
    return deck_bytes::compiled_link(target, text, data);
}

TEST_F(CardCompilerTest, CompiledLineLayout) {
    std::string out;
    uint32_t before = run.links.link_count;
    int n = card_compiler_links(run.links, run.diag, 1, "See \x01intro\x02the introduction\x03 here.\n", out);
    const char expected[] = "See \x01\x00\x00\x80the introduction\x03 here.\n";
    EXPECT_EQ(out, std::string(expected, sizeof expected - 1));
    EXPECT_EQ(n, int(out.size()));
    EXPECT_EQ(run.links.link_count, before + 1);
    // A line without links is copied with its line feed.
    EXPECT_EQ(card_compiler_links(run.links, run.diag, 1, "\n", out), 1);
    EXPECT_EQ(out, "\n");
}

TEST_F(CardCompilerTest, LinkTargetsResolve) {
    struct Case {
        const char *line;
        std::string compiled;
        const char *message;
    } cases[] = {
        // A card defined later, in any case; the first of equal names wins.
        {"\x01NEXT\x02n\x03\n", link(1, "n") + "\n", ""},
        {"\x01Intro\x02i\x03\n", link(0, "i") + "\n", ""},
        // An empty target takes the displayed text.
        {"\x01\x02Index\x03\n", link(3, "Index") + "\n", ""},
        // Reserved names compare on their first five characters.
        {"\x01$homepage\x02Start\x03\n", link(-2, "Start") + "\n", ""},
        {"\x01$last\x02L\x03\n", link(3, "L") + "\n", ""},
        {"\x01$Expt\x02x\x03\n", link(-11, "x") + "\n", ""},
        {"\x01$FILE readme.txt\x02Read me\x03\n", link(-9, "Read me", "readme.txt") + "\n", ""},
        {"\x01$exec\x02run\x03\n", link(-10, "run") + "\n", ""},
        // Unknown targets go to the first card; only a-z fold, and a short
        // name is not a reserved one.
        {"\x01nowhere\x02?\x03\n", link(0, "?") + "\n",
         "WARNING: Unknown link 'nowhere', '$HOME' substituted ...\n"},
        {"\x01$HOM\x02?\x03\n", link(0, "?") + "\n", "WARNING: Unknown link '$HOM', '$HOME' substituted ...\n"},
        {"\x01\x8e\x02?\x03\n", link(0, "?") + "\n", "WARNING: Unknown link '\x8e', '$HOME' substituted ...\n"},
    };
    bind({"intro", "Next", "Intro", "index", "\x84"});
    run.links.reserved_links[0].code = 3;  // as if the deck had four cards
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string out;
        int32_t warnings = run.diag.warning_count;
        testing::internal::CaptureStdout();
        int n = card_compiler_links(run.links, run.diag, 1, c.line, out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(out, c.compiled);
        EXPECT_EQ(n, int(c.compiled.size()));
        EXPECT_EQ(run.diag.warning_count - warnings, *c.message ? 1 : 0);
    }
}

TEST_F(CardCompilerTest, BindingLastFollowsTheCardCount) {
    bind({"a", "b", "c"});
    EXPECT_EQ(card_compiler_resolve_target(run.links, "$LAST", 5), 2);
    EXPECT_EQ(card_compiler_resolve_target(run.links, "B", 1), 1);
    bind({});
    EXPECT_EQ(card_compiler_resolve_target(run.links, "$last", 5), -1);
    EXPECT_EQ(card_compiler_resolve_target(run.links, "b", 1), LINK_UNKNOWN);
}

TEST_F(CardCompilerTest, FileDataKeepsAtMost79Bytes) {
    std::string data(100, 'f');
    std::string line = "\x01$FILE " + data + "\x02" + "doc\x03\n";
    std::string out;
    testing::internal::CaptureStdout();
    card_compiler_links(run.links, run.diag, 1, line.c_str(), out);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: File data '" + data + "' too large, truncated to 80 bytes\n");
    EXPECT_EQ(out, link(-9, "doc", std::string(79, 'f')) + "\n");
    // A $FILE target with nothing after the name carries no data.
    card_compiler_links(run.links, run.diag, 1, "\x01$FILE\x02x\x03\n", out);
    EXPECT_EQ(out, link(-9, "x") + "\n");
}

// 80h ends file data in the deck: data holding it is cut there with a
// warning, before the length limit applies; 81h to FFh stay as they are.
TEST_F(CardCompilerTest, FileDataEndsBeforeByte80h) {
    const std::string long_tail = std::string(90, 'f') + "\x80" + "rest";
    struct Case {
        std::string data;
        std::string kept;
        std::string message;
    } cases[] = {
        {"a\x80" "b.txt", "a", "WARNING: File data 'a\x80" "b.txt' holds byte 80h; cut there\n"},
        {"\x80", "", "WARNING: File data '\x80' holds byte 80h; cut there\n"},
        {"caf\x82\x81\xff.txt", "caf\x82\x81\xff.txt", ""},
        {long_tail, std::string(79, 'f'),
         "WARNING: File data '" + long_tail + "' holds byte 80h; cut there\n"
         "WARNING: File data '" + std::string(90, 'f') + "' too large, truncated to 80 bytes\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        std::string line = "\x01$EXEC " + c.data + "\x02" + "run\x03\n";
        std::string out;
        int32_t warnings = run.diag.warning_count;
        testing::internal::CaptureStdout();
        card_compiler_links(run.links, run.diag, 1, line.c_str(), out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(out, link(-10, "run", c.kept) + "\n");
        EXPECT_EQ(run.diag.warning_count - warnings,
                  static_cast<int32_t>(std::count(c.message.begin(), c.message.end(), '\n')));
    }
}

TEST_F(CardCompilerTest, UnclosedLinkGivesTheLineLength) {
    const char *lines[] = {"ab\x01intro\n", "ab\x01intro\x02text\n", "\x01\x02\x03 \x01x\x02y\n"};
    for (const char *line : lines) {
        std::string out;
        EXPECT_EQ(card_compiler_links(run.links, run.diag, 1, line, out), -int(std::string(line).size())) << line;
    }
}

TEST_F(CardCompilerTest, PlainLinesShiftUnderAWiderCentredLine) {
    Card card;
    std::string plain(40, 'p'), centred(20, 'c');
    std::string out = compile(plain + "\n#center line\n" + centred + "\nshort\n#end\n", 40, 3, 60, card);
    EXPECT_EQ(out, "");
    EXPECT_EQ(card.name, "topic");
    EXPECT_EQ(card.width, 60);
    EXPECT_EQ(card.line_count, 3);
    EXPECT_EQ(card.reserved, 0);
    ASSERT_EQ(card.lines.size(), 3u);
    EXPECT_EQ(card.lines[0], std::string(10, ' ') + plain + "\n");
    EXPECT_EQ(card.lines[1], std::string(20, ' ') + centred + "\n");
    EXPECT_EQ(card.lines[2], std::string(10, ' ') + "short\n");
    EXPECT_EQ(run.deck.biggest_card_width, 60);
    EXPECT_EQ(run.deck.biggest_card_lines, 3);
}

TEST_F(CardCompilerTest, CentredLineUsesTheWiderMeasure) {
    Card card;
    // Plain lines wider than the centred ones are not shifted; a centred line
    // is centred in the plain width. A zero-width card never shifts left.
    compile("#center line\nabcd\n0123456789\n#end\n", 10, 2, 4, card);
    ASSERT_EQ(card.lines.size(), 2u);
    EXPECT_EQ(card.lines[0], "   abcd\n");
    EXPECT_EQ(card.lines[1], "0123456789\n");
    compile("#center line\nabcd\n#end\n", 0, 1, 0, card);
    ASSERT_EQ(card.lines.size(), 1u);
    EXPECT_EQ(card.lines[0], "abcd\n");
}

TEST_F(CardCompilerTest, TargetBytesMayLookLikeALineEnd) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("c" + std::to_string(i));
    bind(names);
    Card card;
    EXPECT_EQ(compile("see !c10!ten! and !c1!one!\nnext\n#end\n", 20, 2, 0, card), "");
    ASSERT_EQ(card.lines.size(), 2u);
    EXPECT_EQ(card.lines[0], "see " + link(10, "ten") + " and " + link(1, "one") + "\n");
    EXPECT_EQ(card.lines[1], "next\n");
}

TEST_F(CardCompilerTest, DefaultLinkResolution) {
    struct Case {
        std::string body;
        int global;
        int stored;
        const char *message;
    } cases[] = {
        {"!intro!a! !Next!b!\n#default card link 3\n#end\n", 0, 0,
         "WARNING: Default card link for card topic\nis out of range <1 - 2>: 3\n"},
        {"!intro!a! !Next!b!\n#default card link last\n#end\n", 0, 1, ""},
        {"!intro!a! !Next!b!\n#default card link 2\n#end\n", 0, 1, ""},
        {"!intro!a! !Next!b!\n#default card link 128\n#end\n", 0, 1, ""},
        {"!intro!a! !Next!b!\n#end\n", LAST_LINK, 1, ""},
        {"!intro!a! !Next!b!\n#default card link first\n#end\n", LAST_LINK, 0, ""},
        {"no links\n#default card link 5\n#end\n", 0, 4, ""},
        {"no links\n#end\n", LAST_LINK, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        run.default_global_link = c.global;
        Card card;
        EXPECT_EQ(compile(c.body, 20, 1, 0, card), c.message);
        EXPECT_EQ(card.default_link, c.stored);
    }
}

TEST_F(CardCompilerTest, CommandsThatEndACard) {
    struct Case {
        const char *line;
        bool old;
        const char *message;
    } cases[] = {
        {"#end", false, ""},
        {"#card next", false, "WARNING: Command on line 3 out of place, ending card prematurely.\n"},
        {"#size 20 10", false, "WARNING: Command on line 3 out of place, ending card prematurely.\n"},
        {"#bogus", false, "WARNING: Unrecognized command on line 3, ending card prematurely.\n"},
        {"#card next", true, ""},
        {"#bogus", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        run.options.old_style = c.old;
        card_line_ = 1;
        Card card;
        EXPECT_EQ(compile(std::string("text\n") + c.line + "\nafter\n", 10, 1, 0, card), c.message);
        EXPECT_EQ(run.reader.line_number, 3);
        ASSERT_EQ(card.lines.size(), 1u);
        // The command stays the current line for the loop between cards.
        EXPECT_EQ(std::string(run.reader.converted_line), std::string(c.line) + "\n");
    }
}

TEST_F(CardCompilerTest, CommandAfterCenterLineIsSkipped) {
    Card card;
    EXPECT_EQ(compile("#center line\n#end\nkept\n#end\n", 4, 1, 0, card), "");
    EXPECT_EQ(run.reader.line_number, 4);
    ASSERT_EQ(card.lines.size(), 1u);
    EXPECT_EQ(card.lines[0], "kept\n");
}

TEST_F(CardCompilerTest, LinesBeyondThePass1CountAreDropped) {
    Card card;
    compile("one\ntwo\nthree\n#end\n", 5, 2, 0, card);
    EXPECT_EQ(card.line_count, 2);
    ASSERT_EQ(card.lines.size(), 2u);
    EXPECT_EQ(card.lines[1], "two\n");
}

TEST_F(CardCompilerTest, UnclosedLinkIsAnErrorAndTheLineStaysCounted) {
    Card card;
    card_line_ = 7;
    std::string out = compile("first\nbad !intro!text\nlast\n#end\n", 20, 3, 0, card);
    EXPECT_EQ(out, "ERROR: Missing '!' on line 9, col 16\n");
    EXPECT_EQ(run.diag.error_count, 1);
    EXPECT_EQ(card.line_count, 3);
    ASSERT_EQ(card.lines.size(), 2u);
    EXPECT_EQ(card.lines[1], "last\n");
}

TEST_F(CardCompilerTest, RecordStopsAt4096Bytes) {
    // With a code of 8 bits a byte, a line of 99 characters codes to 100
    // bytes; the header and "topic" take 12.
    std::string body;
    for (int i = 0; i < 50; ++i) body += std::string(99, char('a' + i % 26)) + "\n";
    body += "#end\n";
    Card card;
    std::string out = compile(body, 99, 50, 0, card);
    EXPECT_EQ(out, "WARNING: Card topic is too big. Only 40 of 50 lines stored.\n");
    EXPECT_EQ(run.diag.warning_count, 1);
    EXPECT_EQ(card.line_count, 40);
    EXPECT_EQ(card.lines.size(), 40u);
    EXPECT_EQ(card_compiler_last_record_length(run.builder), 12 + 40 * 100);
    EXPECT_EQ(run.deck.max_card_size, 12 + 40 * 100);
    EXPECT_EQ(run.deck.total_card_bytes, uint32_t(12 + 40 * 100));
}

TEST_F(CardCompilerTest, RecordOfExactly4096BytesIsKept) {
    // 40 lines of 100 bytes and one of 84 fill the record to 4096 exactly.
    std::string body;
    for (int i = 0; i < 40; ++i) body += std::string(99, 'x') + "\n";
    body += std::string(83, 'y') + "\n#end\n";
    Card card;
    EXPECT_EQ(compile(body, 99, 41, 0, card), "");
    EXPECT_EQ(card.line_count, 41);
    EXPECT_EQ(card_compiler_last_record_length(run.builder), 4096);
}

TEST_F(CardCompilerTest, SourceEndedBeforeTheCard) {
    source_from_text(run.reader, "");
    ASSERT_EQ(source_read_line(run.reader, run.reader.converted_line), 5);  // the end line
    ASSERT_TRUE(source_at_end(run.reader));
    testing::internal::CaptureStdout();
    EXPECT_EQ(card_compiler_compile(run, 0, "topic", 1, 1, 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Unexpected end of file\n");
    EXPECT_EQ(run.diag.error_count, 1);
}

TEST_F(CardCompilerTest, StoreRefusingTheRecordStopsThePass) {
    uf_close(run.deck.store.file);
    Card card;
    std::string out = compile("text\n#end\n", 4, 1, 0, card, -1);
    EXPECT_EQ(out, "ERROR: Trying to access unopend file; when adding card\n");
    EXPECT_EQ(run.diag.error_count, 1);
}

TEST_F(CardCompilerTest, FullCardIndexIsReported) {
    // The index takes 4096 cards; once it has no room for another leaf page
    // the record is still stored, the error counted and the written top page
    // kept as the index root.
    const uint8_t record[8] = {0, 0, 1, 0, 1, 0, 'x', 0};
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(card_compiler_add_record(run.deck, run.diag, 1, record, sizeof record), 0);
    EXPECT_EQ(run.diag.error_count, 0);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 70; ++i) ASSERT_EQ(card_compiler_add_record(run.deck, run.diag, 1, record, sizeof record), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Card index full (4096 cards)\n");
    EXPECT_EQ(run.diag.error_count, 1);
    EXPECT_NE(run.deck.store.header.index_root, 0u);
}

TEST_F(CardCompilerTest, IndexPageThatCannotBeWrittenStopsThePass) {
    const uint8_t record[8] = {0, 0, 1, 0, 1, 0, 'x', 0};
    for (int i = 0; i < 64; ++i) ASSERT_EQ(card_compiler_add_record(run.deck, run.diag, 1, record, sizeof record), 0);
    // The 65th card writes out the full leaf page; let that write fail.
    RecordStore closed;
    store_init(closed, DECK_DATA_START, 0);
    run.deck.card_index.leaf.store = &closed;
    testing::internal::CaptureStdout();
    EXPECT_LT(card_compiler_add_record(run.deck, run.diag, 1, record, sizeof record), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: Trying to access unopend file; when writing card index\n");
    EXPECT_EQ(run.diag.error_count, 1);
    run.deck.card_index.leaf.store = &run.deck.store;
}

// The bundled user guide compiles without a warning into a deck whose cards
// the index finds and whose links all name cards of the deck.
TEST(GuideExample, CompilesWithoutWarnings) {
    test_files::WorkDir dir("guide_example_");
    test_files::RunResult run =
        test_files::run_program(dir.path, BIN_DIR "/mkdeck", {PROJECT_SOURCE_DIR "/examples/guide.txt"});
    const std::string &text = run.out;
    EXPECT_EQ(run.status, 0) << text;
    EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    EXPECT_NE(text.find("\nWarnings       : 0\nErrors         : 0\nCards Processed: 22\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Compilation complete\n"), std::string::npos);

    // Every card found through the index and every line decoded, each exactly
    // filling its record.
    deck_readback::Deck deck;
    ASSERT_TRUE(deck_readback::load_deck(dir / "guide.dck", deck));
    const DeckHeader &header = deck.header;
    EXPECT_EQ(header.card_count, 22);
    EXPECT_STREQ(header.deck_title, "helpkit User Guide");
    int links = 0;
    for (const deck_readback::Card &card : deck.cards)
        for (const std::string &line : card.lines)
            for (size_t k = 0; k < line.size(); ++k) {
                if (line[k] != 0x01) continue;
                ASSERT_LT(k + 2, line.size()) << "a link code without its target bytes";
                int16_t target = get_s16(reinterpret_cast<const uint8_t *>(&line[k + 1]));
                EXPECT_TRUE((target >= 0 && target < header.card_count) || (target < 0 && target >= -11));
                ++links;
                k += 2;
            }
    EXPECT_GT(links, 40);
    EXPECT_NE(deck.store.keyword_root, 0u);
}

}  // namespace
