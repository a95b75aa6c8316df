// Global menu: the built-in and authored menu lines, the length limit, the
// size bounds, the Alt hot keys and the menu record read back and decoded.
#include "compiler/global_menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compiler/card_compiler.h"
#include "compiler/compilation.h"
#include "decklib/deck_format.h"
#include "deckwrite/diag.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "deckwrite/store.h"
#include "tests/compiler/compiler_fixture.h"
#include "tests/support/deck_bytes.h"
#include "tests/support/line_oracle.h"

namespace {

// Compiles a deck's global menu line against a scratch deck store and checks both the text printed
// and the record stored. A test either leaves the deck's menu fields alone, which selects the
// built-in menu, or fills them through authored(). It then calls compile(), and record() follows
// the position left in the deck header to split the stored bytes into hot keys and a decoded line.
// All of this works on one Compilation, so record() has something to read only after a compile()
// that succeeded.
struct Menu {
    std::vector<uint8_t> keys;
    std::string line;  // decoded compiled line, line feed included
    size_t size = 0;
};

// The bytes a compiled link should have in the decoded line. Targets from 0 up are positions in
// the names bound by SetUp(), negative ones are commands such as $home (-2) and $quit (-6).
std::string link(int16_t target, const std::string &text, const std::string &data = "") {
    return deck_bytes::compiled_link(target, text, data);
}

class GlobalMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(compiler_fixture::open_scratch_deck_store(run, "global_menu_test_", path_));
        // The Huffman calls take no run, so their state outlives a test and is reset here. The
        // code must be built before compile(), and record() writes the same tree out for decoding.
        huff_reset();
        huff_build();
        static const char *const names[] = {"intro", "help", "more", "index", "end"};
        // A name's place in the array is its target number: "more" is 2 and "end" is 4. Being
        // static, the array outlives SetUp().
        card_compiler_bind_targets(run.links, names, 5);
    }
    void TearDown() override { compiler_fixture::close_scratch_deck_store(run, path_); }

    // An authored menu as pass 1 leaves it: the converted text after "menu".
    void authored(const std::string &text, int visible) {
        run.deck.menu_given = true;
        run.deck.menu_text = text;
        // The visible width is handed in, not counted from the text; the compile takes its
        // truncation and minimum width from this figure.
        run.deck.menu_length = visible;
    }

    std::string compile() {
        // Diagnostics go to standard output, so an empty result means that neither a warning nor
        // an error was printed.
        testing::internal::CaptureStdout();
        menu_compile(run);
        return testing::internal::GetCapturedStdout();
    }

    Menu record() {
        Menu m;
        std::vector<uint8_t> data;
        // The checks here are EXPECTs because googletest's ASSERTs cannot be used in a function
        // that returns a value.
        EXPECT_NE(run.deck.header.menu_pos, 0u);
        EXPECT_EQ(store_read_record(run.deck.store, run.deck.header.menu_pos, data), 0);
        m.size = data.size();
        if (data.empty()) return m;
        // The record is a count byte, that many hot keys, then the coded line. With six links the
        // line starts at byte 7.
        size_t n = data[0];
        EXPECT_LE(1 + n, data.size());
        m.keys.assign(data.begin() + 1, data.begin() + 1 + n);
        // An empty menu ends after its keys and has no line to decode.
        if (1 + n == data.size()) return m;
        HuffTree tree;
        // The oracle reads the tree from the store file, and compile() alone does not put it
        // there.
        EXPECT_EQ(huff_write_tree(run.deck.store.file, CODE_TREE_POS), 0);
        EXPECT_EQ(oracle_read_tree(run.deck.store.file, tree), 0);
        std::vector<uint8_t> line;
        size_t used = 0;
        EXPECT_GT(oracle_decode_line(tree, data.data() + 1 + n, data.size() - 1 - n, line, used), 0);
        // Count, keys and coded line must account for the whole record, with no bytes left over.
        EXPECT_EQ(1 + n + used, data.size());
        m.line.assign(line.begin(), line.end());
        return m;
    }

    std::unique_ptr<Compilation> run_ = compiler_fixture::new_compilation();
    // Refers to what run_ owns, so it must stay declared after run_: members are initialised in
    // declaration order.
    Compilation &run = *run_;
    std::string path_;
};

TEST_F(GlobalMenuTest, BuiltInMenu) {
    run.reader.link_marker = '|';  // the built-in text is read with "!" whatever the marker
    EXPECT_EQ(compile(), "");
    EXPECT_EQ(run.reader.link_marker, '|');
    // One character for the first link, then five times two spaces and a four-letter word: 1 + 5 *
    // 6 = 31.
    EXPECT_EQ(run.deck.menu_length, 31);
    EXPECT_EQ(run.deck.header.min_width, 31);
    EXPECT_EQ(run.deck.max_width, 78);
    EXPECT_EQ(run.deck.max_height, 21);
    EXPECT_EQ(run.deck.header.menu_pos, DECK_DATA_START);  // the deck's first record
    EXPECT_EQ(run.links.link_count, 6u);
    Menu m = record();
    // The first text is F0h, neither letter nor digit, so its key is 0; the others are the keys of
    // H, P, N, S and Q.
    EXPECT_EQ(m.keys, (std::vector<uint8_t>{0, 0x23, 0x19, 0x31, 0x1F, 0x10}));
    EXPECT_EQ(m.line, link(4, "\xF0") + "  " + link(-2, "Home") + "  " + link(-3, "Prev") + "  " +
                          link(-4, "Next") + "  " + link(-5, "Srch") + "  " + link(-6, "Quit") + "\n");
}

TEST_F(GlobalMenuTest, EmptyMenuIsOneZeroByte) {
    authored("\n", 0);
    EXPECT_EQ(compile(), "");
    // Two rows more than the 21 left beside a menu that has text.
    EXPECT_EQ(run.deck.max_height, 23);
    // The minimum width does not follow the menu down to 0; it stops at 7.
    EXPECT_EQ(run.deck.header.min_width, 7);
    Menu m = record();
    EXPECT_EQ(m.size, 1u);
    EXPECT_TRUE(m.keys.empty());
}

TEST_F(GlobalMenuTest, AuthoredMenuWithHotKeys) {
    // Code 1 opens a link, 2 parts target from text and 3 closes it. The literal is split before
    // "3D" because a hex escape would take those characters as further digits.
    authored("\x01more\x02" "3D\x03 \x01$quit\x02 x\x03 \x01$FILE help.txt\x02Zoom\x03\n", 11);
    EXPECT_EQ(compile(), "");
    EXPECT_EQ(run.deck.header.min_width, 11);
    EXPECT_EQ(run.deck.max_height, 21);
    Menu m = record();
    // The first character of the text decides: "3" and "Z" have keys, but " x" starts with a space
    // and gets 0.
    EXPECT_EQ(m.keys, (std::vector<uint8_t>{0x7A, 0, 0x2C}));
    EXPECT_EQ(m.line, link(2, "3D") + " " + link(-6, " x") + " " + link(-9, "Zoom", "help.txt") + "\n");
}

TEST_F(GlobalMenuTest, LongMenuIsCutBeforeItsLineFeed) {
    // 4 + 86 = 90 visible characters, so the cut takes 12 and leaves 78 - 4 = 74 of the x's.
    authored("\x01$home\x02Home\x03" + std::string(86, 'x') + "\n", 90);
    EXPECT_EQ(compile(), "WARNING: Menu too long -- truncated from 90 to 78 bytes\n");
    EXPECT_EQ(run.diag.warning_count, 1);
    EXPECT_EQ(run.deck.menu_length, 78);
    EXPECT_EQ(run.deck.header.min_width, 78);
    Menu m = record();
    EXPECT_EQ(m.keys, (std::vector<uint8_t>{0x23}));
    EXPECT_EQ(m.line, link(-2, "Home") + std::string(74, 'x') + "\n");
}

TEST_F(GlobalMenuTest, CutIntoTheLastLinkIsAnError) {
    // Going from 84 to 78 cuts into the link at the end, which loses its closing code.
    authored(std::string(80, 'x') + "\x01$home\x02Home\x03\n", 84);
    EXPECT_EQ(compile(),
              "WARNING: Menu too long -- truncated from 84 to 78 bytes\n"
              "ERROR: Missing '!' in menu at col 92\n");
    EXPECT_EQ(run.diag.error_count, 1);
    // A menu that fails to compile leaves no position in the header and no record in the store.
    EXPECT_EQ(run.deck.header.menu_pos, 0u);
    EXPECT_EQ(run.deck.store.header.record_count, 0u);
}

TEST_F(GlobalMenuTest, HotKeyOfEachCharacter) {
    struct Case {
        uint8_t c, key;
    } cases[] = {{'a', 0x1E}, {'A', 0x1E}, {'m', 0x32}, {'Q', 0x10}, {'z', 0x2C}, {'0', 0x81},
                 {'1', 0x78}, {'3', 0x7A}, {'9', 0x80}, {' ', 0},    {'$', 0},    {0xF0, 0},
                 {0x84, 0},   {'@', 0},    {'[', 0},    {'`', 0},    {'{', 0}};
    // "@", "[", "`" and "{" are the ASCII neighbours of the two letter ranges and show a bound
    // that is off by one. The cast prints the failing character as a number.
    for (const Case &c : cases) EXPECT_EQ(menu_hot_key(c.c), c.key) << int(c.c);
}

TEST_F(GlobalMenuTest, HotKeysSkipTargetsAndFileData) {
    // A target whose bytes look like link codes, file data, file data with
    // bytes above 80h (only 80h ends it), an empty text.
    std::string line = link(0x0301, "go") + link(-9, "Go", "file") + link(-10, "Run", "\x82t\xff") +
                       link(0, "") + "\n";
    const uint8_t *p = reinterpret_cast<const uint8_t *>(line.data());
    // Filled with 9, which is none of the expected keys, so a slot left unwritten shows.
    uint8_t keys[4] = {9, 9, 9, 9};
    EXPECT_EQ(menu_hot_keys(p, int(line.size()), keys, 4), 4);
    EXPECT_EQ(keys[0], 0x22);
    EXPECT_EQ(keys[1], 0x22);
    EXPECT_EQ(keys[2], 0x13);
    EXPECT_EQ(keys[3], 0);
    uint8_t one[1] = {9};
    EXPECT_EQ(menu_hot_keys(p, int(line.size()), one, 1), 4);  // counts all, writes what fits
    EXPECT_EQ(one[0], 0x22);
}

TEST_F(GlobalMenuTest, LinkCountMustFitItsByte) {
    std::string many;
    // Each link has an empty text, so the menu has no visible width and the length limit does not
    // come in before the count.
    for (int i = 0; i < 256; ++i) many += "\x01$home\x02\x03";
    authored(many + "\n", 0);
    EXPECT_EQ(compile(), "ERROR: Too many links in menu: 256, at most 255\n");
    EXPECT_EQ(run.diag.error_count, 1);
    EXPECT_EQ(run.deck.header.menu_pos, 0u);

    // One link is 8 bytes: three codes and the five characters of "$home".
    authored(many.substr(8) + "\n", 0);  // one link fewer
    EXPECT_EQ(compile(), "");
    EXPECT_EQ(record().keys.size(), 255u);
}

TEST_F(GlobalMenuTest, StoreFailureIsAnError) {
    // Closing the file under the store makes the menu's write fail.
    uf_close(run.deck.store.file);
    EXPECT_EQ(compile(), "ERROR: Trying to access unopend file; when adding menu\n");
    EXPECT_EQ(run.diag.error_count, 1);
    EXPECT_EQ(run.deck.header.menu_pos, 0u);
}

}  // namespace
