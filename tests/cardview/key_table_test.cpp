// Key tables: the lookup (key words before characters, a character with any
// scan code), the key list and the hint row built from a table; the card's
// table with one row per key, and every key of it named in the man page and
// in the README's key table.
#include "cardview/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cardview/viewer.h"
#include "screen/keyboard.h"
#include "tests/support/test_files.h"

namespace {

uint16_t ch(char c) { return key_for_char(static_cast<uint8_t>(c)); }

// A table of three rows, two of them with the same function.
void key_test_one(Viewer &) {}
void key_test_two(Viewer &) {}
constexpr KeyRow TEST_KEYS[] = {
    {key_test_one, {KEY_TAB, 'x'}, "Tab, x", "one", 2, "Tab one"},
    {key_test_two, {KEY_ESC}, nullptr, nullptr, 0, nullptr},
    {nullptr, {}, "", "a line alone", 0, nullptr},
    {key_test_one, {KEY_F1, 'Q'}, "F1, Q", "one again, a long line", 1, "F1 first"},
};

TEST(KeyTable, ReadsARowsKeysLinesAndHints) {
    const KeyTable table = TEST_KEYS;
    EXPECT_EQ(key_table_find(table, KEY_TAB), &TEST_KEYS[0]);
    EXPECT_EQ(key_table_find(table, ch('x')), &TEST_KEYS[0]);
    EXPECT_EQ(key_table_find(table, 0x0078), &TEST_KEYS[0]);  // "x" without a scan code
    EXPECT_EQ(key_table_find(table, KEY_ESC), &TEST_KEYS[1]);
    EXPECT_EQ(key_table_find(table, ch('Q')), &TEST_KEYS[3]);
    EXPECT_EQ(key_table_find(table, ch('q')), nullptr);
    EXPECT_EQ(key_table_help(table),
              (std::vector<std::string>{"Tab, x               one", "a line alone", "F1, Q                one again, a long line"}));
    EXPECT_EQ(key_table_hints(table), " F1 first  Tab one");
}

// The card's rows by their first key: each key finds the row it is in.
TEST(KeyTable, FindsTheRowOfAKey) {
    struct Case {
        uint16_t key;
        uint16_t row_key;  // the first key of its row
    };
    const Case cases[] = {
        {KEY_TAB, KEY_TAB},             {KEY_SHIFT_TAB, KEY_SHIFT_TAB},
        {KEY_BACKSPACE, KEY_BACKSPACE}, {ch('l'), KEY_BACKSPACE},
        {0x006C, KEY_BACKSPACE},        // "l" without a scan code
        {KEY_ALT_LEFT, KEY_BACKSPACE},  {KEY_ALT_RIGHT, 'r'},
        {KEY_SPACE, KEY_PGDN},          {KEY_PGUP, KEY_PGUP},
        {ch('b'), KEY_PGUP},            {ch('G'), KEY_END},
        {ch('g'), KEY_HOME},            {ch('?'), KEY_F1},
        {KEY_F1, KEY_F1},               {KEY_ESC, KEY_ESC},
        {KEY_F10, KEY_ESC},             {ch('n'), 'n'},
        {ch('N'), 'N'},                 {ch(','), ','},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const KeyRow *row = key_table_find(viewer_keys(), c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->keys[0], c.row_key);
        EXPECT_NE(row->act, nullptr);
    }
    // Alt with a letter is left to the menu's hot keys; other keys do nothing.
    for (uint16_t none : {uint16_t{0x3100}, ch('x'), KEY_INS, uint16_t{0}})
        EXPECT_EQ(key_table_find(viewer_keys(), none), nullptr) << none;
}

TEST(KeyTable, EveryKeyIsInOneRowAndHasAName) {
    std::set<uint16_t> seen;
    for (const KeyRow &row : viewer_keys()) {
        if (!row.act) {
            EXPECT_EQ(row.keys[0], 0) << "a key that does nothing";
            continue;
        }
        EXPECT_NE(row.keys[0], 0) << "a row with an action and no key";
        for (uint16_t k : row.keys) {
            if (k == 0) break;
            EXPECT_TRUE(seen.insert(k).second) << "key " << k << " in two rows";
            EXPECT_NE(key_table_name(k), "") << k;
        }
    }
}

TEST(KeyTable, TheKeyListAndTheHintRow) {
    const std::vector<std::string> help = key_table_help(viewer_keys());
    ASSERT_EQ(help.size(), 18u);
    EXPECT_EQ(help[0], "Tab, Shift-Tab       next / previous link");
    EXPECT_EQ(help[6], "PgUp b, PgDn Space   scroll a page");
    EXPECT_EQ(help[17], "Mouse: click a link or a bar; Shift-drag selects");
    EXPECT_EQ(key_table_hints(viewer_keys()), " F1 keys  Tab link  Enter follow  l back  i index  / search  q quit");
}

// The key names of the man page's KEYS section: the words of the lines after
// each .TP, the quoted separators and the roff escapes left out.
std::set<std::string> man_keys(const std::string &man) {
    std::set<std::string> keys;
    std::istringstream in(man);
    std::string line;
    bool in_keys = false, tagged = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH", 0) == 0) in_keys = line == ".SH KEYS";
        if (!in_keys) continue;
        if (tagged && line.rfind(".B", 0) == 0) {
            std::istringstream words(line.substr(line.find(' ') + 1));
            for (std::string w; words >> w;) {
                if (w.find('"') != std::string::npos) continue;
                for (size_t at; (at = w.find("\\-")) != std::string::npos;) w.replace(at, 2, "-");
                if (w.size() > 2 && w.compare(w.size() - 2, 2, "\\&") == 0) w.resize(w.size() - 2);
                keys.insert(w);
            }
        }
        tagged = line == ".TP";
    }
    return keys;
}

// The key names of the README's cardview key table: its first column, split
// at ", " and " / ", the backticks left out.
std::set<std::string> readme_keys(const std::string &readme) {
    std::set<std::string> keys;
    const size_t section = readme.find("\n## cardview\n");
    const size_t table = readme.find("\n| key | action |", section);
    if (section == std::string::npos || table == std::string::npos) return keys;
    std::istringstream in(readme.substr(table + 1));
    std::string line;
    std::getline(in, line);  // the head
    std::getline(in, line);  // the rule under it
    while (std::getline(in, line) && line.rfind("|", 0) == 0) {
        std::string column = line.substr(1, line.find('|', 1) - 1);
        for (size_t at; (at = column.find(" / ")) != std::string::npos;) column.replace(at, 3, ", ");
        column += ", ";
        for (size_t at = 0, end; (end = column.find(", ", at)) != std::string::npos; at = end + 2) {
            std::string key;
            for (char c : column.substr(at, end - at))
                if (c != '`') key += c;
            const size_t from = key.find_first_not_of(' '), to = key.find_last_not_of(' ');
            if (from != std::string::npos) keys.insert(key.substr(from, to - from + 1));
        }
    }
    return keys;
}

TEST(KeyTable, TheManPageAndTheReadmeNameEveryKey) {
    const std::set<std::string> man = man_keys(test_files::read_file(PROJECT_SOURCE_DIR "/man/cardview.1"));
    const std::set<std::string> readme = readme_keys(test_files::read_file(PROJECT_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(man.count("Tab") && man.count("Alt-Left")) << "the KEYS section was not read";
    ASSERT_TRUE(readme.count("Tab") && readme.count("Alt-Left")) << "the key table was not read";
    for (const KeyRow &row : viewer_keys())
        for (uint16_t k : row.keys) {
            if (k == 0) break;
            const std::string name = key_table_name(k);
            EXPECT_TRUE(man.count(name)) << "man/cardview.1 does not name " << name;
            EXPECT_TRUE(readme.count(name)) << "the README's key table does not name " << name;
        }
}

TEST(KeyTable, TheDocumentReadersTakeTheKeyColumnsOnly) {
    const std::string man = ".SH KEYS\n.TP\n.BR PgUp \", \" b\nScroll a page.\n.TP\n.B ,\nThe next.\n"
                            ".TP\n.BR q \", \" Esc\\-X\nQuit.\n.SH LINKS\n.TP\n.B $SRCH\nOpens.\n";
    EXPECT_EQ(man_keys(man), (std::set<std::string>{"PgUp", "b", ",", "q", "Esc-X"}));
    const std::string readme = "## viewcfg\n| key | action |\n|---|---|\n| z | zap |\n\n## cardview\ntext\n\n"
                               "| key | action |\n|---|---|\n| Up, Down / PgUp, `b` | scroll |\n| `,` | next |\n\nAfter.\n";
    EXPECT_EQ(readme_keys(readme), (std::set<std::string>{"Up", "Down", "PgUp", "b", ","}));
}

}  // namespace
