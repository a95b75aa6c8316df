// viewcfg end to end in tmux: the save question on the terminal, the written
// output, the messages left readable on the normal screen after the run, an
// output problem found before the editing screen, and a save under a file size
// limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <unistd.h>

#include "tests/support/tmux_driver.h"
#include "viewerconf/config_record.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One tmux server per test, on its own socket, killed at the end.
struct Tmux {
    TmuxDriver driver;

    explicit Tmux(const std::string &name) : driver("viewcfg_e2e_" + name) {}

    std::string tmux(const std::vector<std::string> &args) const { return driver.tmux(args); }
    // Starts the command in a detached 80 x 25 pane without a status line; the
    // pane stays open after the command for as long as any test runs.
    bool start(const std::string &command) { return driver.start(command + "; sleep 300"); }
    std::string pane() const { return driver.pane(); }
    void keys(const std::string &keys) const { driver.keys(keys); }
    // Passes the editing screen unchanged: a key for the opening notice, then ALT-X.
    bool leave_editor() const {
        if (!wait_for("Press any key to continue")) return false;
        keys("Space");
        if (!wait_for("to select command")) return false;
        keys("M-x");
        return true;
    }
    bool wait_for(const std::string &text) const { return driver.wait_for(text); }
};

struct ViewcfgE2eTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char name[] = "/tmp/viewcfg_e2eXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The shell command that runs viewcfg in dir and then reports its status.
    std::string command(const std::string &args) const {
        return "cd " + dir.string() + " && " + std::string(BIN_DIR) + "/viewcfg " + args +
               "; echo viewcfg-status=$?";
    }
};

TEST_F(ViewcfgE2eTest, BatchFileToNewOutputAnsweredYes) {
    write_text(dir / "in.bat", "myview -m -nm -s -k 30 4 -h 40 -n 7 guide.dck\r\n");
    Tmux t("yes");
    ASSERT_TRUE(t.start(command("in.bat out")));
    ASSERT_TRUE(t.leave_editor()) << t.pane();
    ASSERT_TRUE(t.wait_for("Save changes (y/n) ?")) << t.pane();
    t.keys("y");
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Batch output file successfully written\nviewcfg-status=0"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Save changes"), std::string::npos) << pane;
    EXPECT_EQ(t.tmux({"display", "-p", "-t", "0", "#{alternate_on}"}), "0\n");
    EXPECT_EQ(read_text(dir / "out.bat"), "myview -m -nm -s -k 30 4 -h 40 -n 7 guide.dck\r\n");
}

TEST_F(ViewcfgE2eTest, AnsweredNoWritesNothing) {
    write_text(dir / "in.bat", "cardview -s\r\n");
    Tmux t("no");
    ASSERT_TRUE(t.start(command("in.bat other.bat")));
    ASSERT_TRUE(t.leave_editor()) << t.pane();
    ASSERT_TRUE(t.wait_for("Save changes (y/n) ?")) << t.pane();
    t.keys("n");
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    EXPECT_NE(t.pane().find("viewcfg-status=0"), std::string::npos) << t.pane();
    EXPECT_FALSE(fs::exists(dir / "other.bat"));
}

TEST_F(ViewcfgE2eTest, MessagesBeforeTheScreenStayReadable) {
    Tmux t("usage");
    ASSERT_TRUE(t.start(command("only.exe")));
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Error opening .exe input file\nNo such file or directory\nonly.exe\n\n"
                        "Lanternleaf Configuration Program V2.0"), std::string::npos) << pane;
    EXPECT_NE(pane.find("viewcfg-status=1"), std::string::npos) << pane;
}

// An output that cannot be saved to is named before the editing screen opens.
TEST_F(ViewcfgE2eTest, OutputProblemStopsBeforeTheScreen) {
    write_text(dir / "in.bat", "cardview -s\r\n");
    write_text(dir / "plain.exe", std::string(300, 'x'));
    Tmux t("output");
    ASSERT_TRUE(t.start(command("in.bat plain.exe")));
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Error: couldn't find configuration data in EXE output file\nviewcfg-status=1"),
              std::string::npos) << pane;
    EXPECT_EQ(pane.find("Press any key"), std::string::npos) << pane;
}

// Under a file size limit (ulimit -f 1: 512 bytes in sh, 1024 in bash) that
// stops the block's write at once or cuts it short, the program is not ended by
// SIGXFSZ: it puts the old bytes back and says so.
TEST_F(ViewcfgE2eTest, SaveUnderAFileSizeLimit) {
    std::string image(1500, '\x90');
    uint8_t block[CONFIG_RECORD_SIZE];
    record_encode(default_record, block);
    image.replace(900, CONFIG_RECORD_SIZE, reinterpret_cast<const char *>(block), CONFIG_RECORD_SIZE);
    write_text(dir / "out.exe", image);
    write_text(dir / "in.bat", "cardview -h 40\r\n");
    Tmux t("limit");
    ASSERT_TRUE(t.start("ulimit -f 1; " + command("in.bat out.exe")));
    ASSERT_TRUE(t.leave_editor()) << t.pane();
    ASSERT_TRUE(t.wait_for("Save changes (y/n) ?")) << t.pane();
    t.keys("y");
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Error writing configuration data to EXE file.\nEXE file unchanged.\nviewcfg-status=1"),
              std::string::npos) << pane;
    EXPECT_EQ(read_text(dir / "out.exe"), image);
}

}  // namespace
