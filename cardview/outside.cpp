// The targets outside the card: the keyword index, a file, a program, the
// card exported; the question before a program runs or a file is replaced,
// and the real runner of a program.
// Calls: the viewer's host interface, the keyword index window, the file
// window, the question window, the file data, the card export, and POSIX for
// running a program.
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
#include "cardview/deck_view.h"
#include "cardview/file_window.h"
#include "cardview/index_window.h"
#include "cardview/question_window.h"
#include "cardview/view_host.h"

namespace {

// Carries out the links that leave the card. outside_follow picks a handler by target; the program
// and export handlers only prepare a question and store the action in its "yes" callback, so
// nothing is run or written until that callback is called later. The callbacks reach the runner
// and the writer through the tools, and the outcome comes back as a notice or on the status line.
// outside_run is a runner that forks, and learns through a pipe whether the program could be
// started.
enum class OutsideAsk { RUN, WRITE, REPLACE };

// The question with its last line; any other key than "y" leaves `declined`
// on the status line.
void outside_ask(ViewHost &host, Question q, OutsideAsk ask, const char *declined) {
    q.lines.push_back("");
    q.lines.push_back(ask == OutsideAsk::RUN       ? "Press y to run it, any other key not to."
                      : ask == OutsideAsk::REPLACE ? "Press y to replace it, any other key not to."
                                                   : "Press y to write it, any other key not to.");
    // Only the pointer is captured, so the text must outlive the question; the callers pass string
    // literals.
    q.no = [declined](ViewHost &h) { h.status(declined); };
    question_window_open(host, std::move(q));
}

void outside_file(ViewHost &host, const ViewLink &link) {
    std::string path, error;
    if (!file_data_path(deck_view_dir(host.deck()), link.file_data, path, error)) {
        host.notice("No file is shown: " + error + ".");
        return;
    }
    std::string name = link.file_data;
    const size_t from = name.find_first_not_of(" \t"), to = name.find_last_not_of(" \t");
    // Only the name shown is trimmed, the path being made already: "  a.txt " has its first letter
    // at 2 and its last at 6, so 5 characters are kept.
    name = name.substr(from, to - from + 1);
    file_window_open(host, name, path);
}

// The signal is tested before the status, because a program ended by a signal leaves the status at
// 0 and would otherwise be taken for a success.
void outside_ran(ViewHost &host, const std::string &program, const ProgramResult &r) {
    if (!r.ran)
        host.notice("The program \"" + program + "\" cannot be run: " + r.error + ".");
    else if (r.signal != 0)
        host.notice("The program \"" + program + "\" was ended by signal " + std::to_string(r.signal) + " (" +
                    strsignal(r.signal) + ").");
    else if (r.status != 0)
        host.notice("The program \"" + program + "\" ended with exit status " + std::to_string(r.status) + ".");
    else
        host.status("The program ended with exit status 0");
}

void outside_exec(ViewHost &host, const OutsideTools &tools, const ViewLink &link) {
    // Tested before the link's data is parsed, so with programs off the data is only quoted in the
    // notice.
    if (tools.no_exec) {
        host.notice("Running programs is off (--no-exec): this link would run \"" + link.file_data + "\".");
        return;
    }
    ProgramLine line;
    std::string error;
    if (!file_data_program(deck_view_dir(host.deck()), link.file_data, std::getenv("PATH"), line, error)) {
        host.notice("No program is run: " + error + ".");
        return;
    }
    if (!tools.runner) {
        host.notice("Programs cannot be run here.");
        return;
    }
    Question q;
    q.title = " Run a program? ";
    q.lines = {"The deck asks to run the program", "  " + file_data_quoted(line.program)};
    // The first argument is the program's own name, so it is left out of the list shown.
    if (line.args.size() > 1) {
        q.lines.push_back("with the arguments");
        q.lines.push_back("  " + file_data_shown({line.args.begin() + 1, line.args.end()}));
    } else {
        q.lines.push_back("without arguments");
    }
    q.lines.push_back("in the directory");
    q.lines.push_back("  " + file_data_quoted(line.dir));
    // The line is copied because this function returns before the answer comes, and what runs is
    // the same line that the question showed.
    q.yes = [&tools, line](ViewHost &h) {
        if (tools.runner) outside_ran(h, line.program, tools.runner(line));
    };
    outside_ask(host, std::move(q), OutsideAsk::RUN, "The program was not run");
}

void outside_write(ViewHost &host, const OutsideTools &tools, const ExportPlace &place, const std::string &text) {
    std::string error;
    if (!tools.writer) {
        host.notice("Files cannot be written here.");
        return;
    }
    if (tools.writer(place, text, error))
        host.notice("The card was written to \"" + place.path() + "\".");
    else
        host.notice("The card cannot be written to \"" + place.path() + "\": " + error + ".");
}

// The question names the file that is written: the directory resolved, which
// the write then goes to.
void outside_export(ViewHost &host, const OutsideTools &tools, const ViewLink &link) {
    std::string path, error;
    if (!file_data_path(deck_view_dir(host.deck()), link.file_data, path, error)) {
        host.notice("The card is not written: " + error + ".");
        return;
    }
    // The text is taken now and copied into the callback, so the file gets the card as it was when
    // the link was followed.
    const std::string text = export_text(host.card().lines);
    std::string why;
    ExportPlace place;
    Question q;
    OutsideAsk ask = OutsideAsk::WRITE;
    switch (export_resolve(path, place, why)) {
    case ExportTarget::ABSENT:
        q.title = " Write a file? ";
        q.lines = {"The card is to be written to the new file", "  " + file_data_quoted(place.path())};
        break;
    case ExportTarget::REFUSED:
        // With no directory resolved there is no place to name, so the path made from the link is
        // shown instead.
        host.notice("The card is not written to \"" + (place.dir.empty() ? path : place.path()) + "\": " + why +
                    ".");
        return;
    case ExportTarget::REGULAR:
        ask = OutsideAsk::REPLACE;
        q.title = " Replace a file? ";
        q.lines = {"The card is to be written to", "  " + file_data_quoted(place.path()), "which exists already."};
        break;
    }
    // The resolved place goes into the callback, so the write goes to the name shown in the
    // question.
    q.yes = [&tools, place, text](ViewHost &h) { outside_write(h, tools, place, text); };
    outside_ask(host, std::move(q), ask,
                ask == OutsideAsk::REPLACE ? "The file was not replaced" : "The card was not written");
}

// ---- the real runner ---------------------------------------------------------

// In the child: its directory, the signals as they were before the viewer's
// own, the viewer's other files closed, then the program. What went wrong goes
// to the parent through `report` (closed on exec).
[[noreturn]] void outside_child(const ProgramLine &line, char *const *argv, int report, int open_max,
                                const struct sigaction &old_int, const struct sigaction &old_quit) {
    // Everything from descriptor 3 up is closed except the report pipe. With the pipe at 6 the
    // ranges are 3 to 5 and 7 upwards; with it at 3 the first range is empty and is skipped. If
    // close_range fails, the loop closes them one by one.
    const unsigned first = 3, before = static_cast<unsigned>(report);
    if ((before > first && close_range(first, before - 1, 0) != 0) ||
        close_range(before + 1, ~0u, 0) != 0) {
        for (int fd = 3; fd < open_max; ++fd)
            if (fd != report) ::close(fd);
    }
    // Ignored signals stay ignored across exec, so without this Ctrl-C would not reach the program
    // as usual. The signal mask is inherited too, hence it is emptied below.
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int error = 0;
    if (chdir(line.dir.c_str()) != 0) error = errno;
    // The program is not started in a wrong directory: a failed chdir goes straight to the report.
    if (error == 0) {
        execv(line.program.c_str(), argv);
        // execv returns only when it failed, so errno holds the reason here.
        error = errno;
    }
    ssize_t written = ::write(report, &error, sizeof error);
    (void)written;
    // _exit skips the exit handlers and stdio buffers copied from the viewer, which belong to the
    // parent.
    _exit(127);
}

}  // namespace

bool outside_target(int16_t target) {
    return target == TARGET_SRCH || target == TARGET_FILE || target == TARGET_EXEC ||
           target == TARGET_EXPT;
}

void outside_follow(ViewHost &host, const OutsideTools &tools, const ViewLink &link) {
    switch (link.target) {
    case TARGET_SRCH: index_window_open(host); break;
    case TARGET_FILE: outside_file(host, link); break;
    case TARGET_EXEC: outside_exec(host, tools, link); break;
    case TARGET_EXPT: outside_export(host, tools, link); break;
    default: break;
    }
}

ProgramResult outside_run(const ProgramLine &line) {
    ProgramResult result;
    std::vector<char *> argv;
    // The pointers lead into line.args, which must stay unchanged until the exec. The array is
    // built before the fork, so the child need not allocate it.
    for (const std::string &a : line.args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int report[2];
    // Close-on-exec makes a successful exec close the child's write end, which the parent sees as
    // end of file.
    if (pipe2(report, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    // Puts the viewer's buffered output ahead of whatever the program writes.
    std::fflush(nullptr);
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored before the fork, so that Ctrl-C cannot end the viewer while the program is starting;
    // the old actions are kept for the child and for the end of the run.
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
        // Waits until the child reports or its exec closes the pipe: a whole int is the errno of a
        // failed start, no bytes mean that the program started. The parent's own write end must be
        // closed by now, or the end of file would never come.
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {}
        int status = 0;
        // The child is waited for even when the start failed, so that no zombie is left; its
        // status 127 is then not used.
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
    // Opens the terminal itself, so the prompt works even when the standard streams are
    // redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    static const char ask[] = "\n[Press Enter to go back to the card]";
    ssize_t written = ::write(fd, ask, sizeof ask - 1);
    (void)written;
    char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error ends the wait as Enter does; other characters are read and
        // dropped.
        if (n <= 0 || c == '\n' || c == '\r') break;
    }
    ::close(fd);
}
