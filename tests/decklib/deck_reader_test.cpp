// Deck reader: decks compiled in the test process, read the way a viewer reads
// them (a card through the index, the menu, keyword lookups and the whole
// table), which parts of the file each read touches, and damaged copies that
// give one exact fault. The checker's own tests (tests/deckdump) damage every
// structure in turn; these cover the reads a viewer makes.
#include "decklib/deck_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "decklib/le.h"
#include "decklib/result_code.h"
#include "tests/support/deck_faults.h"
#include "tests/support/deck_writer.h"
#include "tests/support/line_oracle.h"
#include "tests/support/test_files.h"

namespace {

using test_files::read_file;
using test_files::write_file;

using deck_faults::fault_list;
using test_files::TempDir;

// Compiles `source` in the test process; the deck's path.
std::string compile(const TempDir &dir, const std::string &name, const std::string &source) {
    std::string log;
    std::string path = deck_writer::compile(dir, name, source, &log);
    EXPECT_FALSE(path.empty()) << log;
    return path;
}

// A deck opened and its fixed areas checked, as a viewer starts.
struct Opened {
    std::unique_ptr<DeckFile> deck = std::make_unique<DeckFile>();
    DeckFaults faults;

    explicit Opened(const std::string &path, bool claim_blocks = false) {
        EXPECT_EQ(reader_open(*deck, path), RC_OK);
        deck->claim_blocks = claim_blocks;
        reader_check_fixed(*deck, faults);
    }
    ~Opened() { reader_close(*deck); }
    uint16_t card_count() const { return deck->deck_header.card_count; }

    // The names of the records whose blocks were read (with claim_blocks).
    std::set<std::string> records_read() const {
        std::set<std::string> names;
        for (const auto &[position, what] : deck->block_owner) names.insert(what);
        return names;
    }
};

std::string item_text(const LineItem &item) {
    if (!item.link) return item.text;
    std::string s = "[" + std::to_string(item.target);
    if (!item.file_data.empty()) s += " " + item.file_data;
    return s + "|" + item.text + "]";
}

std::vector<std::string> items_of(const DeckLine &line) {
    std::vector<std::string> out;
    for (const LineItem &item : line.items) out.push_back(item_text(item));
    return out;
}

const char *const SMALL =
    "#deck title Reader\n"
    "#card first\n"
    "Plain text.\n"
    "Go !second!to two! or !$FILE notes.txt!notes! or !$quit!Quit!.\n"
    "#end\n"
    "#card second\n"
    "!!first!\n"
    "#end\n"
    "#card third\n"
    "The end.\n"
    "#end\n";

TEST(DeckReader, LoadCardGivesTextRunsAndLinks) {
    TempDir dir;
    Opened d(compile(dir, "small", SMALL));
    ASSERT_TRUE(d.deck->tree_ok);
    DeckCard card;
    ASSERT_TRUE(reader_load_card(*d.deck, 0, card, d.faults)) << fault_list(d.faults);
    EXPECT_EQ(card.name, "first");
    ASSERT_EQ(card.lines.size(), 2u);
    EXPECT_EQ(card.line_count, 2);
    EXPECT_EQ(items_of(card.lines[0]), (std::vector<std::string>{"Plain text."}));
    EXPECT_EQ(items_of(card.lines[1]),
              (std::vector<std::string>{"Go ", "[1|to two]", " or ", "[-9 notes.txt|notes]", " or ",
                                        "[-6|Quit]", "."}));
    EXPECT_TRUE(card.lines[1].complete);
    EXPECT_EQ(reader_line_links(card.lines[1]), 3u);
    EXPECT_EQ(card.width, reader_line_visible(card.lines[1]));  // its widest line
    // Items carry the file positions of their bytes, in order, inside the card's record.
    uint32_t last = card.position;
    for (const LineItem &item : card.lines[1].items) {
        EXPECT_GE(item.position, last);
        last = item.position;
    }

    // A viewer comes back to the cards it showed: a second read is as good as the first.
    ASSERT_TRUE(reader_load_card(*d.deck, 1, card, d.faults));
    EXPECT_EQ(items_of(card.lines[0]), (std::vector<std::string>{"[0|first]"}));
    ASSERT_TRUE(reader_load_card(*d.deck, 1, card, d.faults));
    EXPECT_EQ(card.name, "second");
    EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
}

// A decoded line's bytes as the compiler wrote them: text runs, and links as
// 0x01, the target's two bytes, file data, 0x80, display text, 0x03.
std::vector<uint8_t> line_bytes(const DeckLine &line) {
    std::vector<uint8_t> out;
    for (const LineItem &item : line.items) {
        if (item.link) {
            out.push_back(LINK_START);
            out.push_back(static_cast<uint8_t>(item.target & 0xFF));
            out.push_back(static_cast<uint8_t>((item.target >> 8) & 0xFF));
            out.insert(out.end(), item.file_data.begin(), item.file_data.end());
            out.push_back(LINK_TEXT_COMPILED);
        }
        out.insert(out.end(), item.text.begin(), item.text.end());
        if (item.link) out.push_back(LINK_END);
    }
    out.push_back(LINE_END);
    return out;
}

// Lines decode through the step table as the tree walked one bit at a time
// decodes them: a card with every byte a line may hold (codes of many lengths,
// far over the table's bits for the rare ones), lines whose last codes lie
// within the table's bits of the record's end, and links whose target bytes
// are steering bytes.
TEST(DeckReader, TableDecodesAsTheBitWalk) {
    std::string source = "#card bytes\n";
    std::string all;
    for (int c = 0x20; c < 0x100; ++c)
        if (c != '!') all.push_back(static_cast<char>(c));
    for (size_t cut = 0; cut < all.size(); cut += 37) source += all.substr(cut) + "\n";
    for (int i = 0; i < 40; ++i) source += "Common words make short codes:" + std::string(220, 'e') + "\n";
    source += "#end\n";
    for (int c = 0; c < 8; ++c) source += "#card c" + std::to_string(c) + "\n" + std::string(c + 1, '\xFE') + "\n#end\n";
    // Card 10 is 0x0A 0x00, card 257 0x01 0x01: target bytes the line must not stop at.
    for (int c = 9; c < 260; ++c) source += "#card d" + std::to_string(c) + "\n!!d" + std::to_string(c) + "!\n#end\n";
    source += "#card links\n!d10!ten! !d257!many! !$FILE x.txt!file!\n#end\n";
    TempDir dir;
    Opened d(compile(dir, "bytes", source));
    ASSERT_TRUE(d.deck->tree_ok);
    // The rarest bytes of the card have codes over the table's bits.
    std::function<int(unsigned, int, int)> depth = [&](unsigned entry, int byte, int level) {
        for (int side = 0; side < 2; ++side) {
            uint16_t w = d.deck->tree.child[entry][side];
            int found = w >= 256 ? (w - 256 == byte ? level + 1 : -1) : depth(w, byte, level + 1);
            if (found > 0) return found;
        }
        return -1;
    };
    int longest = 0;
    for (unsigned char c : all) longest = std::max(longest, depth(0, c, 0));
    EXPECT_GT(longest, DECK_TEXT_BITS);
    for (uint16_t n : {uint16_t{0}, uint16_t{1}, uint16_t{8}, static_cast<uint16_t>(d.card_count() - 1)}) {
        SCOPED_TRACE(n);
        DeckCard card;
        ASSERT_TRUE(reader_load_card(*d.deck, n, card, d.faults)) << fault_list(d.faults);
        DeckRecord record;
        ASSERT_TRUE(reader_read_record(*d.deck, card.position, "card", record, d.faults));
        size_t offset = CARD_OFF_NAME + card.name.size() + 1;
        for (const DeckLine &line : card.lines) {
            std::vector<uint8_t> walked;
            size_t used = 0;
            ASSERT_GT(oracle_decode_line(d.deck->tree, record.data.data() + offset, record.data.size() - offset,
                                         walked, used), 0);
            EXPECT_EQ(line_bytes(line), walked);
            DeckLine again;
            size_t at = offset;
            ASSERT_TRUE(reader_decode_line(*d.deck, record, at, d.card_count(), "line", again, d.faults));
            EXPECT_EQ(at, offset + used);
            offset += used;
        }
        EXPECT_EQ(offset, record.data.size());
    }
    EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    DeckCard card;
    ASSERT_TRUE(reader_load_card(*d.deck, 0, card, d.faults));
    EXPECT_EQ(items_of(card.lines[0]), (std::vector<std::string>{all}));
    ASSERT_TRUE(reader_load_card(*d.deck, 8, card, d.faults));
    EXPECT_EQ(items_of(card.lines[0]), (std::vector<std::string>{std::string(8, '\xFE')}));
    ASSERT_TRUE(reader_load_card(*d.deck, static_cast<uint16_t>(d.card_count() - 1), card, d.faults));
    EXPECT_EQ(items_of(card.lines[0]), (std::vector<std::string>{"[10|ten]", " ", "[257|many]", " ", "[-9 x.txt|file]"}));
}

// A tree of 255 entries each holding one leaf and the next entry, the last
// two leaves: a valid tree, then damaged one word at a time.
TEST(DeckReader, MalformedTreesAreRefused) {
    std::vector<uint8_t> good(CODE_TREE_SIZE);
    put_u16(good.data(), CODE_TREE_COUNT);
    for (size_t e = 0; e < CODE_TREE_ENTRIES; ++e) {
        put_u16(&good[2 + e * 4], static_cast<uint16_t>(256 + e));
        put_u16(&good[2 + e * 4 + 2], static_cast<uint16_t>(e + 1 < CODE_TREE_ENTRIES ? e + 1 : 511));
    }
    HuffTree tree;
    DeckFaults faults;
    ASSERT_TRUE(reader_check_tree(good.data(), tree, faults)) << fault_list(faults);
    struct Case {
        const char *name;
        size_t offset;  // byte offset of the u16 changed
        uint16_t value;
        size_t fault_at;  // byte offset of the word the fault names
        const char *fault;
    };
    const size_t last_left = 2 + 254 * 4;
    const Case cases[] = {
        {"count word", 0, 1016, 0, "code tree: count word is 1016, not 1020"},
        {"child word 255", 2, 255, 2, "code tree: entry 0 has child word 255, which is neither an entry (0-254) nor a leaf (256-511)"},
        {"child word beyond 511", last_left, 512, last_left, "code tree: entry 254 has child word 512, which is neither an entry (0-254) nor a leaf (256-511)"},
        {"entry not below its parent", 2 + 100 * 4 + 2, 100, 2 + 100 * 4 + 2, "code tree: entry 100 names entry 100, which is not below it"},
        {"entry above its parent", 2 + 100 * 4 + 2, 50, 2 + 100 * 4 + 2, "code tree: entry 100 names entry 50, which is not below it"},
        {"leaf twice", last_left, 256, last_left, "code tree: the leaf of byte 0x00 appears twice"},
        {"entry with two parents", 2 + 4 * 4, 5, 2 + 4 * 4 + 2, "code tree: entry 5 has two parents"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = good;
        put_u16(&bad[c.offset], c.value);
        faults.clear();
        EXPECT_FALSE(reader_check_tree(bad.data(), tree, faults));
        ASSERT_FALSE(faults.empty());
        EXPECT_EQ(faults[0].text, c.fault);
        EXPECT_EQ(faults[0].position, CODE_TREE_POS + c.fault_at);
    }
}

// Loading card N reads the card index's top page, the leaf page that holds
// card N, and card N's chain: nothing else of the record area.
TEST(DeckReader, LoadCardReadsOnlyItsIndexPagesAndChain) {
    std::string source;
    for (int c = 0; c < 150; ++c)
        source += "#card c" + std::to_string(c) + "\nLine of card " + std::to_string(c) + ".\n#end\n";
    TempDir dir;
    std::string path = compile(dir, "many", source);
    for (uint16_t n : {uint16_t{0}, uint16_t{63}, uint16_t{64}, uint16_t{130}, uint16_t{149}}) {
        Opened d(path, true);
        DeckCard card;
        ASSERT_TRUE(reader_load_card(*d.deck, n, card, d.faults)) << fault_list(d.faults);
        EXPECT_EQ(card.name, "c" + std::to_string(n));
        ASSERT_EQ(card.lines.size(), 1u);
        EXPECT_EQ(items_of(card.lines[0]),
                  (std::vector<std::string>{"Line of card " + std::to_string(n) + "."}));
        std::string leaf = "card index leaf page " + std::to_string(n / 64);
        EXPECT_EQ(d.records_read(), (std::set<std::string>{"card index top page", leaf,
                                                           "card " + std::to_string(n)}));
        EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    }
}

// One damaged copy of the small deck per case; the card lookup must give the
// one fault named, at its position, and no card.
TEST(DeckReader, CardLookupFaults) {
    TempDir dir;
    std::string path = compile(dir, "small", SMALL);
    std::string sound = read_file(path);
    uint32_t root, leaf;
    {
        Opened d(path);
        root = d.deck->store_header.index_root;
        std::vector<uint32_t> top;
        ASSERT_TRUE(reader_read_index_page(*d.deck, root, "top", top, d.faults));
        ASSERT_EQ(top.size(), 1u);
        leaf = top[0];
    }
    auto put16 = [](std::string &b, size_t at, uint16_t v) { put_u16(reinterpret_cast<uint8_t *>(&b[at]), v); };
    auto put32 = [](std::string &b, size_t at, uint32_t v) { put_u32(reinterpret_cast<uint8_t *>(&b[at]), v); };
    struct Case {
        const char *name;
        std::function<void(std::string &)> damage;
        uint16_t card;
        std::string fault;
        uint32_t position;
    };
    const std::vector<Case> cases = {
        {"beyond the last card", [](std::string &) {}, 3, "card 3: the deck has 3 cards", 32},
        {"no card index", [&](std::string &b) { put32(b, 8, 0); }, 0,
         "card 0: index_root is 0: the deck has no card index", 8},
        {"no leaf page for it", [&](std::string &b) { put16(b, 32, 70); }, 65,
         "card index top page: 1 leaf pages; card 65 is on leaf page 1", root},
        {"not in its leaf page", [&](std::string &b) { put16(b, 32, 70); }, 10,
         "card index leaf page 0: 3 entries; card 10 is entry 10", leaf},
        {"top page in the fixed areas", [&](std::string &b) { put32(b, 8, 100); }, 0,
         "card index top page: block position 100 lies in the fixed areas before 1184", 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = sound;
        c.damage(bytes);
        std::string copy = dir / "copy.dck";
        write_file(copy, bytes);
        Opened d(copy);
        d.faults.clear();
        DeckCard card;
        EXPECT_FALSE(reader_load_card(*d.deck, c.card, card, d.faults));
        EXPECT_FALSE(card.read);
        ASSERT_EQ(d.faults.size(), 1u) << fault_list(d.faults);
        EXPECT_EQ(d.faults[0].text, c.fault);
        EXPECT_EQ(d.faults[0].position, c.position);
    }
}

// With a damaged code tree the card's header and name still read; its lines
// are not decoded.
TEST(DeckReader, DamagedTreeLeavesLinesUndecoded) {
    TempDir dir;
    std::string bytes = read_file(compile(dir, "small", SMALL));
    put_u16(reinterpret_cast<uint8_t *>(&bytes[CODE_TREE_POS]), 0);
    write_file(dir / "copy.dck", bytes);
    Opened d(dir / "copy.dck");
    EXPECT_FALSE(d.deck->tree_ok);
    ASSERT_EQ(d.faults.size(), 1u) << fault_list(d.faults);
    EXPECT_EQ(d.faults[0].text, "code tree: count word is 0, not 1020");
    DeckCard card;
    EXPECT_FALSE(reader_load_card(*d.deck, 2, card, d.faults));
    EXPECT_TRUE(card.read);
    EXPECT_EQ(card.name, "third");
    EXPECT_TRUE(card.lines.empty());
    ASSERT_EQ(d.faults.size(), 2u) << fault_list(d.faults);
    EXPECT_EQ(d.faults[1].text, "card 2: the code tree cannot decode its lines");
    EXPECT_EQ(d.faults[1].position, CODE_TREE_POS);
    DeckMenu menu;
    EXPECT_FALSE(reader_read_menu(*d.deck, d.card_count(), menu, d.faults));
    EXPECT_TRUE(menu.read);
    EXPECT_FALSE(menu.has_line);
    EXPECT_EQ(menu.hot_keys.size(), 6u);
}

TEST(DeckReader, MenuRecord) {
    TempDir dir;
    {
        Opened d(compile(dir, "builtin", SMALL));  // no menu command: the built-in menu
        DeckMenu menu;
        ASSERT_TRUE(reader_read_menu(*d.deck, d.card_count(), menu, d.faults));
        EXPECT_EQ(menu.position, d.deck->deck_header.menu_pos);
        EXPECT_EQ(menu.link_count, 6);
        EXPECT_EQ(menu.hot_keys, (std::vector<uint8_t>{0, 0x23, 0x19, 0x31, 0x1F, 0x10}));
        ASSERT_EQ(menu.hot_key_positions.size(), 6u);
        EXPECT_EQ(menu.hot_key_positions[0], menu.position + BLOCK_HEADER_SIZE + 2 + 1);
        EXPECT_EQ(items_of(menu.line),
                  (std::vector<std::string>{"[2|\xF0]", "  ", "[-2|Home]", "  ", "[-3|Prev]", "  ",
                                            "[-4|Next]", "  ", "[-5|Srch]", "  ", "[-6|Quit]"}));
        EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    }
    {
        Opened d(compile(dir, "empty", std::string("#menu\n") + SMALL));
        DeckMenu menu;
        ASSERT_TRUE(reader_read_menu(*d.deck, d.card_count(), menu, d.faults));
        EXPECT_EQ(menu.record_length, 1u);
        EXPECT_EQ(menu.link_count, 0);
        EXPECT_FALSE(menu.has_line);
        EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    }
}

// "word007" for 7.
std::string word_of(size_t n) {
    std::string digits = std::to_string(n);
    return "word" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') + digits;
}

// 120 keywords of 7 characters fill two pages of 63 and 57 entries: a root
// page of two separators over two child pages.
std::string keyword_source() {
    std::string source;
    for (size_t c = 0; c < 120; ++c)
        source += "#card c" + std::to_string(c) + " " + word_of(c) + "\nText.\n#end\n";
    return source;
}

TEST(DeckReader, KeywordWalkGivesTheTableInOrder) {
    TempDir dir;
    Opened d(compile(dir, "words", keyword_source()));
    std::vector<DeckKeywordPage> pages;
    std::vector<DeckKeyword> keywords;
    reader_walk_keywords(*d.deck, d.card_count(), pages, keywords, d.faults);
    EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    ASSERT_EQ(keywords.size(), 120u);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[0].root);
    EXPECT_EQ(pages[0].position, d.deck->store_header.keyword_root);
    size_t entries = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].root, p == 0);
        EXPECT_LE(pages[p].record_length, KEYWORD_PAGE_MAX);
        entries += pages[p].entries;
    }
    EXPECT_EQ(entries, 120u);
    for (size_t i = 0; i < keywords.size(); ++i) {
        EXPECT_EQ(keywords[i].text, word_of(i));
        EXPECT_EQ(keywords[i].card, i);
        EXPECT_LT(keywords[i].page, pages.size());
        if (keywords[i].child != 0) {
            EXPECT_TRUE(pages[keywords[i].page].root) << i;
        }
    }
}

// A lookup reads the root page and at most the one page below it that can
// hold the keyword.
// The keyword `text` as a viewer looks it up: the root page, then the pages
// below it as the lookup asks for them.
bool find_keyword(Opened &d, const std::string &text, DeckKeyword &found) {
    DeckKeywordPage page;
    std::vector<DeckKeyword> root;
    if (!reader_keyword_root(*d.deck, d.card_count(), page, root, d.faults)) return false;
    std::map<size_t, std::vector<DeckKeyword>> below;
    auto page_below = [&](size_t group) -> const std::vector<DeckKeyword> & {
        std::vector<DeckKeyword> &entries = below[group];
        reader_keyword_child(*d.deck, root[group], d.card_count(), page, entries, d.faults);
        return entries;
    };
    size_t group = 0, item = 0;
    if (!reader_find_keyword(root, page_below, text, false, group, item)) return false;
    found = item == 0 ? root[group] : below[group][item - 1];
    return true;
}

TEST(DeckReader, KeywordLookupReadsOneChildPage) {
    TempDir dir;
    std::string path = compile(dir, "words", keyword_source());
    std::string separator;
    {
        Opened d(path);
        DeckKeywordPage root;
        std::vector<DeckKeyword> entries;
        ASSERT_TRUE(reader_keyword_root(*d.deck, d.card_count(), root, entries, d.faults));
        ASSERT_GE(entries.size(), 2u);
        separator = entries[1].text;
        EXPECT_NE(entries[1].child, 0u);
    }
    struct Case {
        std::string text;
        int card;  // -1: not found
        size_t child_pages_read;
    };
    const Case cases[] = {
        {separator, std::stoi(separator.substr(4)), 1},  // a root entry, after the page before it
        {"WORD077", 77, 1},                              // below a root entry, any case
        {"word0775", -1, 1},                             // between two keywords
        {"word999", -1, 1},                              // after the last
        {"aardvark", -1, 0},                             // before the first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Opened d(path, true);
        DeckKeyword found;
        bool ok = find_keyword(d, c.text, found);
        EXPECT_EQ(ok, c.card >= 0);
        if (ok) {
            EXPECT_EQ(found.card, c.card);
        }
        std::set<std::string> read = d.records_read();
        EXPECT_EQ(read.count("keyword root page"), 1u);
        EXPECT_EQ(read.size(), 1 + c.child_pages_read);
        EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
    }
}

TEST(DeckReader, KeywordLookupInOnePage) {
    TempDir dir;
    Opened d(compile(dir, "few", "#card @Index the\nText.\n#end\n#card two words\nMore.\n#end\n"));
    DeckKeyword found;
    ASSERT_TRUE(find_keyword(d, "index", found));
    EXPECT_EQ(found.text, "Index");
    EXPECT_EQ(found.card, 0);
    ASSERT_TRUE(find_keyword(d, "WORDS", found));
    EXPECT_EQ(found.card, 1);
    EXPECT_FALSE(find_keyword(d, "two", found));
    EXPECT_TRUE(d.faults.empty()) << fault_list(d.faults);
}

// The visible text of a loaded card, a line feed after each line.
std::string loaded_text(const DeckCard &card) {
    std::string text;
    for (const DeckLine &line : card.lines) {
        for (const LineItem &item : line.items) text += item.text;
        text += '\n';
    }
    return text;
}

// Cards with plain text, links with and without file data, a centred line and
// rare bytes; the fourth card's letters, each twice as common as the next, give
// the rare bytes codes longer than the decoder table's bits.
std::string skewed_card() {
    std::string line;
    while (line.size() < 200) line += "eeeeeeeettttaao";
    line.resize(200);
    std::string card = "#card fourth\n";
    for (int i = 0; i < 16; ++i) card += line + "\n";
    return card + "#end\n";
}
const std::string TEXTS = std::string() +
    "#deck title Texts\n"
    "#card first\n"
    "Plain text ~ with rare bytes \xB0\xB1\xB2 and \xDB.\n"
    "Go !second!to two! or !$FILE notes.txt!notes! or !$exec run it!run!.\n"
    "#center line\n"
    "Centred\n"
    "\n"
    "#end\n"
    "#card second\n"
    "!!first!\n"
    "#end\n"
    "#card @third\n"
    "The end: {|}\n"
    "#end\n" + skewed_card();

TEST(DeckReader, CardTextAndNameAreThoseOfTheLoadedCard) {
    TempDir dir;
    Opened d(compile(dir, "texts", TEXTS));
    DeckTextReader reader;
    ASSERT_TRUE(d.deck->tree_ok);
    for (uint16_t n = 0; n < d.card_count(); ++n) {
        SCOPED_TRACE(n);
        DeckCard card;
        ASSERT_TRUE(reader_load_card(*d.deck, n, card, d.faults)) << fault_list(d.faults);
        std::string text, name;
        ASSERT_TRUE(reader_card_text(*d.deck, card.position, reader, text));
        EXPECT_EQ(text, loaded_text(card));
        ASSERT_TRUE(reader_card_name(*d.deck, card.position, name));
        EXPECT_EQ(name, card.name);
    }
    std::string text;
    reader_card_text(*d.deck, reader_card_position(*d.deck, 0, d.faults), reader, text);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Plain text ~ with rare bytes \xB0\xB1\xB2 and \xDB.");
    EXPECT_NE(text.find("Go to two or notes or run.\n"), std::string::npos) << text;
    // Some codes are longer than the table's bits (the tree holds all 256 byte
    // values), so the bit-at-a-time way down is taken too.
    EXPECT_TRUE(std::any_of(std::begin(d.deck->steps), std::end(d.deck->steps),
                            [](const DeckTextStep &step) { return step.count == 0; }));
}

// Every byte of a card's record damaged in turn: the text reads exactly when
// the card loads, and then it is the loaded card's.
TEST(DeckReader, CardTextOfADamagedRecordReadsExactlyWhenTheCardLoads) {
    TempDir dir;
    std::string path = compile(dir, "texts", TEXTS);
    const std::string sound = read_file(path);
    uint32_t first = 0, end = 0;
    {
        Opened d(path);
        first = reader_card_position(*d.deck, 0, d.faults);
        end = reader_card_position(*d.deck, 1, d.faults);
    }
    ASSERT_LT(first, end);
    const std::string copy = dir / "copy.dck";
    size_t loaded = 0, refused = 0;
    for (uint32_t at = first; at < end; ++at) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(sound[at] ^ 0x41)}) {
            std::string bytes = sound;
            bytes[at] = static_cast<char>(value);
            write_file(copy, bytes);
            Opened d(copy);
            DeckTextReader reader;
            DeckCard card;
            DeckFaults faults;
            const bool ok = reader_load_card(*d.deck, 0, card, faults);
            std::string text;
            ASSERT_EQ(reader_card_text(*d.deck, first, reader, text), ok) << "byte " << at;
            if (ok) {
                EXPECT_EQ(text, loaded_text(card)) << "byte " << at;
                ++loaded;
            } else {
                EXPECT_EQ(text, "");
                ++refused;
            }
        }
    }
    EXPECT_GT(loaded, 0u);
    EXPECT_GT(refused, 0u);
}

// The budget stops decoding after the line that passes it, with a fault, and
// no later card is decoded.
TEST(DeckReader, DecodeBudgetStopsTheLines) {
    TempDir dir;
    Opened d(compile(dir, "lines", "#card first\nOne.\nTwo !first!link!.\nThree.\n#end\n"
                                   "#card second\nFour.\n#end\n"));
    DecodeBudget budget{3};
    DeckCard card;
    card.position = reader_card_position(*d.deck, 0, d.faults);
    DeckRecord record;
    ASSERT_TRUE(reader_read_card_head(*d.deck, card, record, d.faults));
    EXPECT_FALSE(reader_read_card_lines(*d.deck, record, d.card_count(), card, d.faults, budget));
    EXPECT_EQ(card.lines.size(), 2u);  // one item, then three more: past the limit
    EXPECT_TRUE(budget.spent);
    ASSERT_EQ(d.faults.size(), 1u) << fault_list(d.faults);
    EXPECT_EQ(d.faults[0].text, "card 0 \"first\": the deck holds more than 3 text runs and links; "
                                "lines from here on are not decoded");
    EXPECT_EQ(d.faults[0].position, card.position);

    DeckCard second;
    second.number = 1;
    second.position = reader_card_position(*d.deck, 1, d.faults);
    ASSERT_TRUE(reader_read_card_head(*d.deck, second, record, d.faults));
    EXPECT_FALSE(reader_read_card_lines(*d.deck, record, d.card_count(), second, d.faults, budget));
    EXPECT_TRUE(second.lines.empty());
}

}  // namespace
