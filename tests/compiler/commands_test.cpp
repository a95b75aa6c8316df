// Commands: pass 1's tables and messages on small sources, and the argument
// parsers of the commands.
#include "compiler/commands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/compilation.h"
#include "compiler/pass1.h"
#include "compiler/source_reader.h"
#include "decklib/deck_format.h"
#include "decklib/result_code.h"
#include "tests/compiler/compiler_fixture.h"
#include "tests/support/test_files.h"

namespace {

// One row of the card table as pass 1 leaves it. The defaulted comparison covers all four fields,
// so a whole table can be checked with one vector comparison.
struct Measured {
    std::string name;
    int width, lines, center;
    bool operator==(const Measured &) const = default;
};

// Lets a failed comparison print a row readably, for example "a 5/3/10" for width 5, 3 lines and
// centred width 10.
std::ostream &operator<<(std::ostream &os, const Measured &m) {
    return os << m.name << " " << m.width << "/" << m.lines << "/" << m.center;
}

// Each pass 1 runs in a compilation of its own, kept for the checks after it.
struct CommandsPass1 : testing::Test {
    // Runs pass 1 over a source; returns its standard output.
    std::string pass1(const std::string &source) {
        // A new compilation for each call keeps cards, counters and reader state from adding up
        // between cases. It also destroys the previous one, so references into the old run must
        // not be kept across calls.
        run = compiler_fixture::new_compilation();
        test_files::ScratchFile file("commands_test", source);
        run->card_file = file.fd;
        run->pass_number = 1;
        testing::internal::CaptureStdout();
        pass1_run(*run);
        std::string out = testing::internal::GetCapturedStdout();
        // The scratch file is local to this function, so its descriptor must not stay in the run
        // that outlives it.
        run->card_file = -1;
        return out;
    }
    std::vector<Measured> measured();

    std::unique_ptr<Compilation> run;
};

// Copies the card table of the latest run in table order. pass1() must have been called first,
// because run is null until then.
std::vector<Measured> CommandsPass1::measured() {
    std::vector<Measured> m;
    for (int i = 0; i < card_table_total(run->cards); i++) {
        Measured x{card_table_name(run->cards, i), 0, 0, 0};
        card_table_measurements(run->cards, i, &x.width, &x.lines, &x.center);
        m.push_back(x);
    }
    return m;
}

TEST_F(CommandsPass1, MeasuresCards) {
    struct Case {
        const char *name;
        std::string source;
        std::string out;
        std::vector<Measured> cards;
        // Cards whose measuring was completed. It can be lower than the number of cards: in the
        // last case card a is in the table, but the source ends before its measurements are
        // stored.
        int measured;
    };
    std::string three_hundred;
    for (int i = 0; i < 300; i++) three_hundred += "l\n";
    // In the first case the centred line counts as one of the 3 lines, but its 10 characters go to
    // the centred width and leave the plain width at 5. Command lines are not counted. In the
    // third case the refused title also cancels the centring, so x is measured as a plain line of
    // width 1.
    const Case cases[] = {
        {"plain and centred lines",
         "#card a\n12345\n#center line\n1234567890\n123\n#default card link 1\n#end\n", "",
         {{"a", 5, 3, 10}}, 1},
        {"names", "#card @intro help\n#end\n#card !target name!shown!\n#end\n#card\n#end\n",
         "WARNING: Card on line 5 has no name,\ngiven default - '_card5'\n",
         {{"intro", 0, 0, 0}, {"target name", 0, 0, 0}, {"_card5", 0, 0, 0}}, 3},
        {"a command after a centre line is ignored",
         "#card a\n#center line\n#deck title T\nx\n#end\n",
         "WARNING: Can't follow #center line command with another command (line 3).\n",
         {{"a", 1, 1, 0}}, 1},
        {"a card line ends the card", "#card a\nxx\n#card b\nyyy\n", "",
         {{"a", 2, 1, 0}, {"b", 3, 1, 0}}, 2},
        {"line count limit", "#card big\n" + three_hundred + "#end\n",
         "WARNING: Card big truncated: 300 -> 256 lines.\n", {{"big", 1, 256, 0}}, 1},
        {"centre line before the end of the source", "#card a\nx\n#center line\n",
         "WARNING: Can't follow #center line command with another command (line 4).\n",
         {{"a", 0, 0, 0}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pass1(c.source), c.out);
        EXPECT_EQ(measured(), c.cards);
        EXPECT_EQ(card_table_measured_total(run->cards), c.measured);
    }
    // The ignored title command: no title was taken.
    pass1("#card a\n#center line\n#deck title T\nx\n#end\n");
    EXPECT_FALSE(run->deck.title_given);
}

TEST_F(CommandsPass1, CardsBeyondTheLimitAreDroppedWithTheirLines) {
    std::string source;
    // The two cards over the limit hold 50 characters and the others one. If a dropped card's
    // lines were still measured into the last card kept, its width would be 50 and not 1.
    for (int i = 0; i < CARD_LIMIT + 2; i++)
        source += "#card c" + std::to_string(i) + "\n" + std::string(i >= CARD_LIMIT ? 50 : 1, 'x') + "\n#end\n";
    EXPECT_EQ(pass1(source), "WARNING: Sorry, limited to 4096 cards per deck\n");
    EXPECT_EQ(card_table_total(run->cards), CARD_LIMIT);
    EXPECT_EQ(card_table_measured_total(run->cards), CARD_LIMIT);
    int w, n, c;
    card_table_measurements(run->cards, CARD_LIMIT - 1, &w, &n, &c);
    EXPECT_EQ(w, 1);
    // Two cards are dropped, but the warning is given once.
    EXPECT_EQ(run->diag.warning_count, 1);
}

TEST_F(CommandsPass1, TitleMenuAndCharacterCommands) {
    std::string out = pass1("#deck title  " + std::string(90, 't') + "  \n#menu   !a!b! x  \n#menu again\n"
                            "#command character \"%\"\n%link marker x\n%link marker \"*\"\n%card a\n*t*x*\n%end\n");
    EXPECT_EQ(out, "WARNING: Extra menu command found on line 3.\nOnly the first one given will be used.\n"
                   "ERROR: Command syntax - %link marker x\n");
    // The blanks around the title are dropped and its 90 characters cut to 78.
    EXPECT_EQ(std::string(run->deck.header.deck_title), std::string(78, 't'));
    EXPECT_TRUE(run->deck.menu_given);
    // The three markers become the codes 1, 2 and 3. The literal is split because a and b are hex
    // digits and would otherwise be read as part of the escapes.
    EXPECT_EQ(run->deck.menu_text, "\x01" "a\x02" "b\x03 x\n");
    // Counts what is displayed: "b x" is 3 characters, without the link's target a and the codes.
    EXPECT_EQ(run->deck.menu_length, 3);
    EXPECT_EQ(run->deck.header.menu_default_link, 0);
    EXPECT_EQ(run->reader.command_char, '%');
    EXPECT_EQ(run->reader.link_marker, '*');
    EXPECT_EQ(run->diag.error_count, 1);
    EXPECT_EQ(card_table_total(run->cards), 1);
}

TEST_F(CommandsPass1, LinkMarkerCommandMayNameTheCurrentMarker) {
    // The quoted marker is read as a link code; the command still means the
    // marker, so links keep working after it.
    pass1("#link marker \"!\"\n#card a\n!a!bc!\n#end\n");
    EXPECT_EQ(run->reader.link_marker, '!');
    // Width 2 is the link text bc. If the marker had been lost, the whole line would count as
    // text.
    EXPECT_EQ(measured(), (std::vector<Measured>{{"a", 2, 1, 0}}));
}

// Runs a parser on a command line (converted form: ends with a line feed).
template <typename Parser>
auto parse(Parser parser, const std::string &line, std::string *out) {
    // The parsers take a writable line, so the text is copied here. Each call overwrites the one
    // before, and a line over 510 characters would lose its line feed.
    static char buffer[512];
    snprintf(buffer, sizeof buffer, "%s\n", line.c_str());
    testing::internal::CaptureStdout();
    auto r = parser(buffer);
    *out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(CommandParsers, DefaultLinks) {
    Diagnostics diag;
    struct Case {
        const char *line;
        int result;
        const char *out;
    };
    // Links are numbered from 1 in the source and from 0 in the result, so 3 gives 2. Case is
    // ignored, as is text after a recognised word or number: +2x gives 1 and lastly counts as
    // last.
    const Case card[] = {
        {"#default card link first", 0, ""},
        {"#default card link   LAST", LAST_LINK, ""},
        {"#default card link 3", 2, ""},
        {"#default card link 128", LAST_LINK, ""},
        {"#default card link +2x", 1, ""},
        {"#default card link lastly", LAST_LINK, ""},
        {"#default card link x", RC_SYNTAX, "ERROR: Command syntax -- #default card link x\n"},
    };
    std::string out;
    for (const Case &c : card) {
        EXPECT_EQ(parse([&](char *l) { return commands_parse_default_card_link(diag, 1, l); }, c.line, &out), c.result)
            << c.line;
        EXPECT_EQ(out, c.out) << c.line;
    }
    // The global form takes the words but refuses a number that the card form would accept.
    const Case global[] = {
        {"#default global card link First", 0, ""},
        {"#default global card link last", LAST_LINK, ""},
        {"#default global card link 2", RC_SYNTAX, "ERROR: Command syntax -- #default global card link 2\n"},
    };
    for (const Case &c : global) {
        EXPECT_EQ(parse([&](char *l) { return commands_parse_default_global_link(diag, 1, l); }, c.line, &out),
                  c.result)
            << c.line;
        EXPECT_EQ(out, c.out) << c.line;
    }
}

TEST(CommandParsers, SizeAndLocationSaturateAndClamp) {
    DeckBuild deck;
    Diagnostics diag;
    // The size parser's outcome is read from deck, and the 0 is there because parse() needs a
    // value to return.
    auto size = [&](char *l) {
        commands_parse_size(deck, diag, 1, l);
        return 0;
    };
    auto location = [&](char *l) { return commands_parse_location(deck, diag, 1, l); };
    std::string out;
    // Both numbers are too large for an int and are saturated before the range check, which is why
    // the messages show the int limits.
    parse(size, "#size 99999999999 -99999999999", &out);
    EXPECT_EQ(out, "WARNING: Width command out of range <7 - 78>: 2147483647\n"
                   "WARNING: Height command out of range <3 - 23>: -2147483648\n");
    // Both fields end at the low end of their range, the width too, although the value given was
    // above 78.
    EXPECT_EQ(deck.header.win_width, 7);
    EXPECT_EQ(deck.header.win_height, 3);
    parse(size, "#size 78 23", &out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(deck.header.win_width, 78);
    EXPECT_EQ(deck.header.win_height, 23);
    // The count is still 2 from the first command, so the valid one added nothing.
    EXPECT_EQ(diag.warning_count, 2);

    EXPECT_TRUE(parse(location, "#location -1 24", &out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(parse(location, "#location 80 3", &out));
    EXPECT_EQ(out, "WARNING: X position command out of range <-1 - 79>: 80\n");
    // The refused 80 leaves -1 here, which is both the earlier value and the low end of the range.
    // The 3 on the same line is stored even though the parser returned false.
    EXPECT_EQ(deck.header.win_x, -1);
    EXPECT_EQ(deck.header.win_y, 3);
    EXPECT_FALSE(parse(location, "#location 5", &out));
    EXPECT_EQ(out, "ERROR: Command syntax - #location 5\n");
}

}  // namespace
