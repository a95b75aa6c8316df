// End to end: viewcfg on a batch file in tmux at 80x25, edited through the menu bar
// and the setting dialogs, saved, and opened again to see the saved settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/tmux_driver.h"
#include "tests/support/tmux_pane.h"

namespace {

using test_files::read_file;

class ViewcfgEditE2E : public ::testing::Test {
protected:
    TmuxDriver tmux{"viewcfg_edit"};
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("viewcfg_edit_e2e_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        tmux.stop();
        std::filesystem::remove_all(dir);
    }

    // viewcfg in an 80 x 25 pane that stays after it, showing that it ended.
    bool start(const std::string &args) {
        return tmux.start("cd " + dir.string() + " && " BIN_DIR "/viewcfg " + args + "; echo VIEWCFG-ENDED; sleep 30");
    }

    void keys(const std::string &k) { tmux.keys(k); }
    std::string pane(const char *flags = "-p") { return tmux.pane(flags); }
    bool wait_for(const std::string &text) { return tmux.wait_for(text); }

    void write_batch(const std::string &line) {
        std::ofstream(dir / "view.bat", std::ios::binary) << line << "\r\n";
    }
};

// Cell (74, 15) lies under the right-hand shadow of the sample card; (77, 15) never does.
bool card_has_shadow(const std::vector<std::vector<PaneCell>> &rows) {
    return rows.at(15).at(74).sgr != rows.at(15).at(77).sgr;
}

TEST_F(ViewcfgEditE2E, EditsSaveToTheBatchLineAndShowOnTheNextRun) {
    // The default options with a south-east shadow on the card (style 0x2901).
    write_batch("cardview -a 10497 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1");
    ASSERT_TRUE(start("view.bat"));
    ASSERT_TRUE(wait_for("Press any key to continue")) << pane();
    keys("Space");
    ASSERT_TRUE(wait_for("Sample Card")) << pane();
    ASSERT_TRUE(wait_for("to select command")) << pane();
    auto before = tmux_pane_parse(pane("-p -e -N"));
    ASSERT_GE(before.size(), 25u);
    EXPECT_EQ(before[13][41].ch, "\u250c");  // single-line frame
    EXPECT_TRUE(card_has_shadow(before));

    keys("Right Enter");  // Border
    ASSERT_TRUE(wait_for("Border Type")) << pane();
    keys("Down Enter");  // Double Line
    ASSERT_TRUE(wait_for("to select command")) << pane();
    keys("Right Right Enter");  // Shadow
    ASSERT_TRUE(wait_for("Shadow Type")) << pane();
    keys("Up Enter");  // None
    ASSERT_TRUE(wait_for("to select command")) << pane();
    keys("Right Enter");  // Mouse
    ASSERT_TRUE(wait_for("Mouse Control")) << pane();
    keys("Down Down Enter");  // Don't use mouse at all
    ASSERT_TRUE(wait_for("to select command")) << pane();
    keys("Right Right Right Enter");  // History
    ASSERT_TRUE(wait_for("Set History")) << pane();
    keys("5 0 Enter");
    ASSERT_TRUE(wait_for("to select command")) << pane();
    keys("Right Right Enter");  // Exit
    ASSERT_TRUE(wait_for("Save changes (y/n) ?")) << pane();
    keys("y");
    ASSERT_TRUE(wait_for("VIEWCFG-ENDED")) << pane();
    EXPECT_EQ(read_file((dir / "view.bat").string()),
              "cardview -a 8194 31 23 27 112 31 31 112 -nm -ns -k 52 8 -h 50 -r -d 0 %1\r\n");

    ASSERT_TRUE(start("view.bat"));
    ASSERT_TRUE(wait_for("Press any key to continue")) << pane();
    keys("Space");
    ASSERT_TRUE(wait_for("to select command")) << pane();
    auto after = tmux_pane_parse(pane("-p -e -N"));
    ASSERT_GE(after.size(), 25u);
    EXPECT_EQ(after[13][41].ch, "\u2554");  // double-line frame
    EXPECT_EQ(after[21][73].ch, "\u255d");
    EXPECT_FALSE(card_has_shadow(after));
    keys("Enter");  // Colors submenu, then leave with ALT-X: nothing changed, no question
    ASSERT_TRUE(wait_for("Color control")) << pane();
    keys("M-x");
    EXPECT_TRUE(wait_for("VIEWCFG-ENDED")) << pane();
}

}  // namespace
