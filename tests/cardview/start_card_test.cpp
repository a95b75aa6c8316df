// The start card of context_mode 0 and the per-deck state file behind -2:
// its lines, what it holds when it is no regular file (nothing waits, nothing
// grows), its limit.
#include "cardview/start_card.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/support/test_files.h"

namespace {

TEST(StartCard, ByCardNumber) {
    struct Case {
        int16_t number;
        uint16_t count, card;
    };
    const Case cases[] = {
        {0, 22, 0}, {-1, 22, 21}, {5, 22, 5}, {21, 22, 21}, {22, 22, 0}, {-7, 22, 0}, {-1, 1, 0},
        {-2, 22, 0},  // nothing remembered yet: the first card
    };
    for (const Case &c : cases)
        EXPECT_EQ(start_card(c.number, c.count, "", "/d/guide.dck"), c.card) << c.number;
}

TEST(StartCard, StatePathFollowsTheEnvironment) {
    EXPECT_EQ(start_state_path("/x/state", "/home/ann"), "/x/state/cardview/last-cards");
    EXPECT_EQ(start_state_path("relative", "/home/ann"), "/home/ann/.local/state/cardview/last-cards");
    EXPECT_EQ(start_state_path(nullptr, "/home/ann"), "/home/ann/.local/state/cardview/last-cards");
    EXPECT_EQ(start_state_path("", nullptr), "");
}

TEST(StartCard, RemembersTheLastCardPerDeck) {
    test_files::WorkDir dir("start_card_test");
    const std::string state = dir / "state/cardview/last-cards";  // directories made on the way
    EXPECT_TRUE(start_state_write(state, "/d/a.dck", 7));
    EXPECT_TRUE(start_state_write(state, "/d/b dir/b.dck", 3));
    EXPECT_TRUE(start_state_write(state, "/d/a.dck", 9));
    uint16_t card = 0;
    EXPECT_TRUE(start_state_read(state, "/d/a.dck", card));
    EXPECT_EQ(card, 9);
    EXPECT_TRUE(start_state_read(state, "/d/b dir/b.dck", card));
    EXPECT_EQ(card, 3);
    EXPECT_FALSE(start_state_read(state, "/d/c.dck", card));
    EXPECT_EQ(test_files::read_file(state), "9 /d/a.dck\n3 /d/b dir/b.dck\n");
    EXPECT_EQ(start_card(int16_t{-2}, 22, state, "/d/a.dck"), 9);
    EXPECT_EQ(start_card(int16_t{-2}, 5, state, "/d/a.dck"), 0);  // beyond this deck now
    // Damaged lines are passed over; the file keeps at most its number of decks.
    test_files::write_file(state, "junk\n70000 /d/x.dck\n4 /d/a.dck\n");
    EXPECT_TRUE(start_state_read(state, "/d/a.dck", card));
    EXPECT_EQ(card, 4);
    EXPECT_FALSE(start_state_read(state, "/d/x.dck", card));
    for (int i = 0; i < 250; ++i) start_state_write(state, "/d/" + std::to_string(i), static_cast<uint16_t>(i));
    EXPECT_TRUE(start_state_read(state, "/d/249", card));
    EXPECT_TRUE(start_state_read(state, "/d/50", card));
    EXPECT_FALSE(start_state_read(state, "/d/49", card));
    EXPECT_FALSE(start_state_write(state, "/d/new\nline", 1));
    EXPECT_FALSE(start_state_write("", "/d/a.dck", 1));
}

// Whether the deck's window filled the terminal, beside its card; a line of
// the older form (no mark) reads as not.
TEST(StartCard, TheWholeTerminalKeptBesideTheCard) {
    test_files::WorkDir dir("start_card_full");
    const std::string state = dir / "last-cards";
    test_files::write_file(state, "5 /d/old.dck\n12x /d/bad.dck\n");
    EXPECT_TRUE(start_state_write(state, "/d/a.dck", 7, true));
    uint16_t card = 0;
    bool full = false;
    EXPECT_TRUE(start_state_read(state, "/d/a.dck", card, &full));
    EXPECT_EQ(card, 7);
    EXPECT_TRUE(full);
    EXPECT_TRUE(start_state_read(state, "/d/old.dck", card, &full));
    EXPECT_EQ(card, 5);
    EXPECT_FALSE(full);
    EXPECT_FALSE(start_state_read(state, "/d/bad.dck", card, &full));
    EXPECT_EQ(test_files::read_file(state), "7f /d/a.dck\n5 /d/old.dck\n");
}

// Only a regular file is read, without waiting: a FIFO (no writer) or a
// device in the file's place reads as no file, at once.
TEST(StartCard, AStateFileThatIsNoRegularFileIsNotRead) {
    test_files::WorkDir dir("start_card_fifo");
    const std::string fifo = dir / "last-cards";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    uint16_t card = 0;
    EXPECT_FALSE(start_state_read(fifo, "/d/a.dck", card));
    EXPECT_EQ(start_card(int16_t{-2}, 5, fifo, "/d/a.dck"), 0);
    EXPECT_FALSE(start_state_read("/dev/zero", "/d/a.dck", card));
}

// Lines that do not parse are passed over, whatever else the file holds.
TEST(StartCard, OnlyLinesThatParseCount) {
    test_files::WorkDir dir("start_card_lines");
    const std::string state = dir / "last-cards";
    struct Case {
        std::string line;
        bool taken;
        uint16_t card;
        bool full;
    } cases[] = {
        {"12 /d/a.dck", true, 12, false},   {"12f /d/a.dck", true, 12, true},
        {"65535 /d/a.dck", true, 65535, false},
        {"65536 /d/a.dck", false, 0, false}, {"+12 /d/a.dck", false, 0, false},
        {" 12 /d/a.dck", false, 0, false},  {"-1 /d/a.dck", false, 0, false},
        {"12x /d/a.dck", false, 0, false},  {"12ff /d/a.dck", false, 0, false},
        {"000012 /d/a.dck", false, 0, false}, {"12 ", false, 0, false},
        {"12\t/d/a.dck", false, 0, false},
    };
    for (const Case &c : cases) {
        test_files::write_file(state, c.line + "\n");
        uint16_t card = 0;
        bool full = false;
        EXPECT_EQ(start_state_read(state, "/d/a.dck", card, &full), c.taken) << c.line;
        if (c.taken) {
            EXPECT_EQ(std::pair(card, full), std::pair(c.card, c.full)) << c.line;
        }
    }
}

// Whatever stands under the state file's name, the viewer neither waits nor
// reads without end, and leaving a deck replaces it with a regular file.
TEST(StartCard, AStateFileThatIsNoRegularFile) {
    test_files::WorkDir dir("start_card_kinds");
    const std::string state = dir / "last-cards";
    const std::string beyond = std::string(START_STATE_BYTES - 2, '#') + "\n7 /d/a.dck\n";
    struct Case {
        const char *kind;
        std::function<void()> make;
        bool read;  // whether the deck's line is found
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(mkfifo(state.c_str(), 0600), 0); }, false},
        {"link to /dev/zero", [&] { ASSERT_EQ(symlink("/dev/zero", state.c_str()), 0); }, false},
        {"directory", [&] { ASSERT_EQ(mkdir(state.c_str(), 0700), 0); }, false},
        {"line beyond the limit", [&] { test_files::write_file(state, beyond); }, false},
        {"link to a regular file", [&] {
             test_files::write_file(dir / "elsewhere", "7 /d/a.dck\n");
             ASSERT_EQ(symlink("elsewhere", state.c_str()), 0);
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        test_files::run_program(dir.path, "/bin/rm", {"-rf", state});
        ASSERT_NO_FATAL_FAILURE(c.make());
        alarm(20);  // a read that waits ends the test rather than hanging it
        uint16_t card = 0;
        EXPECT_EQ(start_state_read(state, "/d/a.dck", card), c.read);
        EXPECT_EQ(start_card(int16_t{-2}, 22, state, "/d/a.dck"), c.read ? 7 : 0);
        const bool replaceable = std::string(c.kind) != "directory";
        EXPECT_EQ(start_state_write(state, "/d/b.dck", 3), replaceable);
        alarm(0);
        struct stat st {};
        ASSERT_EQ(lstat(state.c_str(), &st), 0);
        if (!replaceable) continue;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(test_files::read_file(state), c.read ? "3 /d/b.dck\n7 /d/a.dck\n" : "3 /d/b.dck\n");
    }
}

}  // namespace
