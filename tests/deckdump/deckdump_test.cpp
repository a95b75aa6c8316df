// deckdump on decks compiled in the test process from small sources: what it reads
// back (names, lines, links, keywords, the menu) must be what the source says;
// the program's modes, output and exit status; the bundled example is sound.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/link_graph.h"
#include "deckwrite/card_index.h"
#include "helpkit_version.h"
#include "tests/deckdump/deckdump_fixture.h"

namespace {

using fixture::TempDir;

std::vector<std::string> lines_of(const Deck &deck, const DeckCard &card) {
    std::vector<std::string> out;
    for (const DeckLine &line : card.lines) out.push_back(report_line(deck, line));
    return out;
}

const char *const SMALL =
    "#deck title Tiny Deck\n"
    "#menu !first!Home!  !$quit!Quit!  !$srch!3D search!  !third! blank!\n"
    "#card @first start begin\n"
    "Welcome to the deck.\n"
    "See !second!the second card! and !$FILE notes.txt!the notes!.\n"
    "#end\n"
    "#card second\n"
    "Back to !!first! or !$prev!previous!.\n"
    "#default card link last\n"
    "Forward to !THIRD!the third!.\n"
    "#end\n"
    "#card third extra\n"
    "No links here.\n"
    "\n"
    "#end\n";

TEST(DeckdumpRead, SmallSourceReadsBackAsWritten) {
    TempDir dir;
    Deck deck;
    ASSERT_NO_FATAL_FAILURE(fixture::compile_and_load(dir, "small", SMALL, deck));
    EXPECT_STREQ(deck.file.deck_header.deck_title, "Tiny Deck");

    ASSERT_EQ(deck.cards.size(), 3u);
    EXPECT_EQ(deck.cards[0].name, "first");
    EXPECT_EQ(deck.cards[1].name, "second");
    EXPECT_EQ(deck.cards[2].name, "third");
    EXPECT_EQ(lines_of(deck, deck.cards[0]),
              (std::vector<std::string>{"Welcome to the deck.",
                                        "See [second|the second card] and [$FILE notes.txt|the notes]."}));
    EXPECT_EQ(lines_of(deck, deck.cards[1]),
              (std::vector<std::string>{"Back to [first|first] or [$PREV|previous].",
                                        "Forward to [third|the third]."}));
    EXPECT_EQ(lines_of(deck, deck.cards[2]), (std::vector<std::string>{"No links here.", ""}));
    EXPECT_EQ(deck.cards[1].default_link, 2);  // last of its three links
    EXPECT_EQ(deck.cards[0].line_count, 2);

    const LineItem &file_link = deck.cards[0].lines[1].items[3];
    ASSERT_TRUE(file_link.link);
    EXPECT_EQ(file_link.target, TARGET_FILE);
    EXPECT_EQ(file_link.file_data, "notes.txt");

    // The menu: links in order, hot keys from the first shown character.
    EXPECT_EQ(deck.menu.link_count, 4);
    EXPECT_EQ(deck.menu.hot_keys, (std::vector<uint8_t>{0x23, 0x10, 0x7A, 0x00}));
    EXPECT_EQ(report_line(deck, deck.menu.line),
              "[first|Home]  [$QUIT|Quit]  [$SRCH|3D search]  [third| blank]");

    // Keywords in table order, each with its card.
    std::vector<std::pair<std::string, int>> keywords;
    for (const DeckKeyword &k : deck.keywords) keywords.emplace_back(k.text, k.card);
    EXPECT_EQ(keywords, (std::vector<std::pair<std::string, int>>{
                            {"begin", 0}, {"extra", 2}, {"first", 0}, {"start", 0}}));
}

// Card 10's number is 0x0A 0x00 in a link record: a reader must take the two
// target bytes as they are and not as the end of the line.
TEST(DeckdumpRead, LinkTargetBytesMayHoldTheLineFeed) {
    std::string source;
    for (int c = 0; c < 12; ++c) {
        source += "#card c" + std::to_string(c) + (c == 5 ? " five" : "") + "\n";
        if (c == 0) source += "To !c10!ten! and back.\nMore text.\n";
        if (c == 10) source += "Up to !c0!the top!.\n";
        source += "Card " + std::to_string(c) + ".\n#end\n";
    }
    TempDir dir;
    Deck deck;
    ASSERT_NO_FATAL_FAILURE(fixture::compile_and_load(dir, "twelve", source, deck));
    ASSERT_EQ(deck.cards.size(), 12u);
    EXPECT_EQ(lines_of(deck, deck.cards[0]),
              (std::vector<std::string>{"To [c10|ten] and back.", "More text.", "Card 0."}));

    // The built-in menu: its first entry shows the glyph of byte F0h.
    EXPECT_EQ(report_line(deck, deck.menu.line),
              "[c11|\u2261]  [$HOME|Home]  [$PREV|Prev]  [$NEXT|Next]  [$SRCH|Srch]  [$QUIT|Quit]");

    // Links report: the built-in menu's $LAST reaches c11, the keyword c5.
    LinkGraph g = graph_build(deck);
    EXPECT_EQ(g.unreached, (std::vector<uint16_t>{1, 2, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(g.targets[0], (std::vector<uint16_t>{10}));
    EXPECT_EQ(g.targets[10], (std::vector<uint16_t>{0}));
    EXPECT_EQ(g.no_links.size(), 10u);
    EXPECT_EQ(std::count(g.no_links.begin(), g.no_links.end(), 0), 0);
}

TEST(DeckdumpRead, SecondLeafPageAndTwoLevelKeywords) {
    std::string source;
    for (int c = 0; c < 65; ++c) {
        source += "#card card" + std::to_string(c);
        for (int k = c; k < 200; k += 65) source += " word" + std::to_string(1000 + k);
        source += "\nThis is card " + std::to_string(c) + ".\n#end\n";
    }
    TempDir dir;
    Deck deck;
    ASSERT_NO_FATAL_FAILURE(fixture::compile_and_load(dir, "sixtyfive", source, deck));
    ASSERT_EQ(deck.leaf_pages.size(), 2u);
    EXPECT_EQ(deck.leaf_pages[1].size(), 1u);
    ASSERT_EQ(deck.cards.size(), 65u);
    EXPECT_EQ(deck.cards[64].name, "card64");
    EXPECT_EQ(lines_of(deck, deck.cards[64]), (std::vector<std::string>{"This is card 64."}));

    // decklib's card index finds every card where the checker found it.
    RecordStore store;
    store_init(store, static_cast<int16_t>(DECK_DATA_START), 0);
    ASSERT_EQ(store_open(store, dir / "sixtyfive.dck", OPEN_READONLY), RC_OK);
    CardIndex index;
    index_init(index, store);
    ASSERT_EQ(page_load(index.top, store.header.index_root), RC_OK);
    for (const DeckCard &card : deck.cards)
        EXPECT_EQ(index_lookup(index, card.number), static_cast<int32_t>(card.position));
    store_close(store);

    EXPECT_GE(deck.keyword_pages.size(), 3u);
    ASSERT_EQ(deck.keywords.size(), 200u);
    for (size_t i = 0; i < deck.keywords.size(); ++i) {
        EXPECT_EQ(deck.keywords[i].text, "word" + std::to_string(1000 + i));
        EXPECT_EQ(deck.keywords[i].card, i % 65);
    }
}

// File data ends at 80h in the deck: mkdeck cuts data holding it there (with
// the warning) and keeps 81h to FFh, which the checker reads as file data, in
// cards and in the menu (whose hot key comes from the shown text). A card name
// written as a link leaves no link code in a keyword.
TEST(DeckdumpRead, FileDataBytesAndNamesWrittenAsLinks) {
    const std::string source =
        "#menu !$EXEC caf\x82\xff.exe!Run!  !$FILE a\x80" "b!Notes!\n"
        "#card !intro!Shown words! kw\n"
        "See !$FILE caf\x82\x81\xff.txt!the file! and !$expt x\x80y!export!.\n"
        "#end\n";
    TempDir dir;
    std::string log;
    std::string path = fixture::compile(dir, "bytes", source, &log);
    ASSERT_FALSE(path.empty()) << log;
    EXPECT_EQ(log,
              "WARNING: File data 'a\x80" "b' holds byte 80h; cut there\n"
              "WARNING: File data 'x\x80y' holds byte 80h; cut there\n"
              "\nWarnings       : 2\nErrors         : 0\nCards Processed: 1\nCompilation complete\n");
    Deck deck;
    ASSERT_EQ(deck_load(path, deck), RC_OK);
    EXPECT_TRUE(deck.faults.empty()) << fixture::fault_list(deck.faults);
    ASSERT_EQ(deck.cards.size(), 1u);
    EXPECT_EQ(deck.cards[0].name, "intro");
    const std::vector<LineItem> &items = deck.cards[0].lines.at(0).items;
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1].file_data, "caf\x82\x81\xff.txt");
    EXPECT_EQ(items[1].text, "the file");
    EXPECT_EQ(items[3].file_data, "x");
    EXPECT_EQ(items[3].text, "export");
    EXPECT_EQ(deck.menu.hot_keys, (std::vector<uint8_t>{0x13, 0x31}));  // Alt-R, Alt-N
    ASSERT_EQ(deck.menu.line.items.size(), 3u);
    EXPECT_EQ(deck.menu.line.items[0].file_data, "caf\x82\xff.exe");
    EXPECT_EQ(deck.menu.line.items[2].file_data, "a");
    EXPECT_EQ(deck.menu.line.items[2].text, "Notes");
    std::vector<std::string> keywords;
    for (const DeckKeyword &k : deck.keywords) keywords.push_back(k.text);
    EXPECT_EQ(keywords, (std::vector<std::string>{"kw", "Shown", "words"}));
}

std::string guide_deck(const TempDir &dir) {
    deck_writer::Written w =
        deck_writer::write_file(dir.path, "guide", fixture::read_file(PROJECT_SOURCE_DIR "/examples/guide.txt"));
    EXPECT_EQ(w.status, 0) << w.messages;
    return dir / "guide.dck";
}

TEST(DeckdumpProgram, BundledExampleIsSound) {
    TempDir dir;
    std::string deck = guide_deck(dir);
    fixture::Run check = fixture::run_deckdump(dir.path, {"--check", deck});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, deck + ": sound\n");

    fixture::Run dump = fixture::run_deckdump(dir.path, {deck});
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("  deck_title         \"helpkit User Guide\"\n"), std::string::npos);
    EXPECT_NE(dump.out.find("Card 0 \"contents\""), std::string::npos);
    EXPECT_NE(dump.out.find("  [centring|Centred lines and shifts]"), std::string::npos);
    EXPECT_NE(dump.out.find("\nFaults: none\n"), std::string::npos);

    fixture::Run links = fixture::run_deckdump(dir.path, {"--links", deck});
    EXPECT_EQ(links.status, 0);
    EXPECT_NE(links.out.find("Cards no link or keyword reaches:\n  none\n"), std::string::npos) << links.out;
}

TEST(DeckdumpProgram, ModesAndExitStatus) {
    TempDir dir;
    std::string deck = fixture::compile(dir, "small", SMALL);
    ASSERT_FALSE(deck.empty());
    std::string bytes = fixture::read_file(deck);
    bytes[1185] = 0;  // the menu record's sync byte
    fixture::write_file(dir / "broken.dck", bytes);
    // A name that holds controls: ESC, BEL and the 8-bit CSI.
    const std::string odd = "e\x1b]52;c;x\x07\x9b.dck";
    fixture::write_file(dir / odd, fixture::read_file(deck));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // text standard output must contain
        std::string err;  // text standard error must contain
    };
    const std::vector<Case> cases = {
        {{"--card", "second", "small.dck"}, 0, "Card 1 \"second\" (record at", ""},
        {{"--card", "2", "small.dck"}, 0, "  default link 0, width 14, 2 lines\n    1 |No links here.\n", ""},
        {{"--card", "SECOND", "small.dck"}, 0, "    2 |Forward to [third|the third].\n", ""},
        {{"--card", "nosuch", "small.dck"}, 2, "", "small.dck has no card nosuch"},
        {{"--links", "small.dck"}, 0, "  1 \"second\" -> 0 \"first\", 2 \"third\", $PREV\n", ""},
        {{"--check", "broken.dck"}, 1,
         "at 1185: menu record: block at 1184 has 0x00 where its sync byte 0xFD belongs\n"
         "broken.dck: 1 fault\n",
         ""},
        {{"broken.dck"}, 1, "Faults (1)\nat 1185: menu record:", ""},
        {{"--card", "first", "broken.dck"}, 1, "Card 0 \"first\"", "broken.dck has 1 fault"},
        {{"--check", "missing.dck"}, 2, "", "missing.dck: Error opening file: No such file or directory\n"},
        {{"--check", "."}, 2, "", ".: Error opening file: not a regular file\n"},
        // Names from outside show their control bytes as \xNN.
        {{"--check", odd}, 0, "e\\x1B]52;c;x\\x07\\x9B.dck: sound\n", ""},
        {{"--check", "\x9b" "2J.dck"}, 2, "", "deckdump: \\x9B2J.dck: Error opening file: No such"},
        {{"--card", "no\x1b[2J", odd}, 2, "", ".dck has no card no\\x1B[2J\n"},
        {{}, 2, "", "usage: deckdump"},
        {{"--check"}, 2, "", "usage: deckdump"},
        {{"--bogus", "small.dck"}, 2, "", "usage: deckdump"},
        {{"--help"}, 0, "usage: deckdump [--check | --links | --card NAME|NUMBER] DECK\n", ""},
        {{"--version"}, 0, std::string("deckdump (helpkit) ") + HELPKIT_VERSION + "\n", ""},
        {{"--help", "small.dck"}, 2, "", "usage: deckdump"},
    };
    for (const Case &c : cases) {
        std::string name;
        for (const std::string &a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        fixture::Run r = fixture::run_deckdump(dir.path, c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

// --links lists the files the $FILE, $EXEC and $EXPT links name, per card
// and for the menu, each once, with whether it is there beside the deck, and
// the cards whose name repeats an earlier one (links reach only the first).
TEST(DeckdumpProgram, LinksListFilesAndRepeatedNames) {
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "decks").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "decks/docs").c_str(), 0755), 0);
    fixture::write_file(dir / "decks/readme.txt", "read me\n");
    fixture::write_file(dir / "decks/docs/a.txt", "a\n");
    const std::string source =
        "#menu !$exec tool!Run! !$home!Home!\n"
        "#card intro\n"
        "!$FILE readme.txt!r! !$FILE readme.txt!again! !$expt!e! !$file docs!d! !$FILE docs/a.txt!a!\n"
        "#end\n"
        "#card Intro\nx\n#end\n"
        "#card other\n!$exec caf\x82.exe!run! !$exec  readme.txt -x !view! !$expt  \t!none!\n#end\n"
        "#card INTRO\ny\n#end\n";
    deck_writer::Written made = deck_writer::write_file(dir / "decks", "f", source);
    ASSERT_EQ(made.status, 0) << made.messages;
    // Relative to the deck's directory, wherever deckdump runs.
    fixture::Run r = fixture::run_deckdump(dir.path, {"--links", "decks/f.dck"});
    EXPECT_EQ(r.status, 0);
    const std::string tail =
        "Files the links name (relative to the deck's directory):\n"
        "  menu: $EXEC tool (missing)\n"
        "  0 \"intro\": $FILE readme.txt (exists)\n"
        "  0 \"intro\": $EXPT (no file data)\n"
        "  0 \"intro\": $FILE docs (not a file)\n"
        "  0 \"intro\": $FILE docs/a.txt (exists)\n"
        "  2 \"other\": $EXEC caf\u00e9.exe (missing)\n"
        "  2 \"other\": $EXEC readme.txt -x (exists)\n"  // the program: the first word
        "  2 \"other\": $EXPT (no file data)\n"
        "Cards whose name repeats an earlier card's (links reach the first):\n"
        "  1 \"Intro\" repeats 0 \"intro\"\n"
        "  3 \"INTRO\" repeats 0 \"intro\"\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;

    // A deck without such links or repeated names says so.
    ASSERT_EQ(deck_writer::write_file(dir / "decks", "g", "#card a\nx\n#end\n").status, 0);
    fixture::Run plain = fixture::run_deckdump(dir / "decks", {"--links", "g.dck"});
    EXPECT_NE(plain.out.find("Files the links name (relative to the deck's directory):\n  none\n"
                             "Cards whose name repeats an earlier card's (links reach the first):\n  none\n"),
              std::string::npos)
        << plain.out;
}

TEST(DeckdumpProgram, RandomBytesEndInAFaultReport) {
    TempDir dir;
    std::string bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(x >> 16));
    }
    fixture::write_file(dir / "noise.dck", bytes);
    fixture::Run r = fixture::run_deckdump(dir.path, {"--check", "noise.dck"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("at 30: store header: format_mark is"), std::string::npos) << r.out;
    fixture::Run dump = fixture::run_deckdump(dir.path, {"noise.dck"});
    EXPECT_EQ(dump.status, 1);
}

}  // namespace
