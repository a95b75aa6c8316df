// deckdump's command line: which words each mode takes, what a wrong line is
// refused with, and the usage lines shown for it.
#include "deckdump/dump_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the parser on `words` as main would get them, with the program name put in front. `words`
// is a copy that dies on return, and the tests read `options` after that, so nothing in `options`
// may point into argv.
bool parse(std::vector<std::string> words, DumpOptions &options) {
    // Must come before the pointers are taken: inserting moves the strings, which would leave
    // earlier data() pointers stale.
    words.insert(words.begin(), "deckdump");
    std::vector<char *> argv;
    for (std::string &w : words) argv.push_back(w.data());
    // The closing null is not counted in argc: {"--check", "d.dck"} gives argc 3 and four argv
    // entries.
    argv.push_back(nullptr);
    return dump_options_parse(static_cast<int>(words.size()), argv.data(), options);
}

TEST(DumpOptions, EveryModeTakesItsWords) {
    struct Case {
        std::vector<std::string> words;
        DumpMode mode;
        std::string deck, card, site_dir, config;
        bool copy_files;
    };
    // The two long --html lines differ only in order. In both, --config takes v.bat, and the two
    // plain words left are the directory and then the deck.
    const Case cases[] = {
        {{"d.dck"}, DumpMode::Dump, "d.dck", "", "", "", false},
        {{"--check", "d.dck"}, DumpMode::Check, "d.dck", "", "", "", false},
        {{"--links", "d.dck"}, DumpMode::Links, "d.dck", "", "", "", false},
        {{"--card", "-3", "d.dck"}, DumpMode::Card, "d.dck", "-3", "", "", false},  // NAME is any word
        {{""}, DumpMode::Dump, "", "", "", "", false},  // a deck of no name, which the load refuses
        {{"--html", "site", "d.dck"}, DumpMode::Html, "d.dck", "", "site", "", false},
        {{"--html", "--html-files", "site", "--config", "v.bat", "d.dck"}, DumpMode::Html, "d.dck", "", "site",
         "v.bat", true},
        {{"--html", "site", "d.dck", "--config", "v.bat", "--html-files"}, DumpMode::Html, "d.dck", "", "site",
         "v.bat", true},
        {{"--help"}, DumpMode::Help, "", "", "", "", false},
        {{"--version"}, DumpMode::Version, "", "", "", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        // Fresh for each case, so the empty strings and false expected above test the defaults and
        // not leftovers.
        DumpOptions o;
        ASSERT_TRUE(parse(c.words, o));
        EXPECT_EQ(o.mode, c.mode);
        EXPECT_EQ(o.deck, c.deck);
        EXPECT_EQ(o.card, c.card);
        EXPECT_EQ(o.site_dir, c.site_dir);
        EXPECT_EQ(o.config, c.config);
        EXPECT_EQ(o.copy_files, c.copy_files);
    }
}

TEST(DumpOptions, WrongLinesShowTheirModesUsage) {
    const std::string both =
        "usage: deckdump [--check | --links | --card NAME|NUMBER] DECK\n"
        "       deckdump --html DIR [--config FILE] [--html-files] DECK\n";
    const std::string site = "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n";
    struct Case {
        std::vector<std::string> words;
        // A reference to one of the two strings above, which must outlive the table.
        const std::string &usage;
    };
    const Case cases[] = {
        {{}, both},
        {{"a.dck", "b.dck"}, both},
        {{"--check"}, both},
        {{"--card"}, both},
        {{"--card", "1"}, both},
        {{"d.dck", "--check"}, both},         // the mode word comes first
        {{"--check", "--html", "s", "d.dck"}, both},
        {{"--help", "d.dck"}, both},
        {{"--version", "--help"}, both},
        {{"--html-files", "d.dck"}, both},    // an option of the site only
        {{"-x"}, both},
        {{"--html"}, site},
        {{"--html", "site"}, site},
        {{"--html", "s", "d.dck", "more"}, site},
        {{"--html", "s", "d.dck", "--config"}, site},  // --config without its FILE
        {{"--html", "", "d.dck"}, site},
        {{"--html", "s", "--check", "d.dck"}, site},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        DumpOptions o;
        EXPECT_FALSE(parse(c.words, o));
        std::ostringstream out;
        // A refused parse must still leave its mode in `o`, since that picks the usage: Html gets
        // the one site line, the other modes both lines. So --check before --html shows both, and
        // --html before --check only the site's.
        dump_options_usage(o.mode, out);
        EXPECT_EQ(out.str(), c.usage);
    }
}

TEST(DumpOptions, HelpStartsWithBothUsageLines) {
    std::ostringstream help, usage;
    dump_options_help(help);
    dump_options_usage(DumpMode::Dump, usage);
    // rfind from position 0 can match only at the start, so 0 means the help begins with the usage
    // text.
    EXPECT_EQ(help.str().rfind(usage.str(), 0), 0u);
    // Two blanks of indent, where the usage line has seven, so the usage text cannot satisfy this
    // search.
    EXPECT_NE(help.str().find("\n  deckdump --html DIR [--config FILE] [--html-files] DECK\n"), std::string::npos);
}

}  // namespace
