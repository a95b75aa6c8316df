// The targets outside the card: the keyword index, a file, a program, the
// card exported; the question before a program runs or a file is replaced,
// and the real runner of a program.
// Calls: the viewer, the keyword window, the file window, the file data, the
// card export, and POSIX for running a program.
#include "cardview/outside.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cardview/card_export.h"
#include "cardview/view_file.h"
#include "cardview/view_index.h"
#include "cardview/viewer.h"

namespace {

void outside_ask(Viewer &v, Confirm confirm) {
    confirm.lines.push_back("");
    confirm.lines.push_back(confirm.kind == Confirm::Kind::RUN       ? "Press y to run it, any other key not to."
                            : confirm.kind == Confirm::Kind::REPLACE ? "Press y to replace it, any other key not to."
                                                                     : "Press y to write it, any other key not to.");
    v.confirm = std::move(confirm);
    v.overlay = ViewOverlay::CONFIRM;
}

void outside_file(Viewer &v, const ViewLink &link) {
    std::string path, error;
    if (!file_data_path(deck_view_dir(*v.deck), link.file_data, path, error)) {
        viewer_notice(v, "No file is shown: " + error + ".");
        return;
    }
    std::string name = link.file_data;
    const size_t from = name.find_first_not_of(" \t"), to = name.find_last_not_of(" \t");
    name = name.substr(from, to - from + 1);
    view_file_open(v, name, path);
}

void outside_exec(Viewer &v, const ViewLink &link) {
    if (v.no_exec) {
        viewer_notice(v, "Running programs is off (--no-exec): this link would run \"" + link.file_data + "\".");
        return;
    }
    ProgramLine line;
    std::string error;
    if (!file_data_program(deck_view_dir(*v.deck), link.file_data, std::getenv("PATH"), line, error)) {
        viewer_notice(v, "No program is run: " + error + ".");
        return;
    }
    if (!v.runner) {
        viewer_notice(v, "Programs cannot be run here.");
        return;
    }
    Confirm c;
    c.kind = Confirm::Kind::RUN;
    c.title = " Run a program? ";
    c.lines = {"The deck asks to run the program", "  " + line.program};
    if (line.args.size() > 1) {
        c.lines.push_back("with the arguments");
        c.lines.push_back("  " + file_data_shown({line.args.begin() + 1, line.args.end()}));
    } else {
        c.lines.push_back("without arguments");
    }
    c.lines.push_back("in the directory");
    c.lines.push_back("  " + line.dir);
    c.program = std::move(line);
    outside_ask(v, std::move(c));
}

void outside_write(Viewer &v, const std::string &path, const std::string &text) {
    std::string error;
    if (!v.writer) {
        viewer_notice(v, "Files cannot be written here.");
        return;
    }
    if (v.writer(path, text, error))
        viewer_notice(v, "The card was written to \"" + path + "\".");
    else
        viewer_notice(v, "The card cannot be written to \"" + path + "\": " + error + ".");
}

void outside_export(Viewer &v, const ViewLink &link) {
    std::string path, error;
    if (!file_data_path(deck_view_dir(*v.deck), link.file_data, path, error)) {
        viewer_notice(v, "The card is not written: " + error + ".");
        return;
    }
    const std::string text = export_text(v.card.lines);
    std::string why;
    Confirm c;
    c.kind = Confirm::Kind::WRITE;
    switch (export_target(path, why)) {
    case ExportTarget::ABSENT:
        c.title = " Write a file? ";
        c.lines = {"The card is to be written to the new file", "  " + path};
        break;
    case ExportTarget::REFUSED:
        viewer_notice(v, "The card is not written to \"" + path + "\": " + why + ".");
        return;
    case ExportTarget::REGULAR:
        c.kind = Confirm::Kind::REPLACE;
        c.title = " Replace a file? ";
        c.lines = {"The card is to be written to", "  " + path, "which exists already."};
        break;
    }
    c.path = path;
    c.text = text;
    outside_ask(v, std::move(c));
}

void outside_ran(Viewer &v, const ProgramResult &r) {
    const std::string &program = v.confirm.program.program;
    if (!r.ran)
        viewer_notice(v, "The program \"" + program + "\" cannot be run: " + r.error + ".");
    else if (r.signal != 0)
        viewer_notice(v, "The program \"" + program + "\" was ended by signal " + std::to_string(r.signal) + " (" +
                             strsignal(r.signal) + ").");
    else if (r.status != 0)
        viewer_notice(v, "The program \"" + program + "\" ended with exit status " + std::to_string(r.status) + ".");
    else
        v.status = "The program ended with exit status 0";
}

// ---- the real runner ---------------------------------------------------------

// In the child: its directory, the signals as they were before the viewer's
// own, the viewer's other files closed, then the program. What went wrong goes
// to the parent through `report` (closed on exec).
[[noreturn]] void outside_child(const ProgramLine &line, char *const *argv, int report, int open_max,
                                const struct sigaction &old_int, const struct sigaction &old_quit) {
    const unsigned first = 3, before = static_cast<unsigned>(report);
    if ((before > first && close_range(first, before - 1, 0) != 0) ||
        close_range(before + 1, ~0u, 0) != 0) {
        for (int fd = 3; fd < open_max; ++fd)
            if (fd != report) ::close(fd);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    if (chdir(line.dir.c_str()) != 0) error = errno;
    if (error == 0) {
        execv(line.program.c_str(), argv);
        error = errno;
    }
    ssize_t written = ::write(report, &error, sizeof error);
    (void)written;
    _exit(127);
}

}  // namespace

bool outside_target(int16_t target) {
    return target == TARGET_SRCH || target == TARGET_FILE || target == TARGET_EXEC ||
           target == TARGET_EXPT;
}

void outside_follow(Viewer &v, const ViewLink &link) {
    switch (link.target) {
    case TARGET_SRCH: view_index_open(v); break;
    case TARGET_FILE: outside_file(v, link); break;
    case TARGET_EXEC: outside_exec(v, link); break;
    case TARGET_EXPT: outside_export(v, link); break;
    default: break;
    }
}

void outside_confirm_key(Viewer &v, uint16_t key) {
    v.overlay = ViewOverlay::NONE;
    const bool yes = (key & 0xFF) == 'y';
    if (v.confirm.kind != Confirm::Kind::RUN) {
        if (yes) outside_write(v, v.confirm.path, v.confirm.text);
        else v.status = v.confirm.kind == Confirm::Kind::REPLACE ? "The file was not replaced" : "The card was not written";
        return;
    }
    if (!yes) {
        v.status = "The program was not run";
        return;
    }
    if (!v.runner) return;
    outside_ran(v, v.runner(v.confirm.program));
}

ProgramResult outside_run(const ProgramLine &line) {
    ProgramResult result;
    std::vector<char *> argv;
    for (const std::string &a : line.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    std::fflush(nullptr);
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    long open_max = sysconf(_SC_OPEN_MAX);
    if (open_max < 0 || open_max > 4096) open_max = 4096;
    const pid_t pid = fork();
    if (pid == 0) outside_child(line, argv.data(), report[1], static_cast<int>(open_max), old_int, old_quit);
    ::close(report[1]);
    if (pid < 0) {
        result.error = std::strerror(errno);
    } else {
        int error = 0;
        ssize_t n;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (n == static_cast<ssize_t>(sizeof error)) {
            result.error = std::strerror(error);
        } else {
            result.ran = true;
            if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        }
    }
    ::close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

void outside_ask_enter() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    static const char ask[] = "\n[Press Enter to go back to the card]";
    ssize_t written = ::write(fd, ask, sizeof ask - 1);
    (void)written;
    char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n' || c == '\r') break;
    }
    ::close(fd);
}
