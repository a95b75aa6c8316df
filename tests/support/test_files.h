// Test support shared by the tests that work on real files and run the built
// programs: file bytes, a scratch directory per test, and a program run in a
// directory without a terminal, its output, error and exit status captured;
// for the fault tests, a run in a child process as an unprivileged user.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace test_files {

// The whole file, or "" when it cannot be read.
std::string read_file(const std::string &path);

// Writes the bytes as the whole file.
void write_file(const std::string &path, const std::string &bytes);

// Whether anything stands at the path (a link counts, even one that leads
// nowhere).
bool path_exists(const std::string &path);

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> dir_names(const std::string &dir);

// A fresh directory under /tmp named after `prefix`, removed with everything
// in it (whatever its permission bits) when the test ends.
struct WorkDir {
    std::string path;
    explicit WorkDir(const std::string &prefix);
    ~WorkDir();
    WorkDir(const WorkDir &) = delete;
    WorkDir &operator=(const WorkDir &) = delete;
    std::string operator/(const std::string &name) const { return path + "/" + name; }
};

// A scratch directory for a test that needs no name of its own for it.
struct TempDir : WorkDir {
    TempDir() : WorkDir("test") {}
};

// A file under /tmp named after `prefix` that holds `bytes`, open for reading
// and writing at its start (`fd`); closed and removed when the test ends.
struct ScratchFile {
    std::string path;
    int fd = -1;
    ScratchFile(const std::string &prefix, const std::string &bytes);
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
};

struct RunResult {
    std::string out;  // standard output
    std::string err;  // standard error
    int status = -1;  // exit status, 128 + the signal for a run a signal ended
};

// Runs `program` with the arguments in `dir`, detached from any terminal,
// standard input from /dev/null, standard output and error captured through
// files in `dir`. `in_child`, when given, runs in the child just before the
// program starts (to set limits).
RunResult run_program(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                      const std::function<void()> &in_child = {});

// The voluntary context switches of a running process (each time it went to
// sleep), from /proc; -1 when it cannot be read. The same count before and
// after a pause: the process did not wake in it.
long process_sleeps(const std::string &pid);

// A WorkDir that the unprivileged user can pass through (mode 0755).
struct OpenWorkDir : WorkDir {
    explicit OpenWorkDir(const std::string &prefix);
};

// Permission bits do not stop root: a run that needs them to fail goes as the
// unprivileged user "nobody" when the tests run as root. `available` when that
// is possible (a probe shows the bits then hold), or when root is not needed.
struct Unprivileged {
    bool needed = false;
    bool available = false;
    uid_t uid = 0;
    gid_t gid = 0;
    // In a forked child: give up root. False when that fails.
    bool enter() const;
};
const Unprivileged &unprivileged();

// Runs `body` in a forked child in `dir`: detached from any terminal, standard
// input from /dev/null, standard output and error through pipes (a file-size
// limit does not cut them), as the unprivileged user when `drop_root`. The
// body's result is the exit status.
RunResult run_child(const std::string &dir, bool drop_root, const std::function<int()> &body);

}  // namespace test_files

// Skips the test when permission bits cannot stop the run.
#define NEED_UNPRIVILEGED()                                                                      \
    do {                                                                                         \
        if (!test_files::unprivileged().available) {                                             \
            GTEST_SKIP() << "running as root without a way to give up root (no user nobody, or " \
                            "setuid refused): permission bits would not stop the run";          \
        }                                                                                        \
    } while (0)
