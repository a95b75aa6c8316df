// Keyword table: keywords from card lines, the case-folded stable sort, the
// duplicate warning, and the pages read back from the store (one page, or a
// root page over leaf pages), including the refusals.
#include "compiler/keyword_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compiler/compilation.h"
#include "decklib/deck_format.h"
#include "deckwrite/diag.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"
#include "tests/compiler/compiler_fixture.h"

namespace {

// Collects keywords, writes them as pages to a scratch deck store and reads those pages back entry
// by entry. Words enter through keyword_table_collect, which takes a whole card line, or
// keyword_table_add, which takes the words alone. The fixture's write() then sorts and stores them
// and gives the position that page() needs. A child of 0 marks an entry with no page below it; in
// a two-level table the root's children are positions to pass to page() again, which
// check_two_level does to rebuild the whole sorted list.
struct Entry {
    std::string text;
    int card;
    uint32_t child;
    // Compares the text with its case, so a test can tell "Alpha" from "ALPHA" although the table
    // sorts them as equal.
    bool operator==(const Entry &o) const { return text == o.text && card == o.card && child == o.child; }
};

// Lets googletest print entries when a comparison fails; it is found because it stands in the same
// namespace as Entry.
std::ostream &operator<<(std::ostream &os, const Entry &e) {
    return os << "{" << e.text << ", " << e.card << ", " << e.child << "}";
}

class KeywordTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(compiler_fixture::open_scratch_deck_store(run, "keyword_table_test_", path_));
    }
    void TearDown() override { compiler_fixture::close_scratch_deck_store(run, path_); }

    // Writes the table, returning its position and what it printed.
    int32_t write(std::string &printed) {
        testing::internal::CaptureStdout();
        // Gives the position of the single page or the root, 0 when there are no keywords, or a
        // result code such as RC_BOUNDS.
        int32_t pos = keyword_table_write(run.keywords, run.deck.store, run.diag);
        printed = testing::internal::GetCapturedStdout();
        return pos;
    }

public:
    // Reads a page back, checking its size and text offsets.
    std::vector<Entry> page(uint32_t position) {
        // Public, unlike the rest of the fixture, because check_two_level is a free function and
        // calls it.
        std::vector<uint8_t> data;
        EXPECT_EQ(store_read_record(run.deck.store, position, data), 0);
        EXPECT_LE(data.size(), size_t(KEYWORD_PAGE_MAX));
        std::vector<Entry> entries;
        if (data.size() < 2) return entries;
        // A page is a 16-bit count, one 8-byte row per entry (text offset, card, child position),
        // then the texts, each ended by a zero byte. For the lone keyword "solo" the texts start
        // at byte 10 and the page is 15 bytes long.
        size_t n = get_u16(&data[0]), texts = 2 + 8 * n, expected_offset = 0;
        EXPECT_LE(texts, data.size());
        // The second condition keeps a bad count from leading the loop past the end of the data.
        for (size_t i = 0; i < n && texts <= data.size(); ++i) {
            const uint8_t *e = &data[2 + 8 * i];
            size_t offset = get_u16(e);
            // Offsets count from the first text, and the texts must follow one another in entry
            // order without gaps.
            EXPECT_EQ(offset, expected_offset);
            std::string text(reinterpret_cast<const char *>(&data[texts + offset]));
            expected_offset += text.size() + 1;
            entries.push_back({text, get_u16(e + 2), get_u32(e + 4)});
        }
        // The last text must end exactly where the record does.
        EXPECT_EQ(texts + expected_offset, data.size());
        return entries;
    }

protected:
    std::unique_ptr<Compilation> run_ = compiler_fixture::new_compilation();
    Compilation &run = *run_;
    std::string path_;
};

// What an entry takes of a page: its row, its text and the zero byte. "kw1000" takes 8 + 6 + 1 =
// 15.
size_t entry_bytes(const Entry &e) { return 8 + e.text.size() + 1; }

// Folds ASCII letters to upper case and leaves other bytes alone. The direction matters: "[" and
// "_" lie above "Z" but below "a", so folding to lower case would sort them before the letters.
std::string folded(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The sort order expected of the table. Bytes are compared as unsigned, since where char is signed
// a byte such as 82h would otherwise come before the letters.
bool before(const std::string &a, const std::string &b) {
    std::string x = folded(a), y = folded(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
    });
}

TEST_F(KeywordTableTest, CardLinesGiveTheirKeywords) {
    // Each line is collected for card 3. The card's name is a keyword when "@" precedes it; in
    // "#card plain alpha  beta" the name is left out. "Index" and "index" are equal once folded,
    // so both stay in the page and a warning is printed.
    struct Case {
        const char *line;
        std::vector<Entry> page;
        const char *printed;
    } cases[] = {
        {"#card @Index the index\n", {{"Index", 3, 0}, {"index", 3, 0}, {"the", 3, 0}},
         "WARNING: Duplicate keyword: Index\n"},
        {"#card plain alpha  beta\n", {{"alpha", 3, 0}, {"beta", 3, 0}}, ""},
        {"#card @solo\n", {{"solo", 3, 0}}, ""},
        // A prefix match: "#cards" is a card command whose name is "s".
        {"#cards @x\n", {{"@x", 3, 0}}, ""},
        // A name written as a link: its display text and the words after it
        // are keywords, without the link's closing code.
        {"#card \x01t\x02shown\x03 kw\n", {{"kw", 3, 0}, {"shown", 3, 0}}, ""},
        {"#card \x01t\x02two words\x03\n", {{"two", 3, 0}, {"words", 3, 0}}, ""},
        // Link codes inside a word split it.
        {"#card @a\x01" "b\x02" "c\x03 d\n", {{"a", 3, 0}, {"b", 3, 0}, {"c", 3, 0}, {"d", 3, 0}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The table starts empty for each case but the store does not: earlier pages stay in it,
        // so the page to check is found by the position write() returns.
        keyword_table_reset(run.keywords);
        run.keywords.keyword_count = 0;
        std::string line = c.line, printed;
        keyword_table_collect(run.keywords, line.data(), 3, 1);
        EXPECT_EQ(run.keywords.keyword_count, c.page.size());
        int32_t pos = write(printed);
        ASSERT_GT(pos, 0);
        EXPECT_EQ(page(static_cast<uint32_t>(pos)), c.page);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(KeywordTableTest, NoKeywordsWriteNoPage) {
    // A missing name, a bare "@", a name without "@" or further words, and blanks alone: none of
    // these gives a keyword.
    const char *lines[] = {"#card\n", "#card @\n", "#card name\n", "#card    \n"};
    for (const char *l : lines) {
        std::string line = l;
        keyword_table_collect(run.keywords, line.data(), 0, 1);
    }
    EXPECT_EQ(run.keywords.keyword_count, 0u);
    std::string printed;
    // With nothing collected the result is 0, which is not an error, and the store gets no record.
    EXPECT_EQ(write(printed), 0);
    EXPECT_EQ(run.deck.store.header.record_count, 0u);
}

TEST_F(KeywordTableTest, SortFoldsOnlyLettersAndKeepsCollectionOrder) {
    keyword_table_add(run.keywords, "zeta Alpha _under \x82x", 0, NO_LINE);
    keyword_table_add(run.keywords, "beta ALPHA alpha", 1, NO_LINE);
    keyword_table_add(run.keywords, "[bracket alpha", 2, NO_LINE);
    EXPECT_EQ(run.keywords.keyword_count, 9u);
    // Each text counts with its zero byte, so "zeta" is 5.
    EXPECT_EQ(keyword_table_text_bytes(run.keywords), 5u + 6 + 7 + 3 + 5 + 6 + 6 + 9 + 6);
    std::string printed;
    int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    // The four spellings of "alpha" keep the order they were added in, cards 0, 1, 1, 2. "[", "_"
    // and 82h come after the letters.
    std::vector<Entry> expected = {{"Alpha", 0, 0}, {"ALPHA", 1, 0}, {"alpha", 1, 0}, {"alpha", 2, 0},
                                   {"beta", 1, 0},  {"zeta", 0, 0},  {"[bracket", 2, 0},
                                   {"_under", 0, 0}, {"\x82x", 0, 0}};
    EXPECT_EQ(page(static_cast<uint32_t>(pos)), expected);
    // Four equal keywords give one warning, which names the first of them.
    EXPECT_EQ(printed, "WARNING: Duplicate keyword: Alpha\n");
    EXPECT_EQ(run.diag.warning_count, 1);
}

// Checks a two-level table against the collected keywords: every keyword in
// exactly one place, pages filled greedily in sorted order, each page's first
// keyword lifted into the root, and a keyword found under the last root entry
// not greater than it.
void check_two_level(KeywordTableTest &t, const std::vector<Entry> &root,
                     const std::vector<std::string> &all, std::vector<std::vector<Entry>> &pages_out) {
    // The expected order is worked out here, apart from the table's own sort, and must be stable
    // too for equal keywords to line up.
    std::vector<std::string> sorted = all;
    std::stable_sort(sorted.begin(), sorted.end(), before);
    std::vector<std::string> seen;
    for (size_t r = 0; r < root.size(); ++r) {
        // A root entry is the first keyword of its page, so taking it before the page's own
        // entries restores the sorted order.
        seen.push_back(root[r].text);
        std::vector<Entry> leaf;
        if (root[r].child) leaf = t.page(root[r].child);
        // Pushed even when the entry has no page, so that the indexes of pages_out match those of
        // the root.
        pages_out.push_back(leaf);
        // The page is measured with its lifted keyword put back, because pages are filled before
        // that keyword moves to the root.
        size_t bytes = 2 + entry_bytes(root[r]);
        for (const Entry &e : leaf) {
            EXPECT_EQ(e.child, 0u);
            EXPECT_FALSE(before(e.text, root[r].text));
            if (r + 1 < root.size()) {
                // Strictly before, so this holds only for keyword lists in which no two equal
                // keywords fall on either side of a page boundary; the callers pass distinct
                // words.
                EXPECT_TRUE(before(e.text, root[r + 1].text));
            }
            seen.push_back(e.text);
            bytes += entry_bytes(e);
        }
        // Filled as far as the page allows: the next keyword would not fit.
        EXPECT_LE(bytes, size_t(KEYWORD_PAGE_MAX));
        // seen.size() is the index of the next keyword not yet placed. With 15-byte entries a full
        // page has 2 + 68 * 15 = 1022 bytes, and one more would make 1037. The last page has no
        // next keyword and may be short.
        if (seen.size() < sorted.size()) {
            EXPECT_GT(bytes + 8 + sorted[seen.size()].size() + 1, size_t(KEYWORD_PAGE_MAX));
        }
    }
    // Shows a keyword that was lost, stored twice or put in the wrong place.
    EXPECT_EQ(seen, sorted);
}

TEST_F(KeywordTableTest, ManyKeywordsMakeARootOverLeafPages) {
    std::vector<std::string> words;
    // Numbers from 1000 keep all the words at six characters, so every entry has the same size and
    // the list is already in sorted order.
    for (int i = 0; i < 500; ++i) words.push_back("kw" + std::to_string(1000 + i));
    std::vector<std::string> shuffled = words;
    // The fixed seed makes each run shuffle alike. A word's index in the shuffled list is its card
    // number, which the check on pages[3] below relies on.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (size_t i = 0; i < shuffled.size(); ++i) keyword_table_add(run.keywords, shuffled[i].c_str(), int(i), NO_LINE);
    std::string printed;
    int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    EXPECT_EQ(printed, "");
    std::vector<Entry> root = page(static_cast<uint32_t>(pos));
    // Entries of 6 characters take 15 bytes: 68 to a page, so 8 pages.
    ASSERT_EQ(root.size(), 8u);
    for (const Entry &e : root) EXPECT_NE(e.child, 0u);
    std::vector<std::vector<Entry>> pages;
    check_two_level(*this, root, words, pages);
    // 68 keywords less the one lifted into the root.
    EXPECT_EQ(pages[0].size(), 67u);
    // Seven full pages take 476 keywords, which leaves 24 for the last; one of these is in the
    // root, so 23 remain.
    EXPECT_EQ(pages[7].size(), 500u - 7 * 68 - 1);
    // The card numbers travel with their keywords.
    for (const Entry &e : pages[3]) EXPECT_EQ(shuffled[e.card], e.text);
    // Eight leaf pages and the root.
    EXPECT_EQ(run.deck.store.header.record_count, 9u);
}

TEST_F(KeywordTableTest, ALoneLastEntryStaysInTheRoot) {
    std::vector<std::string> words;
    // Two full pages and one keyword over, 137 in all.
    for (int i = 0; i < 2 * 68 + 1; ++i) words.push_back("kw" + std::to_string(1000 + i));
    for (const std::string &w : words) keyword_table_add(run.keywords, w.c_str(), 0, NO_LINE);
    std::string printed;
    int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    std::vector<Entry> root = page(static_cast<uint32_t>(pos));
    ASSERT_EQ(root.size(), 3u);
    EXPECT_NE(root[0].child, 0u);
    EXPECT_NE(root[1].child, 0u);
    // Lifting the only keyword of the third page leaves that page empty, so none is written and
    // the child stays 0.
    EXPECT_EQ(root[2], (Entry{words.back(), 0, 0}));
    std::vector<std::vector<Entry>> pages;
    check_two_level(*this, root, words, pages);
    EXPECT_EQ(run.deck.store.header.record_count, 3u);  // two leaf pages and the root
}

TEST_F(KeywordTableTest, OneFullPageStaysSingle) {
    // 68 entries of 15 bytes and the count word: 1022 bytes, one page.
    for (int i = 0; i < 68; ++i) keyword_table_add(run.keywords, ("kw" + std::to_string(1000 + i)).c_str(), i, NO_LINE);
    std::string printed;
    int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    std::vector<Entry> only = page(static_cast<uint32_t>(pos));
    EXPECT_EQ(only.size(), 68u);
    // When everything fits in one page there is no root above it, and the entries point nowhere.
    for (const Entry &e : only) EXPECT_EQ(e.child, 0u);
    EXPECT_EQ(run.deck.store.header.record_count, 1u);
}

TEST_F(KeywordTableTest, TablesNeedingAThirdLevelAreRefused) {
    // Keywords of 8 characters: 60 to a page, and the root holds 60
    // separators, so 3600 keywords is the most two levels take.
    for (int i = 0; i < 3601; ++i)
        keyword_table_add(run.keywords, ("k" + std::to_string(1000000 + i)).c_str(), 0, 10 + i);
    std::string printed;
    EXPECT_EQ(write(printed), RC_BOUNDS);
    EXPECT_EQ(printed, "ERROR: Error building keyword table\n"
                       "3601 keywords (61217 bytes) do not fit its two levels of 1024-byte pages: with this deck's "
                       "keyword lengths the root page holds 60 pages of about 60 keywords, 3600 keywords in all; the "
                       "first that does not fit is 'k1003600', on line 3610. Drop about 1 keyword, or shorten them.\n");
    // The refusal leaves the collected keywords in the table, so the reset below is needed before
    // the next attempt.
    EXPECT_EQ(run.keywords.keyword_count, 3601u);
    EXPECT_EQ(run.diag.error_count, 1);
    // One fewer fills the root exactly.
    keyword_table_reset(run.keywords);
    for (int i = 0; i < 3600; ++i)
        keyword_table_add(run.keywords, ("k" + std::to_string(1000000 + i)).c_str(), 0, 10 + i);
    const int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    EXPECT_EQ(printed, "");
    // 60 pages of 60 keywords, each with its first keyword in the root.
    EXPECT_EQ(page(static_cast<uint32_t>(pos)).size(), 60u);
}

TEST_F(KeywordTableTest, KeywordTooLongForAPageIsRefused) {
    std::string huge(1014, 'k');  // 8 + 1014 + 1 + 2 = 1025 bytes
    keyword_table_add(run.keywords, huge.c_str(), 0, NO_LINE);
    std::string printed;
    EXPECT_EQ(write(printed), RC_BOUNDS);
    // The same result code as for too many keywords, but without the sentence on how many the
    // pages hold.
    EXPECT_EQ(printed, "ERROR: Error building keyword table\n");
    keyword_table_reset(run.keywords);
    keyword_table_add(run.keywords, std::string(1013, 'k').c_str(), 0, NO_LINE);  // exactly 1024 bytes
    int32_t pos = write(printed);
    ASSERT_GT(pos, 0);
    EXPECT_EQ(page(static_cast<uint32_t>(pos)).size(), 1u);
}

TEST_F(KeywordTableTest, StoreFailureIsReturned) {
    keyword_table_add(run.keywords, "alpha beta", 0, NO_LINE);
    // With the file closed the first page cannot be stored. The store's own result code comes back
    // unchanged, beside the general error line.
    uf_close(run.deck.store.file);
    std::string printed;
    EXPECT_EQ(write(printed), RC_NOT_OPEN);
    EXPECT_EQ(printed, "ERROR: Error building keyword table\n");
}

}  // namespace
