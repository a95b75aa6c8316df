// Faults from outside mkdeck: writing its deck under a file-size limit, into a
// directory it may not write, from a card file that is not a regular file, may
// not be read or changes between the passes, and stopped by a signal at each
// phase. Each run must say what failed, end non-zero and leave no partial deck.
//
// Permission bits do not stop root: a run that needs them to fail goes as the
// unprivileged user "nobody" when the tests run as root, and is skipped when
// that is not possible. /proc stands in as a directory nobody can create files
// in, root included.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/deck_bytes.h"
#include "tests/support/test_files.h"

namespace {

using test_files::read_file;
using test_files::run_child;
using test_files::RunResult;
using test_files::write_file;

bool exists(const std::string &path) { return test_files::path_exists(path); }

// A fresh directory per test that the unprivileged user can pass through.
struct WorkDir : test_files::OpenWorkDir {
    WorkDir() : OpenWorkDir("fault_injection") {}
};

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

// A card file that is not a regular file is refused at once, before a deck is
// begun: a directory, a device that never ends (/dev/zero) or reads nothing
// (/dev/null), a FIFO without a writer (the open must not wait for one). A deck
// of that name stays as it was. (The alarm only ends a run that hangs, so that
// it fails as one.)
TEST(MkdeckFaults, CardFileThatIsNotARegularFile) {
    WorkDir dir;
    ASSERT_EQ(::mkdir((dir / "dir.txt").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir / "zero.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (dir / "null.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    for (const char *name : {"dir", "zero", "null", "fifo"}) {
        SCOPED_TRACE(name);
        const std::string deck = dir / (std::string(name) + ".dck");
        write_file(deck, "an older deck");
        std::string program = BIN_DIR "/mkdeck";
        std::string arg = name;
        RunResult r = run_child(dir.path, false, [&] {
            ::alarm(60);
            char *argv[] = {program.data(), arg.data(), nullptr};
            ::execv(program.c_str(), argv);
            return 127;
        });
        EXPECT_EQ(r.out, "ERROR: Unable to open file " + dir.path + "/" + name + ".txt: not a regular file\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(deck), "an older deck");
    }
    EXPECT_EQ(test_files::dir_names(dir.path),
              (std::vector<std::string>{"dir.dck", "dir.txt", "fifo.dck", "fifo.txt", "null.dck", "null.txt",
                                        "zero.dck", "zero.txt"}));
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

// ---- Signals and a changing card file at each phase of a compile -------------------
//
// mkdeck runs on a pseudo-terminal of its own (so that its console draws the
// progress line, as for a user) and under ptrace: the test sees each system
// call as it is entered, and at the one that shows the phase it acts (sends a
// signal, changes the card file) and lets the program go. The phases show as
// the program shows them: a count on the progress line, the line end between
// the passes, the deck header written at offset 32 by the final writes, the
// rename that puts the deck under its name.

struct SyscallEntry {
    pid_t pid;
    uint64_t nr;
    uint64_t args[6];
};
using StopAt = std::function<bool(const SyscallEntry &)>;

// Bytes of the traced program's memory.
std::string tracee_bytes(pid_t pid, uint64_t address, size_t size) {
    std::string bytes(size, '\0');
    struct iovec local = {bytes.data(), size};
    struct iovec remote = {reinterpret_cast<void *>(address), size};
    ssize_t n = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
}

// A write(2) whose bytes hold `text`: the terminal line showing it.
StopAt at_terminal_text(const std::string &text) {
    return [text](const SyscallEntry &call) {
        return call.nr == SYS_write &&
               tracee_bytes(call.pid, call.args[1], std::min<uint64_t>(call.args[2], 4096)).find(text) !=
                   std::string::npos;
    };
}

// The deck header: 102 bytes at offset 32, written only by the final writes.
bool at_deck_header_write(const SyscallEntry &call) { return call.nr == SYS_pwrite64 && call.args[3] == 32; }

bool at_rename(const SyscallEntry &call) {
    return call.nr == SYS_rename || call.nr == SYS_renameat || call.nr == SYS_renameat2;
}

// The write(2) of a lone line end: the console ending pass 1's progress line,
// before pass 2 reads anything.
bool at_line_end(const SyscallEntry &call) {
    return call.nr == SYS_write && call.args[2] == 1 && tracee_bytes(call.pid, call.args[1], 1) == "\n";
}

struct TracedRun {
    bool traced = false;   // ptrace could follow the program
    bool reached = false;  // the phase came and the test acted
    int wait_status = -1;
    std::string terminal;  // what the program wrote on its terminal
    std::string output;    // its standard output and error
};

std::string drain(int fd) {
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    return bytes;
}

// Runs mkdeck in `dir` with the arguments until `stop_at` picks a system call
// it enters, then calls `act` with the program's process id, lets the
// program go on untraced and waits for its end.
TracedRun run_mkdeck_until(const std::string &dir, std::vector<std::string> args, const StopAt &stop_at,
                           const std::function<void(pid_t)> &act) {
    TracedRun run;
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
    const std::string slave = ::ptsname(master);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    std::string program = BIN_DIR "/mkdeck";
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        int tty = ::open(slave.c_str(), O_RDWR);  // the controlling terminal of the new session
        ::ioctl(tty, TIOCSCTTY, 0);
        struct termios modes {};
        ::tcgetattr(tty, &modes);
        modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the program's bytes as it writes them
        ::tcsetattr(tty, TCSANOW, &modes);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open((dir + "/.output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0), ::dup2(out, 1), ::dup2(out, 2);
        ::close(tty), ::close(master), ::close(in), ::close(out);
        if (::chdir(dir.c_str()) != 0) _exit(126);
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
        ::raise(SIGSTOP);
        std::vector<char *> argv{program.data()};
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.traced = WIFSTOPPED(st) && ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                                           reinterpret_cast<void *>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL)) == 0;
    long deliver = 0;
    while (run.traced && ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void *>(deliver)) == 0) {
        deliver = 0;
        if (::waitpid(pid, &st, 0) != pid || !WIFSTOPPED(st)) break;  // the run ended
        if (WSTOPSIG(st) != (SIGTRAP | 0x80)) {
            // A signal for the program passes; the SIGTRAP of the exec does not.
            deliver = WSTOPSIG(st) == SIGTRAP ? 0 : WSTOPSIG(st);
            continue;
        }
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info) <= 0) {
            run.traced = false;
            break;
        }
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        SyscallEntry call{pid, info.entry.nr, {}};
        std::copy(std::begin(info.entry.args), std::end(info.entry.args), call.args);
        if (!stop_at(call)) continue;
        act(pid);
        ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);  // a signal sent is delivered as without a tracer
        run.reached = true;
        ::waitpid(pid, &st, 0);
        break;
    }
    if (!run.traced) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
    }
    run.wait_status = st;
    run.terminal = drain(master);
    ::close(master);
    run.output = read_file(dir + "/.output");
    ::unlink((dir + "/.output").c_str());
    return run;
}

// A source of 40 cards: each pass shows 40 counts.
std::string forty_cards(const std::string &word) {
    std::string src;
    for (int i = 0; i < 40; i++) {
        src += "#card c" + std::to_string(i) + "\n";
        for (int j = 0; j < 12; j++) src += word + " line " + std::to_string(j) + " to !c" + std::to_string((i + 1) % 40) + "!next!\n";
        src += "#end\n";
    }
    return src;
}

using Names = std::vector<std::string>;

// SIGINT, SIGTERM and SIGHUP at each phase: the old deck stays as it was (or,
// once the rename is under way, the complete new deck is there), no
// temporary file is left, the program ends by the signal, and the terminal
// line it had open is ended with plain attributes.
TEST(MkdeckSignals, SignalAtEachPhaseLeavesTheOldDeckOrTheNewOne) {
    WorkDir dir;
    write_file(dir / "d.txt", forty_cards("new"));
    RunResult fresh_run = run_mkdeck(dir.path, {"d"});
    ASSERT_EQ(fresh_run.status, 0) << fresh_run.out;
    const std::string fresh = read_file(dir / "d.dck");
    write_file(dir / "old.txt", forty_cards("old"));
    ASSERT_EQ(run_mkdeck(dir.path, {"old"}).status, 0);
    const std::string old_deck = read_file(dir / "old.dck");
    ASSERT_NE(old_deck, fresh);
    ::unlink((dir / "old.dck").c_str());

    const struct {
        const char *phase;
        StopAt stop_at;
        bool renamed;
    } phases[] = {
        {"pass 1", at_terminal_text("Pass 1(20)"), false},
        {"pass 2", at_terminal_text("Pass 2(20)"), false},
        {"final writes", at_deck_header_write, false},
        {"rename", at_rename, true},
    };
    for (const auto &p : phases) {
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(p.phase) + ", signal " + std::to_string(sig));
            write_file(dir / "d.dck", old_deck);
            TracedRun run = run_mkdeck_until(dir.path, {"d"}, p.stop_at, [sig](pid_t pid) { ::kill(pid, sig); });
            if (!run.traced) GTEST_SKIP() << "ptrace cannot follow a child here";
            ASSERT_TRUE(run.reached) << run.terminal;
            EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == sig) << run.wait_status;
            EXPECT_EQ(read_file(dir / "d.dck"), p.renamed ? fresh : old_deck);
            EXPECT_EQ(test_files::dir_names(dir.path), (Names{"d.dck", "d.txt", "old.txt"}));
            const std::string end = "\x1b[0m\r\n";
            ASSERT_GE(run.terminal.size(), end.size());
            EXPECT_EQ(run.terminal.substr(run.terminal.size() - end.size()), end) << run.terminal;
        }
    }
}

// SIGKILL cannot be caught: the old deck stays, and at most the temporary
// file is left, under a hidden name that is not a deck's.
TEST(MkdeckSignals, KillLeavesAtMostTheTemporaryFile) {
    WorkDir dir;
    write_file(dir / "d.txt", forty_cards("new"));
    write_file(dir / "d.dck", "the old deck");
    TracedRun run =
        run_mkdeck_until(dir.path, {"d"}, at_terminal_text("Pass 2(20)"), [](pid_t pid) { ::kill(pid, SIGKILL); });
    if (!run.traced) GTEST_SKIP() << "ptrace cannot follow a child here";
    ASSERT_TRUE(run.reached);
    EXPECT_TRUE(WIFSIGNALED(run.wait_status) && WTERMSIG(run.wait_status) == SIGKILL);
    EXPECT_EQ(read_file(dir / "d.dck"), "the old deck");
    Names names = test_files::dir_names(dir.path);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].rfind(".d.dck-", 0), 0u) << names[0];
    EXPECT_EQ(names[0].size(), 13u) << names[0];
    EXPECT_EQ(Names(names.begin() + 1, names.end()), (Names{"d.dck", "d.txt"}));
}

// A card file that another program changes after pass 1 has read it: pass 2
// finds the change by its size or modification time, or by a card whose lines
// differ from pass 1's measures, says so and completes nothing; no deck and
// no temporary file are left.
TEST(MkdeckFaults, CardFileChangedAfterPass1) {
    const std::string source = forty_cards("text");
    const std::string line_of_card_5 = "text line 3 to !c6!next!\n";
    const size_t line_at = source.find(line_of_card_5);
    ASSERT_NE(line_at, std::string::npos);
    const auto totals = [](int cards) {
        return "ERROR: Card file changed during compilation\n\nWarnings       : 0\nErrors         : 1\n"
               "Cards Processed: " + std::to_string(cards) + "\n";
    };
    const struct {
        const char *name;
        StopAt stop_at;
        std::function<void(const std::string &)> change;
        std::string out;
    } cases[] = {
        {"a card added between the passes", at_line_end,
         [](const std::string &path) { write_file(path, read_file(path) + "#card extra\nx\n#end\n"); }, totals(0)},
        // Same size, and the modification time put back: only the lines tell.
        {"a card ending early, size and time as they were", at_line_end,
         [&](const std::string &path) {
             struct stat st;
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             const std::string end_line = "#end" + std::string(line_of_card_5.size() - 5, ' ') + "\n";
             int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, end_line.data(), end_line.size(), static_cast<off_t>(line_at)),
                       static_cast<ssize_t>(end_line.size()));
             ::close(fd);
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         totals(6)},
        {"cut short during pass 2", at_terminal_text("Pass 2(20)"),
         [&](const std::string &path) { ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(source.size() / 2)), 0); },
         totals(40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        write_file(dir / "d.txt", source);
        write_file(dir / "d.dck", deck_bytes::old_deck());
        TracedRun run = run_mkdeck_until(dir.path, {"d"}, c.stop_at, [&](pid_t) { c.change(dir / "d.txt"); });
        if (!run.traced) GTEST_SKIP() << "ptrace cannot follow a child here";
        ASSERT_TRUE(run.reached);
        EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 2) << run.wait_status;
        EXPECT_EQ(run.output, c.out);
        EXPECT_NE(run.terminal.find("Compilation not completed"), std::string::npos) << run.terminal;
        EXPECT_EQ(test_files::dir_names(dir.path), (Names{"d.txt"}));
    }
}

// A directory that takes the deck's name while the deck is written: the
// rename cannot put the deck there, which is an error and "Compilation not
// completed"; the directory stays and the temporary file goes.
TEST(MkdeckFaults, DeckNameTakenByADirectoryBeforeTheRename) {
    WorkDir dir;
    write_file(dir / "d.txt", forty_cards("text"));
    TracedRun run = run_mkdeck_until(dir.path, {"d"}, at_deck_header_write,
                                     [&](pid_t) { ASSERT_EQ(::mkdir((dir / "d.dck").c_str(), 0755), 0); });
    if (!run.traced) GTEST_SKIP() << "ptrace cannot follow a child here";
    ASSERT_TRUE(run.reached);
    EXPECT_TRUE(WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == 2) << run.wait_status;
    // The rename comes after the totals (with the closing of the deck, whose
    // failure is reported there too), so they do not count it.
    EXPECT_EQ(run.output, "\nWarnings       : 0\nErrors         : 0\nCards Processed: 40\nERROR: Unable to create file d.dck\n");
    EXPECT_NE(run.terminal.find("Compilation not completed"), std::string::npos) << run.terminal;
    EXPECT_EQ(test_files::dir_names(dir.path), (Names{"d.dck", "d.txt"}));
    struct stat st;
    EXPECT_TRUE(::lstat((dir / "d.dck").c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace
