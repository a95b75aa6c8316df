// End to end in tmux: the real mkdeck --watch on one terminal, the built
// cardview on another, the real Vim saving the card source in place and by
// rename; the viewer shows each new deck on the same card, first line and
// selected link, keeps the old deck while a save breaks the source, takes the
// fix, sleeps while nothing changes; --follow lands on the changed card,
// --no-reload keeps the deck it opened.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/cardview/cardview_fixture.h"
#include "tests/support/tmux_driver.h"

namespace {

// Card "guide" has thirty lines "Guide line NN", every fifth one a link back
// to "intro"; the window shows eight of them.
std::string source() {
    std::string text = "#deck title Reload\n#size 40 8\n#card intro\nIntro !guide!to guide!\n#end\n#card guide\n";
    for (int i = 1; i <= 30; ++i) {
        text += "Guide line " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        if (i % 5 == 0) text += " !intro!back " + std::to_string(i) + "!";
        text += "\n";
    }
    return text + "#end\n#card other\nOther text\n#end\n";
}

class CardviewReloadE2E : public ::testing::Test {
protected:
    test_files::WorkDir dir{"cardview_reload_e2e"};
    TmuxDriver mkdeck{"reload_mkdeck"};
    TmuxDriver viewer{"reload_viewer"};

    void SetUp() override {
        test_files::write_file(dir / "guide.txt", source());
        ASSERT_TRUE(mkdeck.start("cd " + dir.path + " && " BIN_DIR "/mkdeck --watch guide.txt; sleep 60", 40));
        ASSERT_TRUE(mkdeck.wait_for("Compilation complete")) << mkdeck.pane();
    }
    void TearDown() override {
        viewer.stop();
        mkdeck.stop();
    }
    // cardview on the deck, its process id in the file "pid".
    void start(const std::string &options) {
        ASSERT_TRUE(viewer.start("cd " + dir.path + " && XDG_STATE_HOME=" + dir.path +
                                 "/state sh -c 'echo $$ >pid; exec " BIN_DIR "/cardview " + options +
                                 " guide.dck'; echo CARDVIEW-ENDED; sleep 60"));
        ASSERT_TRUE(viewer.wait_for("Intro to guide")) << viewer.pane();
    }
    // The real Vim in batch mode saving the source with an ex command, in
    // place (backupcopy=yes) or by renaming a new file over it (no); then
    // mkdeck's pane shows `compiles` times "changed" and ends with `outcome`.
    void vim(const char *backupcopy, const std::string &command, int compiles, const std::string &outcome) {
        test_files::RunResult r = test_files::run_program(dir.path, "/usr/bin/vim",
                                                          {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c",
                                                           std::string("set backupcopy=") + backupcopy, "-c", command,
                                                           "-c", "wq", "guide.txt"});
        ASSERT_EQ(r.status, 0) << command << r.out << r.err;
        std::string pane;
        ASSERT_TRUE(mkdeck.wait_until(
            [&](const std::string &p) {
                size_t n = 0, at = 0;
                for (size_t f = p.find(" guide.txt changed"); f != std::string::npos;
                     f = p.find(" guide.txt changed", f + 1))
                    ++n, at = f;
                return n == static_cast<size_t>(compiles) && p.find(outcome, at) != std::string::npos;
            },
            &pane))
            << command << "\n"
            << pane;
    }
    std::string cursor() const { return viewer.tmux({"display", "-p", "-t", "0", "#{cursor_x},#{cursor_y}"}); }
    // Once the pane shows `text` and "Deck reloaded", the pane after Esc took
    // the message away (the place stays, the hint row is back).
    std::string reloaded(const std::string &text) {
        std::string pane;
        EXPECT_TRUE(viewer.wait_until(
            [&](const std::string &p) {
                return p.find(text) != std::string::npos && p.find("Deck reloaded") != std::string::npos;
            },
            &pane))
            << pane;
        viewer.keys("Escape");
        EXPECT_TRUE(viewer.wait_until([](const std::string &p) { return p.find("Deck reloaded") == std::string::npos; },
                                      &pane));
        return pane;
    }
};

TEST_F(CardviewReloadE2E, EachSaveInPlaceOrByRenameOnTheSameCardLineAndLink) {
    ASSERT_NO_FATAL_FAILURE(start(""));
    // On card guide, eleven lines down (lines 12 to 19 shown), the link on line 15 selected.
    viewer.keys("Enter");
    ASSERT_TRUE(viewer.wait_for("Guide line 01")) << viewer.pane();
    for (int i = 0; i < 11; ++i) viewer.keys("Down");
    ASSERT_TRUE(viewer.wait_until([](const std::string &p) {
        return p.find("Guide line 12") != std::string::npos && p.find("Guide line 11") == std::string::npos;
    })) << viewer.pane();
    const std::string link_cell = cursor();
    ASSERT_NE(link_cell.find(','), std::string::npos);

    struct Save {
        const char *backupcopy, *command, *shown;
    } saves[] = {
        {"yes", "%s/Guide line 13/Guide LINE 13/", "Guide LINE 13"},
        {"no", "%s/Guide line 14/Guide LINE 14/", "Guide LINE 14"},
    };
    int compiles = 0;
    for (const Save &s : saves) {
        ASSERT_NO_FATAL_FAILURE(vim(s.backupcopy, s.command, ++compiles, "Compilation complete"));
        const std::string pane = reloaded(s.shown);
        EXPECT_NE(pane.find("Guide line 12"), std::string::npos) << s.backupcopy << "\n" << pane;
        EXPECT_EQ(pane.find("Guide line 11"), std::string::npos) << s.backupcopy << "\n" << pane;
        EXPECT_NE(pane.find("guide  card 2 of 3"), std::string::npos) << pane;
        EXPECT_EQ(cursor(), link_cell) << s.backupcopy;  // the same link selected
    }

    // A save that breaks the source: mkdeck says so and watches on, the
    // viewer keeps the deck it shows; the fix is shown.
    ASSERT_NO_FATAL_FAILURE(vim("no", "%s/Guide line 16/Guide !broken 16/", ++compiles, "Compilation not completed"));
    EXPECT_NE(mkdeck.pane().find("Missing '!'"), std::string::npos) << mkdeck.pane();
    std::string pane = viewer.pane();
    EXPECT_NE(pane.find("Guide line 16"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Deck reloaded"), std::string::npos) << pane;
    ASSERT_NO_FATAL_FAILURE(vim("yes", "%s/Guide !broken 16/Guide fixed 16/", ++compiles, "Compilation complete"));
    pane = reloaded("Guide fixed 16");
    EXPECT_NE(pane.find("Guide line 12"), std::string::npos) << pane;
    EXPECT_EQ(cursor(), link_cell);

    // While nothing changes the viewer does not wake.
    const std::string pid = test_files::read_file(dir / "pid").substr(0, test_files::read_file(dir / "pid").find('\n'));
    const long before = test_files::process_sleeps(pid);
    ASSERT_GE(before, 0) << pid;
    usleep(500 * 1000);
    EXPECT_EQ(test_files::process_sleeps(pid), before);
    viewer.keys("q");
    EXPECT_TRUE(viewer.wait_for("CARDVIEW-ENDED")) << viewer.pane();
}

TEST_F(CardviewReloadE2E, FollowLandsOnTheChangedCardNoReloadKeepsTheDeck) {
    ASSERT_NO_FATAL_FAILURE(start("--follow"));
    ASSERT_NO_FATAL_FAILURE(vim("no", "%s/Other text/Other text changed/", 1, "Compilation complete"));
    std::string pane = reloaded("Other text changed");
    EXPECT_NE(pane.find("other  card 3 of 3"), std::string::npos) << pane;
    viewer.keys("BSpace");  // the card it came from is one back
    EXPECT_TRUE(viewer.wait_for("Intro to guide")) << viewer.pane();

    ASSERT_NO_FATAL_FAILURE(start("--no-reload"));
    ASSERT_NO_FATAL_FAILURE(vim("yes", "%s/Intro/Start/", 2, "Compilation complete"));
    // To the next card and back, after the save: the deck is the one opened.
    viewer.keys("]");
    ASSERT_TRUE(viewer.wait_for("Guide line 01")) << viewer.pane();
    viewer.keys("[");
    ASSERT_TRUE(
        viewer.wait_until([](const std::string &p) { return p.find(" to guide") != std::string::npos; }, &pane));
    EXPECT_NE(pane.find("Intro to guide"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Deck reloaded"), std::string::npos) << pane;
}

}  // namespace
