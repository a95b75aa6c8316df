/*
 * Gives tests their files, scratch directories and child processes. The scratch types create their
 * path in the constructor and remove it in the destructor, and they abort the whole run when
 * creation fails. Programs are started by fork and exec with their output sent to files, while a
 * test body run in a forked child writes to pipes; both end in the same RunResult. Whether root
 * can be given up is probed once per process, and the answer is shared by later calls.
 */
#include "tests/support/test_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test_files {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool path_exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> dir_names(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    // A directory that cannot be opened gives the same empty list as one with nothing in it.
    if (!d) return names;
    while (const dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

WorkDir::WorkDir(const std::string &prefix) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp writes the generated letters over the six X characters in place, so it needs the
    // string's own buffer, and path is set only afterwards.
    if (::mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();  // no directory to work in: nothing in the test could hold
    }
    path = name;
}

WorkDir::~WorkDir() {
    // The permissions are restored first because rm cannot empty a directory that a test has made
    // unreadable or unwritable.
    std::system(("chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'").c_str());
}

ScratchFile::ScratchFile(const std::string &prefix, const std::string &bytes) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    fd = ::mkstemp(name.data());
    if (fd < 0) {
        std::perror("mkstemp");
        std::abort();  // no file to work on: nothing in the test could hold
    }
    path = name;
    // A short write counts as a failure too, so a test never starts on a file with part of its
    // bytes. The seek afterwards is needed because writing leaves the offset at the end.
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror(path.c_str());
        std::abort();
    }
    ::lseek(fd, 0, SEEK_SET);
}

ScratchFile::~ScratchFile() {
    ::close(fd);
    ::unlink(path.c_str());
}

RunResult run_program(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                      const std::function<void()> &in_child) {
    std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the console is not at hand
        // The child leaves with _exit so that it neither runs the parent's exit handlers nor
        // writes out its copy of the parent's stdio buffers. 126 means the directory could not be
        // entered, 127 that the program could not be started.
        if (::chdir(dir.c_str()) != 0) _exit(126);
        int in = ::open("/dev/null", O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
        if (in_child) in_child();
        // execv wants writable, null-terminated pointers. They point into copy and path, so
        // neither may change once argv is being filled.
        std::vector<std::string> copy = args;
        std::string path = program;
        std::vector<char *> argv{path.data()};
        for (std::string &a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(path.c_str(), argv.data());
        _exit(127);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    RunResult r;
    // A run ended by signal 9 is reported as 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // The capture files are read after the child has ended and then removed, so they do not turn
    // up when the test lists the directory.
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    ::unlink(out_path.c_str());
    ::unlink(err_path.c_str());
    return r;
}

OpenWorkDir::OpenWorkDir(const std::string &prefix) : WorkDir(prefix) { ::chmod(path.c_str(), 0755); }

namespace {

Unprivileged find_unprivileged() {
    Unprivileged u;
    // Without root the permission bits already hold, so nothing needs to be switched or probed.
    u.needed = ::geteuid() == 0;
    if (!u.needed) {
        u.available = true;
        return u;
    }
    const passwd *pw = ::getpwnam("nobody");
    if (!pw) return u;
    u.uid = pw->pw_uid;
    u.gid = pw->pw_gid;
    // Probe: a child that switches and then may not write into a root-owned
    // directory of mode 0555 shows that the bits now hold.
    OpenWorkDir probe_dir("unprivileged_probe");
    ::chmod(probe_dir.path.c_str(), 0555);
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group.
        if (::setgid(u.gid) != 0 || ::setuid(u.uid) != 0) _exit(2);
        int fd = ::open((probe_dir / "x").c_str(), O_WRONLY | O_CREAT, 0644);
        // The probe succeeds when the open fails: exit 0 means the write was refused, 1 that it
        // went through, 2 that the switch itself failed.
        _exit(fd < 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    u.available = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return u;
}

std::string read_all(int fd) {
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return bytes;
}

}  // namespace

bool Unprivileged::enter() const { return !needed || (::setgid(gid) == 0 && ::setuid(uid) == 0); }

const Unprivileged &unprivileged() {
    static const Unprivileged u = find_unprivileged();
    return u;
}

RunResult run_child(const std::string &dir, bool drop_root, const std::function<int()> &body) {
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return RunResult{};
    // Text still buffered here would be copied into the child by fork, and the child's own flush
    // would then put it into the captured output.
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
        // Entered after root is given up, so with drop_root the directory must let the other user
        // pass, as an OpenWorkDir does.
        if (::chdir(dir.c_str()) != 0) _exit(126);
        int status = body();
        // _exit does not flush stdio, so what the body printed would be lost without these calls.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    ::close(out[1]);
    ::close(err[1]);
    RunResult r;
    // Reading stops only when no write end is left open, which is why the parent has just closed
    // its own. The pipes are drained before the wait, as a child blocked on a full pipe would
    // never exit.
    r.out = read_all(out[0]);  // standard error stays far below a pipe's room
    r.err = read_all(err[0]);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

long process_sleeps(const std::string &pid) {
    std::ifstream status("/proc/" + pid + "/status");
    // The name has to stand at the start of the line, which keeps the nonvoluntary_ctxt_switches
    // line from matching. It is 24 characters long, so the number is read from offset 24.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    return -1;
}

}  // namespace test_files
