// viewcfg end to end in tmux: the save question on the terminal, the written
// output, and the messages left readable on the normal screen after the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const fs::path &path, const std::string &text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string shell_output(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
    return out;
}

// One tmux server per test, on its own socket, killed at the end.
struct Tmux {
    std::string socket;

    explicit Tmux(const std::string &name) : socket("viewcfg_e2e_" + name + "_" + std::to_string(getpid())) {}
    ~Tmux() { std::system(("tmux -L " + socket + " kill-server 2>/dev/null").c_str()); }

    std::string tmux(const std::string &args) const {
        return shell_output("tmux -L " + socket + " " + args + " 2>&1");
    }
    // Starts the command in a detached 80 x 25 pane without a status line; the
    // pane stays open after the command (it waits until the server is killed).
    // The command is quoted for the shell that runs tmux, so that the pane's
    // shell expands it.
    void start(const fs::path &dir, const std::string &command) const {
        write_text(dir / "tmux.conf", "set -g status off\n");
        tmux("-f " + (dir / "tmux.conf").string() + " new-session -d -x 80 -y 25 -s e2e '" +
             command + "; sleep 3600'");
    }
    std::string pane() const { return tmux("capture-pane -p -t e2e"); }
    void keys(const std::string &keys) const { tmux("send-keys -t e2e " + keys); }
    // Passes the editing screen unchanged: a key for the opening notice, then ALT-X.
    bool leave_editor() const {
        if (!wait_for("Press any key to continue")) return false;
        keys("Space");
        if (!wait_for("to select command")) return false;
        keys("M-x");
        return true;
    }
    // Waits until the pane shows the text; false after a generous limit.
    bool wait_for(const std::string &text) const {
        for (int i = 0; i < 400; ++i) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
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
    t.start(dir, command("in.bat out"));
    ASSERT_TRUE(t.leave_editor()) << t.pane();
    ASSERT_TRUE(t.wait_for("Save changes (y/n) ?")) << t.pane();
    t.keys("y");
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Batch output file successfully written\nviewcfg-status=0"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("Save changes"), std::string::npos) << pane;
    EXPECT_EQ(t.tmux("display -p -t e2e '#{alternate_on}'"), "0\n");
    EXPECT_EQ(read_text(dir / "out.bat"), "myview -m -nm -s -k 30 4 -h 40 -n 7 guide.dck\r\n");
}

TEST_F(ViewcfgE2eTest, AnsweredNoWritesNothing) {
    write_text(dir / "in.bat", "cardview -s\r\n");
    Tmux t("no");
    t.start(dir, command("in.bat other.bat"));
    ASSERT_TRUE(t.leave_editor()) << t.pane();
    ASSERT_TRUE(t.wait_for("Save changes (y/n) ?")) << t.pane();
    t.keys("n");
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    EXPECT_NE(t.pane().find("viewcfg-status=0"), std::string::npos) << t.pane();
    EXPECT_FALSE(fs::exists(dir / "other.bat"));
}

TEST_F(ViewcfgE2eTest, MessagesBeforeTheScreenStayReadable) {
    Tmux t("usage");
    t.start(dir, command("only.exe"));
    ASSERT_TRUE(t.wait_for("viewcfg-status=")) << t.pane();
    const std::string pane = t.pane();
    EXPECT_NE(pane.find("Error opening .exe input file\nNo such file or directory\nonly.exe\n\n"
                        "Lanternleaf Configuration Program V2.0"), std::string::npos) << pane;
    EXPECT_NE(pane.find("viewcfg-status=1"), std::string::npos) << pane;
}

}  // namespace
