// The tmux driver: tmux run directly (no shell between), one server per start.
#include "tests/support/tmux_driver.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace {

// The limit bounds a wait that would otherwise hang the test; a wait that succeeds returns within
// about one pause of the change.
constexpr auto WAIT_LIMIT = std::chrono::seconds(60);
constexpr auto POLL_PAUSE = std::chrono::milliseconds(20);

struct TmuxRun {
    // Stays -1 when the pipe or fork fails or a signal ends tmux, so a check for 0 covers those
    // cases too.
    int status = -1;
    std::string out;
};

// Runs argv with standard output captured and standard error discarded.
TmuxRun tmux_run(const std::vector<std::string> &argv) {
    TmuxRun r;
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return r;
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent must drop its write end, or the read loop below would never see the end of the
    // output.
    close(pipefd[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    return r;
}

}  // namespace

TmuxDriver::TmuxDriver(std::string name) : name_(std::move(name)) {}

TmuxDriver::~TmuxDriver() { stop(); }

bool TmuxDriver::start(const std::string &command, int rows) {
    stop();
    // The serial grows with each start, so a second start in process 4711 under the name view uses
    // the socket view-4711-2.
    socket_ = name_ + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial_);
    // Set before tmux runs, so that stop also kills a server that came up although the rest of the
    // start failed.
    running_ = true;
    // No shell sees these arguments: each lone semicolon reaches tmux as its own command
    // separator, and one call sets up everything in order. The empty configuration file keeps the
    // user's settings out.
    TmuxRun r = tmux_run({"tmux", "-L", socket_, "-f", "/dev/null", "start-server", ";", "set", "-g", "status",
                          "off", ";", "new-session", "-d", "-x", "80", "-y", std::to_string(rows), command});
    // The second call asks the server itself, because a command that ends at once can take the
    // session with it after a successful launch.
    if (r.status != 0 || tmux_run({"tmux", "-L", socket_, "has-session"}).status != 0) return false;
    socket_path_ = tmux({"display", "-p", "#{socket_path}"});
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
    return true;
}

void TmuxDriver::stop() {
    if (!running_) return;
    // Cleared first, so a repeated stop, such as the destructor's after an explicit one, does
    // nothing.
    running_ = false;
    tmux_run({"tmux", "-L", socket_, "kill-server"});
    auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    while (tmux_run({"tmux", "-L", socket_, "has-session"}).status == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(POLL_PAUSE);
    // The server leaves its socket file behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
    // Emptied so that a later start that fails before learning its path does not lead to an unlink
    // of this old one.
    socket_path_.clear();
}

std::string TmuxDriver::tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return tmux_run(args).out;
}

void TmuxDriver::keys(const std::string &names) const {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    std::istringstream in(names);
    // Splitting at whitespace makes each word an argument of its own, so a blank has to be sent by
    // its tmux key name, Space.
    for (std::string key; in >> key;) args.push_back(key);
    tmux(args);
}

std::string TmuxDriver::pane(const std::string &flags) const {
    std::vector<std::string> args = {"capture-pane", "-t", "0"};
    std::istringstream in(flags);
    for (std::string flag; in >> flag;) args.push_back(flag);
    return tmux(args);
}

bool TmuxDriver::wait_until(const std::function<bool(const std::string &)> &done, std::string *last,
                            const std::string &flags) const {
    auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
    for (;;) {
        // The pane is captured and tested before the clock is looked at, so there is at least one
        // try and a match in the last capture still counts.
        std::string p = pane(flags);
        bool ok = done(p);
        if (last) *last = p;
        if (ok) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL_PAUSE);
    }
}

bool TmuxDriver::wait_for(const std::string &text) const {
    return wait_until([&](const std::string &p) { return p.find(text) != std::string::npos; });
}
