// mkdeck --watch: the real mkdeck --watch on a terminal in tmux with the real
// Vim saving the source in place and by rename, a save that breaks the source
// and the fix, the wait without a wake-up, and Ctrl-C.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <string>

#include "tests/support/deck_readback.h"
#include "tests/support/test_files.h"
#include "tests/support/tmux_driver.h"

namespace {

// The first card's first line in the deck, "" when there is no deck.
std::string first_line(const std::string &deck_path) {
    if (!test_files::path_exists(deck_path)) return "";
    deck_readback::Deck deck;
    if (!deck_readback::load_deck(deck_path, deck) || deck.cards.empty() || deck.cards[0].lines.empty()) return "?";
    return deck.cards[0].lines[0];
}

size_t count_of(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(MkdeckWatch, ACardFileThatDoesNotOpenEndsItAtOnce) {
    test_files::WorkDir dir("watch_test");
    test_files::RunResult r = test_files::run_program(dir.path, BIN_DIR "/mkdeck", {"--watch", "missing"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "ERROR: Unable to open file " + dir.path + "/missing.txt\n");
}

TEST(MkdeckWatch, SavesInPlaceAndByRenameABreakAndTheFixThenCtrlC) {
    test_files::WorkDir dir("watch_test");
    test_files::write_file(dir / "guide.txt", "#card one\nfirst\n#end\n");
    TmuxDriver tmux("watch_test");
    // mkdeck in the foreground of the pane's terminal, its process id shown;
    // the pane stays after it ends.
    ASSERT_TRUE(tmux.start("cd " + dir.path + " && sh -c 'echo PID=$$; exec " BIN_DIR
                           "/mkdeck --watch --gnu-messages guide.txt'; echo STATUS=$?; sleep 60",
                           40));
    ASSERT_TRUE(tmux.wait_for("Compilation complete"));
    EXPECT_EQ(first_line(dir / "guide.dck"), "first\n");

    // Each save by the real Vim in batch mode: in place, then by renaming a
    // new file over the name; then a save that breaks a link, then the fix.
    struct Save {
        const char *backupcopy, *command;
        std::string pane_ends, deck_line;
    } saves[] = {
        {"yes", "%s/first/second/", "Compilation complete", "second\n"},
        {"no", "%s/second/third/", "Compilation complete", "third\n"},
        {"no", "%s/third/a !broken/", "Compilation not completed", "third\n"},  // the last good deck stays
        {"yes", "%s/a !broken/fixed/", "Compilation complete", "fixed\n"},
    };
    int changed = 0;
    for (const Save &s : saves) {
        test_files::RunResult r =
            test_files::run_program(dir.path, "/usr/bin/vim", {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c",
                                                      std::string("set backupcopy=") + s.backupcopy, "-c", s.command,
                                                      "-c", "wq", "guide.txt"});
        ASSERT_EQ(r.status, 0) << s.command << r.out << r.err;
        changed++;
        std::string pane;
        bool compiled = tmux.wait_until([&](const std::string &p) {
            size_t at = p.rfind(" guide.txt changed");
            return count_of(p, " guide.txt changed") == static_cast<size_t>(changed) &&
                   p.find(s.pane_ends, at) != std::string::npos;
        }, &pane);
        ASSERT_TRUE(compiled) << s.command << "\n" << pane;
        EXPECT_EQ(first_line(dir / "guide.dck"), s.deck_line) << s.command;
        if (s.pane_ends == "Compilation not completed") {
            EXPECT_NE(pane.find("guide.txt:2: error: Missing '!' on line 2, col 10"), std::string::npos) << pane;
        }
    }
    std::string pane = tmux.pane();
    // "[HH:MM:SS] guide.txt changed" starts a line.
    size_t at = pane.find(" guide.txt changed");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, 10u);
    EXPECT_EQ(pane[at - 10], '[');
    EXPECT_EQ(pane[at - 1], ']');
    EXPECT_EQ(at == 10 || pane[at - 11] == '\n', true) << pane;

    // While it waits it does not wake at all.
    size_t pid_at = pane.find("PID=");
    ASSERT_NE(pid_at, std::string::npos);
    std::string pid = pane.substr(pid_at + 4, pane.find('\n', pid_at) - pid_at - 4);
    long before = test_files::process_sleeps(pid);
    ASSERT_GE(before, 0) << pid;
    usleep(500 * 1000);
    EXPECT_EQ(test_files::process_sleeps(pid), before);

    // Ctrl-C on the terminal ends the watch with status 0, the line the
    // terminal echoed "^C" on ended.
    tmux.keys("C-c");
    ASSERT_TRUE(tmux.wait_for("STATUS=")) << tmux.pane();
    pane = tmux.pane();
    EXPECT_NE(pane.find("\n^C\nSTATUS=0\n"), std::string::npos) << pane;
    EXPECT_EQ(count_of(pane, " guide.txt changed"), 4u) << pane;
}

}  // namespace
