// Faults from outside the programs: mkdeck writing its deck under a file-size
// limit, into a directory it may not write, from a card file that is a
// directory or may not be read; viewcfg saving into an executable it may not
// write, into a batch file in a directory it may not write, and into an
// executable that ends inside its block. Each run must say what failed, end
// non-zero and leave no partial deck, or the target file as it was.
//
// Permission bits do not stop root: a run that needs them to fail goes as the
// unprivileged user "nobody" when the tests run as root, and is skipped when
// that is not possible. /proc stands in as a directory nobody can create files
// in, root included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "viewcfg/batch.h"
#include "viewcfg/config_record.h"
#include "viewcfg/driver.h"
#include "tests/support/test_files.h"

namespace {

using test_files::read_file;
using test_files::write_file;

bool exists(const std::string &path) { return test_files::path_exists(path); }

// A fresh directory per test that the unprivileged user can pass through.
struct WorkDir : test_files::WorkDir {
    WorkDir() : test_files::WorkDir("fault_injection") { ::chmod(path.c_str(), 0755); }
};

// The unprivileged user a child switches to when the tests run as root.
struct Unprivileged {
    bool needed = ::geteuid() == 0;
    uid_t uid = 0;
    gid_t gid = 0;
    bool available = false;
    Unprivileged() {
        if (!needed) {
            available = true;
            return;
        }
        if (const passwd *pw = ::getpwnam("nobody")) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
            // Probe: a child that switches and then may not write into a
            // root-owned directory of mode 0555 shows that the bits now hold.
            WorkDir probe_dir;
            ::chmod(probe_dir.path.c_str(), 0555);
            pid_t pid = ::fork();
            if (pid == 0) {
                if (::setgid(gid) != 0 || ::setuid(uid) != 0) _exit(2);
                int fd = ::open((probe_dir / "x").c_str(), O_WRONLY | O_CREAT, 0644);
                _exit(fd < 0 ? 0 : 1);
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            available = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    // In a forked child: give up root. Returns false when that fails.
    bool enter() const { return !needed || (::setgid(gid) == 0 && ::setuid(uid) == 0); }
};

const Unprivileged &unprivileged() {
    static const Unprivileged u;
    return u;
}

#define NEED_UNPRIVILEGED()                                                                         \
    do {                                                                                            \
        if (!unprivileged().available) {                                                            \
            GTEST_SKIP() << "running as root without a way to give up root (no user nobody, or "    \
                            "setuid refused): permission bits would not stop the run";             \
        }                                                                                           \
    } while (0)

struct RunResult {
    std::string out;
    std::string err;
    int status = -1;
};

std::string read_all(int fd) {
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

// Runs a child body with standard output and error going to pipes (a file-size
// limit does not cut them); the body's result is the exit status.
RunResult run_child(const std::string &dir, bool drop_root, const std::function<int()> &body) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return RunResult{};
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (drop_root && !unprivileged().enter()) _exit(125);
        if (::chdir(dir.c_str()) != 0) _exit(126);
        int status = body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    ::close(out[1]);
    ::close(err[1]);
    RunResult r;
    r.out = read_all(out[0]);  // standard error stays far below a pipe's room
    r.err = read_all(err[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

// The mkdeck an unprivileged child runs: a copy in a directory anyone may pass
// through, since the build tree may lie below a directory only its owner can
// enter (a checkout in a private temporary directory).
const std::string &mkdeck_for_anyone() {
    static WorkDir dir;
    static const std::string path = [] {
        std::string copy = dir / "mkdeck";
        write_file(copy, read_file(BIN_DIR "/mkdeck"));
        ::chmod(copy.c_str(), 0755);
        return copy;
    }();
    return path;
}

// mkdeck in `dir`; limit_bytes > 0 sets a file-size limit (SIGXFSZ ignored, so
// the write that crosses it fails instead of ending the program).
RunResult run_mkdeck(const std::string &dir, std::vector<std::string> args, long limit_bytes = 0,
                     bool drop_root = false) {
    std::string program = drop_root ? mkdeck_for_anyone() : BIN_DIR "/mkdeck";
    return run_child(dir, drop_root, [&] {
        if (limit_bytes > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {static_cast<rlim_t>(limit_bytes), static_cast<rlim_t>(limit_bytes)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::vector<char *> argv{program.data()};
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        return 127;
    });
}

std::string big_source() {
    std::string src = "#deck title Fault injection\n";
    for (int i = 0; i < 60; i++) {
        src += "#card c" + std::to_string(i) + " key" + std::to_string(i) + "\n";
        for (int j = 0; j < 20; j++)
            src += "line " + std::to_string(j) + " of card " + std::to_string(i) + " to !c" + std::to_string((i + 1) % 60) +
                   "!the next card! and some text\n";
        src += "#end\n";
    }
    return src;
}

const std::string NOT_COMPLETED = "Compilation not completed\n";

TEST(MkdeckFaults, FileSizeLimitStopsTheDeckPartWay) {
    WorkDir dir;
    write_file(dir / "big.txt", big_source());
    RunResult whole = run_mkdeck(dir.path, {"big"});
    ASSERT_EQ(whole.status, 0) << whole.out;
    const long size = static_cast<long>(read_file(dir / "big.dck").size());
    ASSERT_GT(size, 20000);
    ::unlink((dir / "big.dck").c_str());

    // Limits that stop the store header at creation, the menu record, the
    // first card, the cards part way and the very last byte.
    for (long limit : {1L, 31L, 1184L, 1200L, 4000L, size / 2, size - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        RunResult r = run_mkdeck(dir.path, {"big"}, limit);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find("ERROR: "), std::string::npos) << r.out;
        if (r.status == 2) {
            EXPECT_EQ(r.err, NOT_COMPLETED);
        } else {  // the empty deck cannot even be created
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "ERROR: Unable to create file big.dck\n");
        }
        EXPECT_FALSE(exists(dir / "big.dck")) << "partial deck left behind";
    }
    // A limit the deck just fits under.
    RunResult fits = run_mkdeck(dir.path, {"big"}, size);
    EXPECT_EQ(fits.status, 0) << fits.out;
    EXPECT_EQ(static_cast<long>(read_file(dir / "big.dck").size()), size);
}

TEST(MkdeckFaults, DeckDirectoryThatCannotBeWritten) {
    WorkDir dir;
    write_file(dir / "help.txt", "#card a\nx\n#end\n");
    // /proc takes no new files, whoever asks.
    RunResult proc = run_mkdeck("/proc", {dir / "help"});
    EXPECT_EQ(proc.out, "ERROR: Unable to create file help.dck\n");
    EXPECT_EQ(proc.status, 1);
    EXPECT_FALSE(exists("/proc/help.dck"));

    NEED_UNPRIVILEGED();
    ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0555), 0);
    RunResult r = run_mkdeck(dir / "ro", {"../help"}, 0, true);
    EXPECT_EQ(r.out, "ERROR: Unable to create file help.dck\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(dir / "ro/help.dck"));
}

TEST(MkdeckFaults, CardFileThatIsADirectory) {
    WorkDir dir;
    ASSERT_EQ(::mkdir((dir / "cards.txt").c_str(), 0755), 0);
    RunResult r = run_mkdeck(dir.path, {"cards"});
    EXPECT_EQ(r.out, "ERROR: Unable to open file " + dir.path + "/cards.txt\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(dir / "cards.dck"));
}

TEST(MkdeckFaults, CardFileThatCannotBeRead) {
    WorkDir dir;
    // Opened, but every read fails (the program's own memory at address 0),
    // whoever reads: no deck comes of it.
    ASSERT_EQ(::symlink("/proc/self/mem", (dir / "eio.txt").c_str()), 0);
    RunResult eio = run_mkdeck(dir.path, {"eio"});
    EXPECT_NE(eio.status, 0) << eio.out;
    EXPECT_NE(eio.out.find("ERROR: Read/write error; when reading card file\n"), std::string::npos) << eio.out;
    EXPECT_FALSE(exists(dir / "eio.dck"));

    NEED_UNPRIVILEGED();
    write_file(dir / "secret.txt", "#card a\nx\n#end\n");
    ASSERT_EQ(::chmod((dir / "secret.txt").c_str(), 0000), 0);
    // A deck of that name already there stays as it was: nothing is created
    // before the card file is open.
    write_file(dir / "secret.dck", "an older deck");
    ::chmod(dir.path.c_str(), 0777);
    RunResult r = run_mkdeck(dir.path, {"secret"}, 0, true);
    EXPECT_EQ(r.out, "ERROR: Unable to open file " + dir.path + "/secret.txt\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(dir / "secret.dck"), "an older deck");
}

// ---- viewcfg --------------------------------------------------------------------

const uint16_t KEY_Y = 0x1579;

// viewcfg with two names on the headless screen: past the opening notice, out
// of the menu bar, "y" to the save question.
RunResult run_viewcfg(const std::string &dir, const std::string &in, const std::string &out, bool drop_root) {
    return run_child(dir, drop_root, [&] {
        viewer_name = "cardview";
        headless_reset();
        headless_keys({KEY_SPACE, KEY_ALT_X, KEY_Y});
        std::vector<std::string> args{"viewcfg", in, out};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return viewcfg_main(3, argv.data(), DriverTerminal{});
    });
}

const char DEFAULT_LINE[] = "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1\r\n";

// A viewer executable: an MZ header, filler, the block at 256, a tail.
std::string viewer_image(size_t tail) {
    std::string image(256, '\x90');
    image[0] = 'M';
    image[1] = 'Z';
    image.append(reinterpret_cast<const char *>(default_block), CONFIG_RECORD_SIZE);
    image.append(tail, '\x90');
    return image;
}

TEST(ViewcfgFaults, SaveIntoAnExecutableThatCannotBeWritten) {
    NEED_UNPRIVILEGED();
    WorkDir dir;
    write_file(dir / "viewer.bat", DEFAULT_LINE);
    const std::string image = viewer_image(300);
    write_file(dir / "cardview.exe", image);
    ASSERT_EQ(::chmod((dir / "cardview.exe").c_str(), 0444), 0);
    RunResult r = run_viewcfg(dir.path, "viewer.bat", "cardview.exe", true);
    EXPECT_EQ(r.out, "Error opening .exe output file\nPermission denied\ncardview.exe\n\n");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(read_file(dir / "cardview.exe"), image);
}

TEST(ViewcfgFaults, SaveIntoABatchFileInADirectoryThatCannotBeWritten) {
    NEED_UNPRIVILEGED();
    WorkDir dir;
    write_file(dir / "cardview.exe", viewer_image(300));
    ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0755), 0);
    const std::string old_line = "oldview -m %1\r\n";
    write_file(dir / "ro/old.bat", old_line);
    ASSERT_EQ(::chmod((dir / "ro/old.bat").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    struct Case {
        const char *out;
        std::string printed;
    } cases[] = {
        {"ro/new.bat", "Error opening .bat output file\nPermission denied\nro/new.bat\n\n"},
        {"ro/new", "Couldn't open batch output file\nPermission denied\nro/new\n\n"},
        {"ro/old.bat", "Error opening .bat output file\nPermission denied\nro/old.bat\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        RunResult r = run_viewcfg(dir.path, "cardview.exe", c.out, true);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_NE(r.status, 0);
    }
    EXPECT_FALSE(exists(dir / "ro/new.bat"));
    EXPECT_EQ(read_file(dir / "ro/old.bat"), old_line);
}

TEST(ViewcfgFaults, SaveIntoAnExecutableThatEndsInsideItsBlock) {
    WorkDir dir;
    write_file(dir / "viewer.bat", DEFAULT_LINE);
    // The marker 214, 100 and 6 bytes before the end: no whole block follows it.
    for (size_t behind : {size_t{214}, size_t{100}, size_t{6}}) {
        SCOPED_TRACE(behind);
        std::string image = viewer_image(0);
        image.resize(256 + behind);
        write_file(dir / "short.exe", image);
        RunResult r = run_viewcfg(dir.path, "viewer.bat", "short.exe", false);
        EXPECT_EQ(r.out, "Error: couldn't find configuration data in EXE output file\n");
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(read_file(dir / "short.exe"), image);
    }
}

}  // namespace
