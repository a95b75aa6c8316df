// End-to-end runs of the built mkdeck: standard output, standard error, exit
// status and the deck, decoded with the library's read side (store, card
// index, code tree, keyword pages). Each run is detached from any terminal, so
// the failure line goes to standard error and no progress is shown.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "deckwrite/card_index.h"
#include "decklib/deck_format.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "deckwrite/store.h"
#include "helpkit_version.h"
#include "tests/support/deck_bytes.h"
#include "tests/support/deck_readback.h"
#include "tests/support/test_files.h"
#include "tests/support/tmux_driver.h"

namespace {

using test_files::read_file;
using test_files::RunResult;
using test_files::write_file;

bool exists(const std::string &path) { return test_files::path_exists(path); }

// A fresh working directory per test.
struct WorkDir : test_files::WorkDir {
    WorkDir() : test_files::WorkDir("mkdeck_test") {}
};

// Runs mkdeck in `dir` with the arguments; `limit_bytes` >= 0 sets a file-size
// limit, `memory_bytes` >= 0 a limit on the address space.
RunResult run_mkdeck(const std::string &dir, const std::vector<std::string> &args, long limit_bytes = -1,
                     long memory_bytes = -1) {
    return test_files::run_program(dir, BIN_DIR "/mkdeck", args, [&] {
        if (limit_bytes >= 0) {
            struct rlimit rl = {static_cast<rlim_t>(limit_bytes), static_cast<rlim_t>(limit_bytes)};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        if (memory_bytes >= 0) {
            struct rlimit rl = {static_cast<rlim_t>(memory_bytes), static_cast<rlim_t>(memory_bytes)};
            setrlimit(RLIMIT_AS, &rl);
        }
    });
}

std::string totals(int warnings, int errors, int cards) {
    return "Warnings       : " + std::to_string(warnings) + "\nErrors         : " + std::to_string(errors) +
           "\nCards Processed: " + std::to_string(cards) + "\n";
}

const std::string COMPLETE = "Compilation complete\n";
const std::string NOT_COMPLETED = "Compilation not completed\n";

// ---- The deck as a reader sees it.

using deck_readback::Card;
using deck_readback::Deck;
using deck_readback::Keyword;
using deck_readback::load_deck;

// A compiled link as it stands in a decoded line.
std::string link(int16_t target, const std::string &text) { return deck_bytes::compiled_link(target, text); }

// ---- Tables of runs

struct Case {
    const char *name;
    std::string source;
    std::vector<std::string> options;
    std::string out;   // expected standard output
    int status;
    std::function<void(const Deck &)> check;  // for runs that leave a deck
};

void run_cases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        write_file(dir / "src.txt", c.source);
        std::vector<std::string> args = c.options;
        args.push_back("src");
        RunResult r = run_mkdeck(dir.path, args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.status == 2 ? NOT_COMPLETED : "");
        EXPECT_EQ(exists(dir / "src.dck"), c.status == 0);
        if (c.status == 0 && c.check) {
            Deck deck;
            ASSERT_TRUE(load_deck(dir / "src.dck", deck));
            c.check(deck);
        }
    }
}

const std::string BUILTIN_MENU_LINE = link(0, "\xF0") + "  " + link(-2, "Home") + "  " + link(-3, "Prev") +
                                      "  " + link(-4, "Next") + "  " + link(-5, "Srch") + "  " +
                                      link(-6, "Quit") + "\n";

TEST(Mkdeck, CompilesDecks) {
    run_cases({
        {"one card with the built-in menu",
         "#card intro\nHello world\n#end\n", {},
         "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) {
             EXPECT_EQ(d.store.format_version, 200);
             EXPECT_EQ(d.store.format_mark, 0x8000);
             EXPECT_EQ(d.store.keyword_root, 0u);
             EXPECT_EQ(d.header.card_count, 1);
             EXPECT_EQ(d.header.menu_default_link, 2);
             EXPECT_EQ(d.header.min_width, 33);
             EXPECT_EQ(d.header.min_height, 7);
             EXPECT_EQ(d.header.win_width, 31);  // the biggest card, at least the menu's width
             EXPECT_EQ(d.header.win_height, 3);
             EXPECT_EQ(d.header.win_x, -1);
             EXPECT_EQ(d.header.win_y, -1);
             EXPECT_EQ(d.header.menu_pos, DECK_DATA_START);
             ASSERT_GE(d.menu.size(), 7u);
             EXPECT_EQ(std::vector<uint8_t>(d.menu.begin(), d.menu.begin() + 7),
                       (std::vector<uint8_t>{6, 0, 0x23, 0x19, 0x31, 0x1F, 0x10}));
             EXPECT_EQ(d.menu_line, BUILTIN_MENU_LINE);
             ASSERT_EQ(d.cards.size(), 1u);
             EXPECT_EQ(d.cards[0].name, "intro");
             EXPECT_EQ(d.cards[0].width, 11);
             EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{"Hello world\n"}));
         }},
        {"title, size, location, links, keywords",
         "#deck title   The Guide  \n#deck title Other\n#size 40 10\n#location 5 6\n"
         "#card @intro help topics\nSee !Next!the next card!.\n!$homepage!Start!\n#end\n\n"
         "#card next\n!!intro!\n#end\n",
         {},
         "WARNING: Extra title command found on line 2.\nOnly the first one given will be used.\n"
         "\n" + totals(1, 0, 2) + COMPLETE,
         0,
         [](const Deck &d) {
             EXPECT_STREQ(d.header.deck_title, "The Guide");
             EXPECT_EQ(d.header.win_width, 40);
             EXPECT_EQ(d.header.win_height, 10);
             EXPECT_EQ(d.header.win_x, 5);
             EXPECT_EQ(d.header.win_y, 6);
             ASSERT_EQ(d.cards.size(), 2u);
             EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{
                                             "See " + link(1, "the next card") + ".\n", link(-2, "Start") + "\n"}));
             EXPECT_EQ(d.cards[1].lines, (std::vector<std::string>{link(0, "intro") + "\n"}));
             ASSERT_EQ(d.keyword_root.size(), 3u);  // one page: sorted, all children 0
             EXPECT_EQ(d.keyword_root[0].text, "help");
             EXPECT_EQ(d.keyword_root[1].text, "intro");
             EXPECT_EQ(d.keyword_root[2].text, "topics");
             for (const Keyword &k : d.keyword_root) {
                 EXPECT_EQ(k.card, 0);
                 EXPECT_EQ(k.child, 0u);
             }
         }},
        {"menu command bounds the size command",
         "#menu " + std::string(40, 'M') + "\n#size 90 2\n#location 10 30\n#card a\nx\n#end\n", {},
         "WARNING: Width command out of range <40 - 78>: 90\n"
         "WARNING: Height command out of range <3 - 21>: 2\n"
         "WARNING: Y position command out of range <-1 - 24>: 30\n"
         "\n" + totals(3, 0, 1) + COMPLETE,
         0,
         [](const Deck &d) {
             EXPECT_EQ(d.header.win_width, 40);
             EXPECT_EQ(d.header.win_height, 3);
             EXPECT_EQ(d.header.win_x, -1);  // an invalid last location leaves the window unplaced
             EXPECT_EQ(d.header.win_y, -1);
             EXPECT_EQ(d.header.min_width, 42);
             EXPECT_EQ(d.header.min_height, 7);
             EXPECT_EQ(d.header.menu_default_link, 0);
             EXPECT_EQ(d.menu_line, std::string(40, 'M') + "\n");
         }},
        {"empty menu command",
         "#menu\n#card a\nx\n#end\n", {}, "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) {
             EXPECT_EQ(d.menu, std::vector<uint8_t>{0});
             EXPECT_EQ(d.header.min_height, 5);
             EXPECT_EQ(d.header.min_width, 9);
             EXPECT_EQ(d.header.win_width, 7);
         }},
        {"default menu links",
         "#default menu link 0\n#default menu link 4\n#default menu link 5\n#card a\nx\n#end\n", {},
         "WARNING: Default menu link out of range <1 - 6>: 0\n"
         "WARNING: Extra default menu link command found on line 3.\nOnly the first one given will be used.\n"
         "\n" + totals(2, 0, 1) + COMPLETE,
         0, [](const Deck &d) { EXPECT_EQ(d.header.menu_default_link, 3); }},
        {"commands between cards",
         "#card a\nx\n#end\n\nstray text\nmore stray\n#center line\n#what\n#center text\n#size to biggest\n"
         "#- note\n#rem note\n## note\n#card b\ny\n#end\n#size 30 5\n",
         {},
         "WARNING: Extra text found between cards starting on line 5.\n"
         "WARNING: Unrecognized command on line 8\n"
         "WARNING: Obsolete center text command on line 9\n"
         "WARNING: The #size to biggest command on line 10 is obsolete\n"
         "\n" + totals(4, 0, 2) + COMPLETE,
         0, [](const Deck &d) { EXPECT_EQ(d.header.win_width, 31); }},  // the size after the last card has no effect
        {"old style is silent and ends cards at commands",
         "#card a\nx\n#card b\ny\nstray\n#center text\n#size to biggest\n", {"-os"},
         "\n" + totals(0, 0, 2) + COMPLETE, 0,
         [](const Deck &d) {
             ASSERT_EQ(d.cards.size(), 2u);
             EXPECT_EQ(d.cards[1].lines, (std::vector<std::string>{"y\n", "stray\n"}));
         }},
        {"card without a name and a card ending without end",
         "\n#card\nx\n#card b\ny\n#end\n", {},
         "WARNING: Card on line 2 has no name,\ngiven default - '_card2'\n"
         "WARNING: Command on line 4 out of place, ending card prematurely.\n"
         "\n" + totals(2, 0, 2) + COMPLETE,
         0, [](const Deck &d) { EXPECT_EQ(d.cards[0].name, "_card2"); }},
        {"centred and shifted lines",
         "#card c\n" + std::string(40, 'p') + "\n#center line\n" + std::string(60, 'w') +
             "\n#center line\nmid\n#end\n",
         {}, "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) {
             EXPECT_EQ(d.cards[0].width, 60);
             EXPECT_EQ(d.cards[0].lines,
                       (std::vector<std::string>{std::string(10, ' ') + std::string(40, 'p') + "\n",
                                                 std::string(60, 'w') + "\n",
                                                 std::string(28, ' ') + "mid\n"}));
         }},
        {"too many lines",
         [] {
             std::string s = "#card big\n";
             for (int i = 0; i < 300; i++) s += "l\n";
             return s + "#end\n";
         }(),
         {}, "WARNING: Card big truncated: 300 -> 256 lines.\n\n" + totals(1, 0, 1) + COMPLETE, 0,
         [](const Deck &d) { EXPECT_EQ(d.cards[0].line_count, 256); }},
        {"command character and link marker by command read alike in both passes",
         "#command character \"%\"\n%link marker \"*\"\n%card a\n*b*to b* and !not a link!\n%end\n"
         "%card b\nback\n%end\n",
         {}, "\n" + totals(0, 0, 2) + COMPLETE, 0,
         [](const Deck &d) {
             EXPECT_EQ(d.cards[0].lines,
                       (std::vector<std::string>{link(1, "to b") + " and !not a link!\n"}));
         }},
        {"a line past the read limit is one line, and a zero byte ends a line with a report",
         "#card a\n" + std::string(1023, 'a') + "#card evil\nx" + '\0' + "dropped\n#end\n#what\n#card b\ny\n#end\n",
         {},
         "WARNING: line 2 was truncated: 1033 -> 256 characters\n"
         "WARNING: line 3 was truncated at a zero byte: 9 -> 1 bytes\n"
         "WARNING: Unrecognized command on line 5\n"
         "\n" + totals(3, 0, 2) + COMPLETE,
         0,
         [](const Deck &d) {
             ASSERT_EQ(d.cards.size(), 2u);
             EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{std::string(256, 'a') + "\n", "x\n"}));
             EXPECT_EQ(d.cards[1].name, "b");
         }},
        {"command character by option",
         ".card a\nx\n.end\n", {"-cc", ".x"}, "\n" + totals(0, 0, 1) + COMPLETE, 0, nullptr},
        {"tab size option",
         "#card a\na\tb\n#end\n", {"-TS", "4"}, "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) { EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{"a   b\n"})); }},
        {"negative tab size reads as 0: one space", "#card a\na\tb\n#end\n", {"-ts", "-3"},
         "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) { EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{"a b\n"})); }},
        {"tab size clamped", "#card a\na\tb\n#end\n", {"-ts", "100"}, "\n" + totals(0, 0, 1) + COMPLETE, 0,
         [](const Deck &d) {
             EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{"a" + std::string(79, ' ') + "b\n"}));
         }},
    });
}

TEST(Mkdeck, FailedCompilationsLeaveNoDeck) {
    run_cases({
        {"no cards", "just text\n", {"-st"},
         "\nERROR: No cards in deck\n" + totals(0, 1, 0) +
             "Avg card len   : 0 bytes\nMax card len   : 0 bytes\nKeywords       : 0 (0 bytes)\n"
             "Links          : 6 (30 bytes)\n",
         2, nullptr},
        {"syntax errors",
         "#size 40\n#location x\n#default global card link 7\n#link marker *\n#card a\n#default card link\n#end\n",
         {},
         "ERROR: Command syntax - #link marker *\n"
         "ERROR: Command syntax - #size 40\n"
         "ERROR: Command syntax - #location x\n"
         "ERROR: Command syntax -- #default global card link 7\n"
         "ERROR: Command syntax -- #default card link\n"
         "\n" + totals(0, 5, 1),
         2, nullptr},
        {"centre line at the end leaves the last card unmeasured",
         "#card a\nx\n#end\n#card b\ny\n#center line\n", {},
         "WARNING: Can't follow #center line command with another command (line 7).\n"
         "\nERROR: Index cross check failed\n" + totals(1, 1, 2), 2, nullptr},
        {"unclosed link", "#card a\nbroken !link\n#end\n", {},
         "ERROR: Missing '!' on line 2, col 13\n\n" + totals(0, 1, 1), 2, nullptr},
    });
}

const std::string USAGE =
    "Usage: mkdeck <options> cardfile\nOptions:\n  -ts n  Sets tab size to n columns\n"
    "  -os Allow old-style of input format\n  -st Prints extra statistics\n"
    "Extension of '.txt' assumed on cardfile\n";

const std::string ONE_CARD = "#card a\nx\n#end\n";

TEST(Mkdeck, EarlyFailuresEndWithStatus1) {
    WorkDir dir;
    write_file(dir / "a.txt", ONE_CARD);
    struct Early {
        std::vector<std::string> args;
        std::string out;
    };
    const Early cases[] = {
        {{}, USAGE},
        {{"a", "-ts"}, USAGE},  // a value-taking option with nothing to take
        {{"a", "-cc"}, USAGE},
        {{"-lm", "", "a"}, USAGE},
        {{"-st"}, "ERROR: Invalid path or no path specified\n"},
        {{"nope"}, "ERROR: Unable to open file " + dir.path + "/nope.txt\n"},
        {{"-x"}, "ERROR: Unable to open file " + dir.path + "/-x.txt\n"},
        {{"../../../../../../../../.."}, "ERROR: Invalid path or no path specified\n"},
    };
    for (const Early &c : cases) {
        RunResult r = run_mkdeck(dir.path, c.args);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(exists(dir / "a.dck"));
}

// --help lists every option (the usage text of a run without arguments stays
// as it is) and --version the kit's version; both end with status 0 and
// compile nothing, wherever they stand.
TEST(Mkdeck, HelpAndVersion) {
    WorkDir dir;
    write_file(dir / "a.txt", ONE_CARD);
    RunResult help = run_mkdeck(dir.path, {"a", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: mkdeck <options> cardfile\n", 0), 0u) << help.out;
    for (const char *option : {"\n  -ts n ", "\n  -os ", "\n  -st ", "\n  -cc c ", "\n  -lm c ", "\n  --werror ",
                               "\n  --gnu-messages ", "\n  --output PATH ", "\n  --help ", "\n  --version "})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    RunResult version = run_mkdeck(dir.path, {"--version", "a"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("mkdeck (helpkit) ") + HELPKIT_VERSION + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_FALSE(exists(dir / "a.dck"));
    EXPECT_EQ(run_mkdeck(dir.path, {}).out, USAGE);
}

// --werror: a warning fails the compilation as an error does; the messages
// and totals stay what they are.
TEST(Mkdeck, WerrorFailsOnWarnings) {
    const std::string warned = "#card a\nsee !nowhere!x!\n#end\n";
    const std::string warning = "WARNING: Unknown link 'nowhere', '$HOME' substituted ...\n";
    run_cases({
        {"a warning", warned, {"--werror"}, warning + "\n" + totals(1, 0, 1), 2, nullptr},
        {"a warning without --werror", warned, {}, warning + "\n" + totals(1, 0, 1) + COMPLETE, 0, nullptr},
        {"no warning", ONE_CARD, {"--werror"}, "\n" + totals(0, 0, 1) + COMPLETE, 0, nullptr},
        {"an error", "#card a\nbad !open\n#end\n", {"--werror"},
         "ERROR: Missing '!' on line 2, col 10\n\n" + totals(0, 1, 1), 2, nullptr},
    });
    // The deck of an earlier run goes, as after any compilation not completed.
    WorkDir dir;
    write_file(dir / "w.txt", ONE_CARD);
    ASSERT_EQ(run_mkdeck(dir.path, {"w"}).status, 0);
    write_file(dir / "w.txt", warned);
    EXPECT_EQ(run_mkdeck(dir.path, {"--werror", "w"}).status, 2);
    EXPECT_FALSE(exists(dir / "w.dck"));
}

// --gnu-messages: each message as "FILE:LINE: warning: TEXT" on one line,
// LINE the line the message is about (the link's line, the card line for a
// card's messages, the command's line, the menu command's line for the menu),
// none for a message about no line. The totals and decks stay as they are.
TEST(Mkdeck, GnuMessagesNameTheirLines) {
    const std::string many =
        "#deck title One\n"                           // 1
        "#deck title Two\n"                           // 2: a second title
        "#menu !$home!Home! !nowhere!Gone!\n"         // 3: an unknown link in the menu
        "#size 90 2\n"                                // 4: width and height
        "#default menu link 9\n"                      // 5
        "#card @topic kw\n"                           // 6: the card of line 8's default
        "See !missing!here! and !$FILE a\x80" "b!f!.\n"  // 7: unknown link, file data
        "#default card link 5\n"                      // 8
        "#end\n"                                      // 9
        "stray text\n"                                // 10
        "#bogus\n"                                    // 11
        "#card\n"                                     // 12: no name
        "x\n"                                         // 13
        "#card kw2\n"                                 // 14: ends card 12 out of place
        "#center line\n"                              // 15
        "#end\n"                                      // 16: a command after center line
        "#card long\n"                                // 17: ends card 14
        + std::string(300, 'y') + "\n"                // 18: cut at 256
        "#end\n"                                      // 19
        "#location 5\n"                               // 20: syntax
        "#card last\n"                                // 21
        "open !link\n"                                // 22: not closed
        "#end\n";
    std::string too_big = "#card a\nx\n#end\n#card big\n";
    for (int i = 0; i < 60; i++) {
        std::string line;
        for (int j = 0; j < 250; j++) line += static_cast<char>('$' + (i * 31 + j * 7) % 90);
        too_big += line + "\n";
    }
    too_big += "#end\n";
    run_cases({
        {"one of each kind", many, {"--gnu-messages"},
         "src.txt:2: warning: Extra title command found on line 2. Only the first one given will be used.\n"
         "src.txt:12: warning: Card on line 12 has no name, given default - '_card12'\n"
         "src.txt:16: warning: Can't follow #center line command with another command (line 16).\n"
         "src.txt:3: warning: Unknown link 'nowhere', '$HOME' substituted ...\n"
         "src.txt:4: warning: Width command out of range <9 - 78>: 90\n"
         "src.txt:4: warning: Height command out of range <3 - 21>: 2\n"
         "src.txt:5: warning: Default menu link out of range <1 - 2>: 9\n"
         "src.txt:7: warning: Unknown link 'missing', '$HOME' substituted ...\n"
         "src.txt:7: warning: File data 'a\x80" "b' holds byte 80h; cut there\n"
         "src.txt:6: warning: Default card link for card topic is out of range <1 - 2>: 5\n"
         "src.txt:10: warning: Extra text found between cards starting on line 10.\n"
         "src.txt:11: warning: Unrecognized command on line 11\n"
         "src.txt:14: warning: Command on line 14 out of place, ending card prematurely.\n"
         "src.txt:17: warning: Command on line 17 out of place, ending card prematurely.\n"
         "src.txt:18: warning: line 18 was truncated: 300 -> 256 characters\n"
         "src.txt:20: error: Command syntax - #location 5\n"
         "src.txt:22: error: Missing '!' on line 22, col 11\n"
         "\n" + totals(15, 2, 5),
         2, nullptr},
        {"a duplicate keyword on the card line that repeats it",
         "#card a dup\nx\n#end\n#card b Dup\ny\n#end\n", {"--gnu-messages"},
         "src.txt:4: warning: Duplicate keyword: dup\n\n" + totals(1, 0, 2) + COMPLETE, 0, nullptr},
        {"a card too big, on its card line", too_big, {"--gnu-messages"},
         "src.txt:4: warning: Card big is too big. Only 19 of 60 lines stored.\n\n" + totals(1, 0, 2) + COMPLETE, 0,
         nullptr},
        {"the menu's messages on the menu command's line",
         "#card a\nx\n#end\n#menu " + std::string(76, 'm') + " !$home!Home!\n", {"--gnu-messages"},
         "src.txt:4: warning: Menu too long -- truncated from 81 to 78 bytes\n"
         "src.txt:4: error: Missing '!' in menu at col 92\n\n" + totals(1, 1, 1),
         2, nullptr},
        {"a message about no line", "no cards\n", {"--gnu-messages", "--werror"},
         "\nsrc.txt: error: No cards in deck\n" + totals(0, 1, 0), 2, nullptr},
    });
    // The early failures: the card file as named, ".txt" added.
    WorkDir dir;
    RunResult missing = run_mkdeck(dir.path, {"--gnu-messages", "sub/none"});
    EXPECT_EQ(missing.out, "sub/none.txt: error: Unable to open file " + dir.path + "/sub/none.txt\n");
    EXPECT_EQ(missing.status, 1);
    RunResult no_file = run_mkdeck(dir.path, {"--gnu-messages"});
    EXPECT_EQ(no_file.out, "mkdeck: error: Invalid path or no path specified\n");
    EXPECT_EQ(no_file.status, 1);
    // A card file whose name holds a line break forges no line of its own,
    // into a pipe as well.
    write_file(dir / "x\ny: error: injected.txt", "no cards\n");
    RunResult forged = run_mkdeck(dir.path, {"--gnu-messages", "x\ny: error: injected"});
    EXPECT_EQ(forged.out, "\nx\\x0Ay: error: injected.txt: error: No cards in deck\n" + totals(0, 1, 0));
}

TEST(Mkdeck, DeckGoesToTheCurrentDirectory) {
    WorkDir dir;
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    write_file(dir / "src/help.txt", ONE_CARD);
    write_file(dir / "src/v1.0.notes", ONE_CARD);
    write_file(dir / "out/b.txt", ONE_CARD);
    EXPECT_EQ(run_mkdeck(dir / "out", {"../src/help"}).status, 0);
    EXPECT_TRUE(exists(dir / "out/help.dck"));
    EXPECT_FALSE(exists(dir / "src/help.dck"));
    // The name runs to the last dot.
    EXPECT_EQ(run_mkdeck(dir / "out", {"../src/v1.0.notes"}).status, 0);
    EXPECT_TRUE(exists(dir / "out/v1.0.dck"));
    // Dots inside a name are part of it; only a whole ".." goes up.
    write_file(dir / "src/my..notes.txt", ONE_CARD);
    EXPECT_EQ(run_mkdeck(dir / "out", {"../src/my..notes.txt"}).status, 0);
    EXPECT_TRUE(exists(dir / "out/my..notes.dck"));
    // A later card file replaces an earlier one: "a b" compiles b.txt.
    RunResult r = run_mkdeck(dir / "out", {"missing", "b"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(exists(dir / "out/b.dck"));
    // An existing deck is replaced, larger or smaller: byte for byte the
    // deck of a fresh compile, none of its old bytes left.
    const std::string fresh = read_file(dir / "out/b.dck");
    for (size_t old_size : {size_t{5000}, size_t{40}}) {
        write_file(dir / "out/b.dck", std::string(old_size, 'z'));
        EXPECT_EQ(run_mkdeck(dir / "out", {"b"}).status, 0);
        EXPECT_EQ(read_file(dir / "out/b.dck"), fresh) << old_size;
    }
    Deck deck;
    ASSERT_TRUE(load_deck(dir / "out/b.dck", deck));
    EXPECT_EQ(deck.header.card_count, 1);
    // A compilation that fails leaves no deck, old or new.
    write_file(dir / "out/b.txt", "no cards\n");
    EXPECT_EQ(run_mkdeck(dir / "out", {"b"}).status, 2);
    EXPECT_FALSE(exists(dir / "out/b.dck"));
}

// --utf8: the card file is UTF-8, each character its code page 437 byte
// before anything else sees the line, so widths, centring and the limit of 256
// count characters; a byte order mark at the start is skipped. The problems
// are warnings with their lines. Without the option the bytes stand as they are.
TEST(Mkdeck, Utf8SourcesBecomeCodePage437) {
    const std::string e_acute = "\xc3\xa9";
    std::string wide;
    for (int i = 0; i < 256; i++) wide += e_acute;  // 512 bytes, 256 characters
    const std::string source = "\xef\xbb\xbf#deck title Caf" + e_acute + "\n"                // 1
                               "#card menu\n"                                               // 2
                               "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 na\xc3\xafve\n"          // 3
                               "#center line\n"                                             // 4
                               + e_acute + e_acute + "\n"                                   // 5
                               "price 5 \xe2\x82\xac, bad \xff\xfe.\n" +                       // 6
                               wide + "\n"                                                  // 7
                               "#end\n";
    run_cases({
        {"converted", source, {"--utf8", "--gnu-messages"},
         "src.txt:6: warning: Character '\xe2\x82\xac' (U+20AC) on line 6 is not in code page 437, '?' substituted\n"
         "src.txt:6: warning: Malformed UTF-8 on line 6, '?' substituted\n"
         "\n" + totals(2, 0, 1) + COMPLETE,
         0,
         [&](const Deck &d) {
             EXPECT_STREQ(d.header.deck_title, "Caf\x82");
             ASSERT_EQ(d.cards.size(), 1u);
             EXPECT_EQ(d.cards[0].width, 256);
             EXPECT_EQ(d.cards[0].lines,
                       (std::vector<std::string>{"\xda\xc4\xbf na\x8bve\n", std::string(127, ' ') + "\x82\x82\n",
                                                 "price 5 ?, bad ??.\n", std::string(256, '\x82') + "\n"}));
         }},
        // The same bytes read as code page 437: the mark before "#deck title"
        // makes that line text, and the wide line is cut.
        {"without --utf8", source, {},
         "WARNING: Extra text found between cards starting on line 1.\n"
         "WARNING: line 7 was truncated: 512 -> 256 characters\n\n" + totals(2, 0, 1) + COMPLETE,
         0, [&](const Deck &d) { EXPECT_EQ(d.cards[0].lines[3], wide.substr(0, 256) + "\n"); }},
    });
}

// Under --utf8 a character that code page 437 lacks is written in its plain
// form, which counts in the widths as the characters it is; each character so
// written is one warning, about the first line it is on. The command
// character of -cc is a character too.
TEST(Mkdeck, Utf8PlainForms) {
    const std::string source = "#card one\n"                                                     // 1
                               "\xe2\x80\x99Hi\xe2\x80\x99 \xe2\x80\x94 ok\xe2\x80\xa6\n"        // 2
                               "#center line\n"                                                  // 3
                               "\xe2\x84\xa2\n"                                                  // 4
                               "#end\n";
    const std::string messages =
        "src.txt:2: warning: Character '\xe2\x80\x99' (U+2019) written as ''' on line 2 and 1 more time\n"
        "src.txt:2: warning: Character '\xe2\x80\x94' (U+2014) written as '--' on line 2\n"
        "src.txt:2: warning: Character '\xe2\x80\xa6' (U+2026) written as '...' on line 2\n"
        "src.txt:4: warning: Character '\xe2\x84\xa2' (U+2122) written as '(TM)' on line 4\n";
    std::string section_sign = source;
    for (size_t at; (at = section_sign.find('#')) != std::string::npos;) section_sign.replace(at, 1, "\xc2\xa7");
    run_cases({
        {"plain forms", source, {"--utf8", "--gnu-messages"}, messages + "\n" + totals(4, 0, 1) + COMPLETE, 0,
         [&](const Deck &d) {
             ASSERT_EQ(d.cards.size(), 1u);
             EXPECT_EQ(d.cards[0].width, 13);
             EXPECT_EQ(d.cards[0].lines, (std::vector<std::string>{"'Hi' -- ok...\n", "    (TM)\n"}));
         }},
        {"counted by --werror", source, {"--utf8", "--gnu-messages", "--werror"},
         messages + "\n" + totals(4, 0, 1), 2, nullptr},
        {"-cc a character", section_sign, {"--utf8", "-cc", "\xc2\xa7"},
         "WARNING: Character '\xe2\x80\x99' (U+2019) written as ''' on line 2 and 1 more time\n"
         "WARNING: Character '\xe2\x80\x94' (U+2014) written as '--' on line 2\n"
         "WARNING: Character '\xe2\x80\xa6' (U+2026) written as '...' on line 2\n"
         "WARNING: Character '\xe2\x84\xa2' (U+2122) written as '(TM)' on line 4\n\n" + totals(4, 0, 1) + COMPLETE,
         0,
         [&](const Deck &d) { EXPECT_EQ(d.cards[0].lines[0], "'Hi' -- ok...\n"); }},
    });
}

// The keyword table is two levels of 1024-byte pages: a source whose
// keywords fill them exactly compiles, one keyword more is refused with what
// the levels hold and the first keyword left out, about its card line.
TEST(Mkdeck, KeywordTableJustInsideAndJustPastItsLimit) {
    auto source = [](int keywords) {
        std::string s;
        for (int k = 0, card = 0; k < keywords; card++) {  // 25 keywords of 8 characters a card line
            s += "#card c" + std::to_string(card);
            for (int i = 0; i < 25 && k < keywords; i++, k++) s += " k" + std::to_string(1000000 + k);
            s += "\ntext\n#end\n";
        }
        return s;
    };
    run_cases({
        {"inside", source(3600), {"--gnu-messages"}, "\n" + totals(0, 0, 144) + COMPLETE, 0, nullptr},
        {"past", source(3601), {"--gnu-messages"},
         "src.txt:433: error: Error building keyword table 3601 keywords (61217 bytes) do not fit its two levels of "
         "1024-byte pages: with this deck's keyword lengths the root page holds 60 pages of about 60 keywords, "
         "3600 keywords in all; the first that does not fit is 'k1003600', on line 433. Drop about 1 keyword, or "
         "shorten them.\n\n" + totals(0, 1, 145),
         2, nullptr},
    });
}

// A card line cut at 256 characters loses the keywords past the cut: the
// word the cut falls into is dropped (a fragment is no keyword) and the
// warning counts the lost ones and names the first few.
TEST(Mkdeck, KeywordsCutByTheLineLimit) {
    auto card_line = [](const std::string &name, int keywords) {
        std::string s = "#card " + name;
        for (int i = 0; i < keywords; i++) s += " keyword" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
        return s + "\ntext\n#end\n";
    };
    auto kept = [](int count) {
        return [count](const Deck &d) {
            std::vector<std::string> texts;
            for (const Keyword &k : d.keyword_root) texts.push_back(k.text);
            ASSERT_EQ(texts.size(), size_t(count));
            EXPECT_EQ(texts.back(), "keyword0" + std::to_string(count - 1));
        };
    };
    run_cases({
        // Character 256 is the "r" of "keyword022".
        {"in a word", card_line("c", 40), {},
         "WARNING: line 1 was truncated: 447 -> 256 characters; 18 keywords lost: keyword022, keyword023, "
         "keyword024 and 15 more\n\n" + totals(1, 0, 1) + COMPLETE,
         0, kept(22)},
        // Past the read limit the rest is read over, its words counted too.
        {"past the read limit", card_line("c", 100), {},
         "WARNING: line 1 was truncated: 1107 -> 256 characters; 78 keywords lost: keyword022, keyword023, "
         "keyword024 and 75 more\n\n" + totals(1, 0, 1) + COMPLETE,
         0, kept(22)},
        // The cut falls after a whole keyword: it stays.
        {"between words", card_line("cccccccc", 23), {},
         "WARNING: line 1 was truncated: 267 -> 256 characters; 1 keyword lost: keyword022\n\n" + totals(1, 0, 1) +
             COMPLETE,
         0, kept(22)},
    });
}

// --output: into a directory, or as a file (".dck" assumed without an
// extension); the deck is the same as in the current directory.
TEST(Mkdeck, OutputPutsTheDeckWhereItSays) {
    WorkDir dir;
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    write_file(dir / "src/help.txt", ONE_CARD);
    ASSERT_EQ(run_mkdeck(dir.path, {"src/help"}).status, 0);
    const std::string deck = read_file(dir / "help.dck");
    ::unlink((dir / "help.dck").c_str());
    struct Case {
        std::vector<std::string> args;
        std::string deck;  // where it goes, relative to dir
    } cases[] = {
        {{"--output", "out", "src/help"}, "out/help.dck"},
        {{"src/help", "--output", "out/"}, "out/help.dck"},
        {{"--output", dir / "out", "src/help"}, "out/help.dck"},
        {{"--output", "out/named", "src/help"}, "out/named.dck"},
        {{"--output", "out/v1.0", "src/help"}, "out/v1.0"},
        {{"--output", "other.deck", "src/help"}, "other.deck"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.deck);
        RunResult r = run_mkdeck(dir.path, c.args);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file(dir / c.deck), deck);
        EXPECT_FALSE(exists(dir / "help.dck"));
        ::unlink((dir / c.deck).c_str());
    }
    // A directory that is not there: the deck cannot be created.
    RunResult missing = run_mkdeck(dir.path, {"--output", "none/", "src/help"});
    EXPECT_EQ(missing.out, "ERROR: Unable to create file none/help.dck\n");
    EXPECT_EQ(missing.status, 1);
    // --output without a path: the usage text.
    EXPECT_EQ(run_mkdeck(dir.path, {"src/help", "--output"}).out, USAGE);
    EXPECT_EQ(run_mkdeck(dir.path, {"--output", "", "src/help"}).status, 1);
}

// --output naming what is neither a regular file nor a directory (a device,
// a FIFO, a link to one), or a deck name there that is one, is refused with
// the reason before anything is written, beside it or in its place.
TEST(Mkdeck, OutputThatIsNoPlaceForADeckIsRefused) {
    WorkDir dir;
    write_file(dir / "help.txt", ONE_CARD);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir / "null").c_str()), 0);
    ASSERT_EQ(::mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir / "out/help.dck").c_str(), 0644), 0);
    const struct {
        std::string output;
        std::string refused;  // the name the message gives
    } cases[] = {
        {"/dev/null", "/dev/null"}, {"pipe", "pipe"}, {"null", "null"}, {"out", "out/help.dck"},
    };
    const std::vector<std::string> before = test_files::dir_names(dir.path);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        RunResult r = run_mkdeck(dir.path, {"--output", c.output, "help"});
        EXPECT_EQ(r.out, "ERROR: Unable to create file " + c.refused + ": not a regular file or a directory\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(test_files::dir_names(dir.path), before);
    }
    EXPECT_FALSE(exists("/dev/null.dck"));
    EXPECT_EQ(test_files::dir_names(dir / "out"), (std::vector<std::string>{"help.dck"}));
}

// A deck name that resolves to the card file, however it is spelled (the card
// file itself, a symlink to it, a hard link of it, a path through a symlinked
// directory), is refused and the card file stays as it was.
TEST(Mkdeck, OutputNeverTakesThePlaceOfTheCardFile) {
    WorkDir dir;
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    write_file(dir / "src/help.txt", ONE_CARD);
    ASSERT_EQ(symlink("src/help.txt", (dir / "sym.dck").c_str()), 0);
    ASSERT_EQ(::link((dir / "src/help.txt").c_str(), (dir / "hard.dck").c_str()), 0);
    ASSERT_EQ(symlink("src", (dir / "via").c_str()), 0);
    const char *outputs[] = {"src/help.txt", "sym", "hard.dck", "via/help.txt", "src/../via/help.txt"};
    for (const char *output : outputs) {
        SCOPED_TRACE(output);
        RunResult r = run_mkdeck(dir.path, {"--output", output, "src/help"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.rfind("ERROR: Unable to create file ", 0), 0u) << r.out;
        EXPECT_EQ(read_file(dir / "src/help.txt"), ONE_CARD);
    }
    // The links themselves are left as they are.
    char target[64] = {};
    EXPECT_GT(readlink((dir / "sym.dck").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "src/help.txt");
    EXPECT_EQ(read_file(dir / "hard.dck"), ONE_CARD);
}

TEST(Mkdeck, DeckThatCannotBeCreated) {
    WorkDir dir;
    // Compiling help.dck from its own directory would name the source as the deck.
    write_file(dir / "help.dck", ONE_CARD);
    RunResult same = run_mkdeck(dir.path, {"help.dck"});
    EXPECT_EQ(same.out, "ERROR: Unable to create file help.dck\n");
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(read_file(dir / "help.dck"), ONE_CARD);
    // A directory in the way of the deck.
    write_file(dir / "d.txt", ONE_CARD);
    ASSERT_EQ(mkdir((dir / "d.dck").c_str(), 0755), 0);
    RunResult blocked = run_mkdeck(dir.path, {"d"});
    EXPECT_EQ(blocked.out, "ERROR: Unable to create file d.dck\n");
    EXPECT_EQ(blocked.status, 1);
    // Created, but not even its header can be written: no empty deck is left.
    // (The limit holds for the captured output too, so only the status shows.)
    rmdir((dir / "d.dck").c_str());
    RunResult full = run_mkdeck(dir.path, {"d"}, 0);
    EXPECT_EQ(full.status, 1);
    EXPECT_FALSE(exists(dir / "d.dck"));
}

using Names = std::vector<std::string>;

bool is_regular(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A deck name that is a hard link or a symlink is replaced as a name: the file
// it led to keeps its bytes, and the name holds the new deck, as it does when
// the name was a FIFO or a symlink that led nowhere.
TEST(Mkdeck, DeckNameIsReplacedAsAName) {
    WorkDir dir;
    write_file(dir / "h.txt", ONE_CARD);
    ASSERT_EQ(run_mkdeck(dir.path, {"h"}).status, 0);
    const std::string fresh = read_file(dir / "h.dck");
    ASSERT_EQ(::unlink((dir / "h.dck").c_str()), 0);
    std::string backup(23893, '\0');
    for (size_t i = 0; i < backup.size(); i++) backup[i] = static_cast<char>(i * 7 + 1);
    write_file(dir / "backup.data", backup);

    const struct {
        const char *name;
        std::function<int(const std::string &)> make;  // puts something at the deck's name
    } names[] = {
        {"hard link", [&](const std::string &deck) { return ::link((dir / "backup.data").c_str(), deck.c_str()); }},
        {"symlink", [&](const std::string &deck) { return ::symlink("backup.data", deck.c_str()); }},
        {"symlink to nothing", [&](const std::string &deck) { return ::symlink("missing/deck", deck.c_str()); }},
        {"FIFO", [&](const std::string &deck) { return ::mkfifo(deck.c_str(), 0644); }},
    };
    for (const auto &c : names) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.make(dir / "h.dck"), 0);
        RunResult r = run_mkdeck(dir.path, {"h"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(is_regular(dir / "h.dck"));
        EXPECT_EQ(read_file(dir / "h.dck"), fresh);
        EXPECT_EQ(read_file(dir / "backup.data"), backup);
        EXPECT_EQ(test_files::dir_names(dir.path), (Names{"backup.data", "h.dck", "h.txt"}));
        ::unlink((dir / "h.dck").c_str());
    }
}

// "Compilation not completed" removes the deck's name only when it holds a
// deck (its store header reads as one's), directly or through a symlink (the
// name only): a file that is not a deck stays, whatever its name, as does a
// FIFO; so do --output's own file and a --werror failure's.
TEST(Mkdeck, FailedCompilationRemovesOnlyADeckOfItsName) {
    WorkDir dir;
    write_file(dir / "f.txt", "no cards here\n");
    write_file(dir / "w.txt", "#card a\nsee !nowhere!x!\n#end\n");
    const std::string deck = deck_bytes::old_deck();
    const std::string thesis = "# My thesis\n\nThree years of work.\n";
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string deck_name;  // what the run takes for the deck
        std::function<int(const std::string &)> make;
        bool stays;
    } cases[] = {
        {"an old deck", {"f"}, "f.dck", [&](const std::string &d) { write_file(d, deck); return 0; }, false},
        {"a symlink to a deck", {"f"}, "f.dck",
         [&](const std::string &d) { write_file(dir / "target", deck); return ::symlink("target", d.c_str()); },
         false},
        {"a file that is no deck", {"f"}, "f.dck",
         [&](const std::string &d) { write_file(d, thesis); return 0; }, true},
        {"a symlink to a file that is no deck", {"f"}, "f.dck",
         [&](const std::string &d) { write_file(dir / "target", thesis); return ::symlink("target", d.c_str()); },
         true},
        {"a FIFO", {"f"}, "f.dck", [](const std::string &d) { return ::mkfifo(d.c_str(), 0644); }, true},
        {"--output naming the author's file", {"--output", "thesis.md", "f"}, "thesis.md",
         [&](const std::string &d) { write_file(d, thesis); return 0; }, true},
        {"--werror with the author's file", {"--werror", "--output", "thesis.md", "w"}, "thesis.md",
         [&](const std::string &d) { write_file(d, thesis); return 0; }, true},
        {"--werror with an old deck", {"--werror", "w"}, "w.dck",
         [&](const std::string &d) { write_file(d, deck); return 0; }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.deck_name;
        ASSERT_EQ(c.make(path), 0);
        const bool regular = is_regular(path);  // a FIFO is not read: that would wait for a writer
        const std::string before = regular ? read_file(path) : "";
        RunResult r = run_mkdeck(dir.path, c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, NOT_COMPLETED);
        EXPECT_EQ(exists(path), c.stays);
        if (c.stays && regular) {
            EXPECT_EQ(read_file(path), before);
        }
        if (exists(dir / "target")) {
            EXPECT_EQ(read_file(dir / "target"), c.stays ? thesis : deck);
        }
        ::unlink(path.c_str());
        ::unlink((dir / "target").c_str());
        EXPECT_EQ(test_files::dir_names(dir.path), (Names{"f.txt", "w.txt"}));
    }
}

// An early failure removes nothing: a good deck of the name, or a FIFO of it,
// stays as it was when the deck cannot even be started (a file-size limit of
// 0 stops its first header), and no temporary file is left.
TEST(Mkdeck, EarlyFailuresRemoveNothing) {
    WorkDir dir;
    write_file(dir / "g.txt", ONE_CARD);
    ASSERT_EQ(run_mkdeck(dir.path, {"g"}).status, 0);
    const std::string good = read_file(dir / "g.dck");
    EXPECT_EQ(run_mkdeck(dir.path, {"g"}, 0).status, 1);
    EXPECT_EQ(read_file(dir / "g.dck"), good);
    EXPECT_EQ(test_files::dir_names(dir.path), (Names{"g.dck", "g.txt"}));

    ASSERT_EQ(::unlink((dir / "g.dck").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "g.dck").c_str(), 0644), 0);
    EXPECT_EQ(run_mkdeck(dir.path, {"g"}, 0).status, 1);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "g.dck").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(test_files::dir_names(dir.path), (Names{"g.dck", "g.txt"}));
}

// A deck that cannot be written (a file size limit here, a full disc alike)
// fails the compilation for want of room, not for its source: no deck of the
// new run is left, and the deck an earlier run made stays as it was.
TEST(Mkdeck, WriteFailingPartWayKeepsTheOldDeck) {
    WorkDir dir;
    std::string src;
    for (int i = 0; i < 40; i++) {
        src += "#card c" + std::to_string(i) + "\n";
        for (int j = 0; j < 30; j++) src += "line " + std::to_string(j) + " of a card with some text in it\n";
        src += "#end\n";
    }
    for (long limit : {1024L, 8192L}) {
        SCOPED_TRACE(limit);
        write_file(dir / "big.txt", src);
        RunResult r = run_mkdeck(dir.path, {"big"}, limit);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find("ERROR: Read/write error; when "), std::string::npos) << r.out;
        EXPECT_EQ(r.err, NOT_COMPLETED);
        EXPECT_FALSE(exists(dir / "big.dck"));

        write_file(dir / "big.txt", ONE_CARD);
        ASSERT_EQ(run_mkdeck(dir.path, {"big"}).status, 0);
        const std::string good = read_file(dir / "big.dck");
        write_file(dir / "big.txt", src);
        r = run_mkdeck(dir.path, {"big"}, limit);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(read_file(dir / "big.dck"), good);
        EXPECT_EQ(test_files::dir_names(dir.path), (Names{"big.dck", "big.txt"}));
        ::unlink((dir / "big.dck").c_str());
    }
}

TEST(Mkdeck, StatisticsMatchTheDeck) {
    WorkDir dir;
    write_file(dir / "s.txt",
               "#card @one two three\nto !two!the second! and !$next!on!\n#end\n#card two four\n"
               "a longer line of text for the second card\nand more\n#end\n");
    RunResult r = run_mkdeck(dir.path, {"-st", "s"});
    ASSERT_EQ(r.status, 0);
    Deck deck;
    ASSERT_TRUE(load_deck(dir / "s.dck", deck));
    RecordStore store;
    store_init(store, DECK_DATA_START, 0);
    ASSERT_EQ(store_open(store, dir / "s.dck", OPEN_READONLY), 0);
    CardIndex index;
    index_init(index, store);
    ASSERT_EQ(page_load(index.top, store.header.index_root), 0);
    int32_t first = store_record_length(store, static_cast<uint32_t>(index_lookup(index, 0)));
    int32_t second = store_record_length(store, static_cast<uint32_t>(index_lookup(index, 1)));
    store_close(store);
    int32_t longest = std::max(first, second);
    EXPECT_EQ(deck.header.max_card_size, longest);
    // Keywords one, three, four (eight bytes each plus their texts); links: two
    // in the cards and six in the built-in menu.
    EXPECT_EQ(r.out, "\n" + totals(0, 0, 2) + "Avg card len   : " + std::to_string((first + second) / 2) +
                         " bytes\nMax card len   : " + std::to_string(longest) +
                         " bytes\nKeywords       : 4 (" + std::to_string(4 * 8 + 4 + 6 + 4 + 5) +
                         " bytes)\nLinks          : 8 (40 bytes)\n" + COMPLETE);
}

// Untrusted bytes compile or fail with the specified messages, never crash.
TEST(Mkdeck, HostileSourcesCompileOrFailCleanly) {
    std::string many;
    for (int i = 0; i < 4100; i++) many += "#card c" + std::to_string(i) + "\nx\n#end\n";
    std::string big_line = "#card a\n" + std::string(1 << 20, 'x') + "\n#end\n";
    std::string errors = "#card a\nx\n#end\n";
    for (int i = 0; i < 65536; i++) errors += "#size\n";
    errors += "#card b\ny\n#end\n";
    struct Hostile {
        const char *name;
        std::string source;
        int status;
        std::string expect_in_out;
    };
    const Hostile cases[] = {
        {"NUL bytes", std::string("#card a\nab\0cd\n\0\n#end\n", 20), 0, ""},
        {"high bytes", "#card \xE9t\xE9\n\x80\xFF\xB0 !\xE9t\xE9!\xDB!\n#end\n", 0, ""},
        {"CR without LF", "#card a\rx\ry\n#end\r", 0, ""},
        {"no final line feed", "#card a\nx\n#end", 0, ""},
        {"Ctrl-Z ends the source", "#card a\nx\n#end\n\x1a#card b\n", 0, "Cards Processed: 1\n"},
        {"Ctrl-Z inside a line", "#card a\nx\x1ay\n#end\n", 0, ""},
        {"1 MB line", big_line, 0, "WARNING: line 2 was truncated: 1048576 -> 256 characters\n\nWarnings       : 1\n"},
        {"cards beyond 4096", many, 0, "WARNING: Sorry, limited to 4096 cards per deck\n"},
        {"name of 1000 characters", "#card " + std::string(1000, 'n') + "\nx\n#end\n", 0, ""},
        {"only Ctrl-Z", "\x1a", 2, "ERROR: No cards in deck\n"},
        {"65536 errors still fail", errors, 2, "Errors         : 65536\n"},
        {"empty file", "", 2, "ERROR: No cards in deck\n"},
        {"link codes in the source", "#card a\n\x01\x02\x03 text\n#end\n", 0, "Warnings       : 0\n"},
    };
    for (const Hostile &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        write_file(dir / "h.txt", c.source);
        RunResult r = run_mkdeck(dir.path, {"h"});
        EXPECT_EQ(r.status, c.status) << r.out.substr(0, 2000);
        EXPECT_NE(r.out.find(c.expect_in_out), std::string::npos) << r.out.substr(0, 2000);
        EXPECT_EQ(exists(dir / "h.dck"), c.status == 0);
        if (c.status == 0) {
            Deck deck;
            EXPECT_TRUE(load_deck(dir / "h.dck", deck));
        }
    }
}

TEST(Mkdeck, RawLinkCodeBytesInTextAndMenuBecomeBlanks) {
    using namespace std::string_literals;
    // Bytes 01h, 02h and 03h written by the author are not links: in a text
    // line and the menu line they are blanks, so every line decodes, and a
    // link's displayed text never holds a link start.
    struct RawCase {
        const char *name;
        std::vector<std::string> args;
        std::string source;
        std::vector<std::string> lines;
        std::string menu;
    };
    const RawCase cases[] = {
        {"raw bytes", {"r"},
         "#menu !$home!H\x01x!\n#card a\n!a!x\x01!\nb\x02" "c\x03" "d\n#end\n",
         {"\x01\0\0\x80x \x03\n"s, "b c d\n"}, "\x01\xFE\xFF\x80H x\x03\n"},
        {"escaped marker 03h", {"-lm", "\x03", "r"}, "#card a\n\x03" "a\x03x\\\x03\x03\n#end\n",
         {"\x01\0\0\x80x \x03\n"s}, ""},
    };
    for (const RawCase &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        write_file(dir / "r.txt", c.source);
        RunResult r = run_mkdeck(dir.path, c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        Deck deck;
        ASSERT_TRUE(load_deck(dir / "r.dck", deck));
        ASSERT_EQ(deck.cards.size(), 1u);
        EXPECT_EQ(deck.cards[0].lines, c.lines);
        if (!c.menu.empty()) {
            EXPECT_EQ(deck.menu_line, c.menu);
        }
    }
}

TEST(Mkdeck, CardNameLongerThanARecordTakesNoGiantBuffer) {
#if defined(__SANITIZE_ADDRESS__)
    const long memory = -1;  // the sanitizer's shadow memory does not fit an address-space limit
#else
    const long memory = 256L << 20;
#endif
    // Tabs in a link target at tab size 80 make card names of 5181 and 74001
    // bytes, so the record's header and name alone pass 4096 bytes (the
    // second even the 65533 a record can hold). Such a card is too big for any
    // line and its record keeps the part of the name that fits: no record
    // passes 4096 bytes, and no buffer is sized by a room that wrapped around.
    WorkDir dir;
    write_file(dir / "n.txt", "#card !" + std::string(70, '\t') + "x!y!\nline one\n#end\n#card two\nz\n#end\n" +
                                  "#card !" + std::string(1000, '\t') + "q!\n#end\n");
    RunResult r = run_mkdeck(dir.path, {"-ts", "80", "n"}, -1, memory);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "WARNING: Card " + std::string(70 * 74, ' ') + "x is too big. Only 0 of 1 lines stored.\n" +
                         "WARNING: Card " + std::string(1000 * 74, ' ') + "q is too big. Only 0 of 0 lines stored.\n" +
                         "\n" + totals(2, 0, 3) + COMPLETE);
    Deck deck;
    ASSERT_TRUE(load_deck(dir / "n.dck", deck));
    ASSERT_EQ(deck.cards.size(), 3u);
    const std::string fitting(4096 - 6 - 1, ' ');  // a record of 4096 bytes: header, name, NUL
    for (int card : {0, 2}) {
        EXPECT_EQ(deck.cards[card].name, fitting) << card;
        EXPECT_EQ(deck.cards[card].line_count, 0) << card;
        EXPECT_TRUE(deck.cards[card].lines.empty()) << card;
    }
    EXPECT_EQ(deck.cards[1].lines, std::vector<std::string>{"z\n"});
    EXPECT_EQ(deck.header.max_card_size, 4096);
}

// ---- On a terminal: the real program in a tmux pane.

std::string shell(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

struct Tmux {
    TmuxDriver driver{"mkdeck_test"};
    bool started = false;
    std::string tmux(const std::string &args) {
        std::vector<std::string> argv;
        std::istringstream in(args);
        for (std::string word; in >> word;) argv.push_back(word);
        return driver.tmux(argv);
    }
    explicit Tmux(const std::string &dir) { started = driver.start("cd '" + dir + "' && exec sh"); }
    // Runs a command line in the pane and waits until its output has reached
    // the pane: a line echoed after it shows there (its typed form differs),
    // so `done_file`, written before, is complete too.
    bool run(const std::string &line, const std::string &done_file) {
        if (!started) return false;
        driver.tmux({"send-keys", "-t", "0", "-l", line + "; echo run-$((1+1))-ended"});
        driver.keys("Enter");
        return driver.wait_for("run-2-ended") && exists(done_file);
    }
};

TEST(MkdeckTerminal, ProgressAndFailureLineGoToTheTerminalOnly) {
    if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    WorkDir dir;
    write_file(dir / "good.txt", "#card a\nx\n#end\n#card b\ny\n#end\n#card c\nz\n#end\n");
    write_file(dir / "bad.txt", "#card a\nx\n#end\n#card b\ny\n#end\n#size 40\n#card c\nz\n#end\n");
    Tmux t(dir.path);
    std::string mkdeck = BIN_DIR "/mkdeck";
    ASSERT_TRUE(t.run("clear; " + mkdeck + " good > good.out; " + mkdeck + " bad > bad.out; echo rc=$? > done",
                      dir / "done"));
    std::string pane = t.tmux("capture-pane -p -e -t 0");
    // Each pass is one line whose count was rewritten in place; the error
    // closed the pass 2 line of the bad run, and the failure line blinks at
    // the start of the row the cursor was on.
    EXPECT_NE(pane.find("Pass 1(3)\nPass 2(3)\nPass 1(3)\nPass 2(3)\n\x1b[5mCompilation not completed"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Pass 1(1)"), std::string::npos) << pane;
    EXPECT_NE(pane.find("\x1b[5mCompilation not completed"), std::string::npos) << pane;
    EXPECT_EQ(read_file(dir / "done"), "rc=2\n");
    // Standard output holds the messages and totals, and nothing of the console.
    EXPECT_EQ(read_file(dir / "good.out"), "\n" + totals(0, 0, 3) + COMPLETE);
    EXPECT_EQ(read_file(dir / "bad.out"), "ERROR: Command syntax - #size 40\n\n" + totals(0, 1, 3));
    EXPECT_FALSE(exists(dir / "bad.dck"));
}

TEST(MkdeckTerminal, MessagesAndTotalsInterleaveWithTheConsoleInOrder) {
    if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    WorkDir dir;
    write_file(dir / "w.txt", "#card a\nx\n#end\n#what\n#card b\ny\n#end\n#size 40\n#card c\nz\n#end\n");
    Tmux t(dir.path);
    ASSERT_TRUE(t.run(std::string("clear; ") + BIN_DIR "/mkdeck w; echo rc=$? > done", dir / "done"));
    std::string pane = t.tmux("capture-pane -p -t 0");
    EXPECT_NE(pane.find("Pass 1(3)\nPass 2(2)\nWARNING: Unrecognized command on line 4\nPass 2(3)\n"
                        "ERROR: Command syntax - #size 40\n\n" + totals(1, 1, 3) +
                        "Compilation not completed\nrun-2-ended\n"),
              std::string::npos)
        << pane;  // the failure line is ended: what the shell prints next starts a line
}

// Text quoted from the source reaches the terminal with its control bytes as
// \xNN, so a source cannot colour or clear the user's screen; a file or a pipe
// gets the bytes as they are.
TEST(MkdeckTerminal, QuotedControlBytesAreShownOnTheTerminalOnly) {
    if (shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    WorkDir dir;
    // C0 controls, and C1 ones: the 8-bit CSI, and a letter of code page 437
    // (e acute) that a terminal would take for one.
    write_file(dir / "esc.txt", "#card a\nsee !\x1b[31mred\x07\x9b" "2J\x82!here!\n#end\n");
    Tmux t(dir.path);
    std::string mkdeck = BIN_DIR "/mkdeck";
    ASSERT_TRUE(t.run("clear; " + mkdeck + " esc; " + mkdeck + " esc | cat > piped.out; " + mkdeck +
                          " esc > file.out; echo rc=$? > done",
                      dir / "done"));
    const std::string raw =
        "WARNING: Unknown link '\x1b[31mred\x07\x9b" "2J\x82', '$HOME' substituted ...\n";
    std::string pane = t.tmux("capture-pane -p -e -t 0");
    EXPECT_NE(pane.find("WARNING: Unknown link '\\x1B[31mred\\x07\\x9B2J\\x82', '$HOME' substituted ...\n"),
              std::string::npos)
        << pane;
    EXPECT_EQ(pane.find("\x1b[31m"), std::string::npos) << pane;  // nothing turned red
    EXPECT_EQ(read_file(dir / "piped.out"), raw + "\n" + totals(1, 0, 1) + COMPLETE);
    EXPECT_EQ(read_file(dir / "file.out"), raw + "\n" + totals(1, 0, 1) + COMPLETE);
}

}  // namespace
