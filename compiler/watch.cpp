// mkdeck --watch: the wait between compiles, its signals and the "changed"
// line (see watch.h).
#include "compiler/watch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "compiler/diagnostics.h"
#include "deckpath/path.h"
#include "deckwrite/diag.h"
#include "filewatch/file_watch.h"

namespace {

constexpr int HELD[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HELD_COUNT = sizeof HELD / sizeof HELD[0];

volatile sig_atomic_t watch_signal = 0;  // the signal that ends the watch, 0 while none

void watch_on_signal(int sig) { watch_signal = sig; }

// The signals the watch ends on: held (blocked) from the start of the watch
// to its end, so that a compile always runs to its end, and let in only while
// the watch waits. One that the program was started with ignored stays ignored.
struct WatchSignals {
    sigset_t held_mask;
    sigset_t previous_mask;
    struct sigaction previous[HELD_COUNT];
    bool caught[HELD_COUNT] = {};

    WatchSignals() {
        sigemptyset(&held_mask);
        for (int i = 0; i < HELD_COUNT; i++) {
            struct sigaction old {};
            sigaction(HELD[i], nullptr, &old);
            if (old.sa_handler == SIG_IGN) continue;
            struct sigaction act {};
            act.sa_handler = watch_on_signal;
            sigemptyset(&act.sa_mask);
            sigaction(HELD[i], &act, &previous[i]);
            caught[i] = true;
            sigaddset(&held_mask, HELD[i]);
        }
        sigprocmask(SIG_BLOCK, &held_mask, &previous_mask);
        watch_signal = 0;
    }
    ~WatchSignals() {
        for (int i = 0; i < HELD_COUNT; i++)
            if (caught[i]) sigaction(HELD[i], &previous[i], nullptr);
        sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    }
    // The mask of the wait: the one the program had, the held signals let in.
    sigset_t wait_mask() const {
        sigset_t mask = previous_mask;
        for (int sig : HELD) sigdelset(&mask, sig);
        return mask;
    }
};

void watch_changed_line(const std::string &name) {
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    diag_print("[%s] %s changed\n", stamp, name.c_str());
}

// Ends the watch for `sig`: SIGINT ends it with status 0, the others end the
// program as they do. The console's line is ended; after SIGINT it shows the
// "^C" the terminal echoed (the console redraws its row, and would otherwise
// wipe it).
int watch_end(int sig) {
    if (sig == SIGINT) {
        diag_console_write("^C\r\n");
        return 0;
    }
    diag_console_write("\r\n");
    std::signal(sig, SIG_DFL);
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, sig);
    sigprocmask(SIG_UNBLOCK, &mask, nullptr);
    std::raise(sig);
    return 128 + sig;  // not reached
}

}  // namespace

int watch_run(const std::string &card_path, const Diagnostics &diag, const std::function<int()> &compile) {
    WatchSignals signals;
    const std::string name = path_base_name(card_path);
    const std::string dir = file_watch_dir_of(card_path);
    // Watched before the first compile, so that a save during it is not missed.
    int fd = file_watch_open(dir);
    if (fd < 0) {
        const int error = errno;
        // A card file that does not open is reported as the run reports it.
        if (compile() == 1) return 1;
        diagnostics_uncounted_error(diag, NO_LINE, "Unable to watch %s: %s\n", dir.c_str(), std::strerror(error));
        return 1;
    }
    if (compile() == 1) {
        ::close(fd);
        return 1;
    }
    const sigset_t wait_mask = signals.wait_mask();
    FileWatchMerge merge;
    int status = 0;
    while (watch_signal == 0) {
        int timeout = file_watch_merge_timeout(merge, file_watch_now_ms());
        struct timespec limit = {timeout / 1000, (timeout % 1000) * 1000000L};
        struct pollfd pfd = {fd, POLLIN, 0};
        int ready = ::ppoll(&pfd, 1, timeout < 0 ? nullptr : &limit, &wait_mask);
        if (ready < 0 && errno != EINTR) break;
        bool gone = false;
        if (ready > 0 && file_watch_read(fd, name, gone)) file_watch_merge_event(merge, file_watch_now_ms());
        if (gone) {
            diagnostics_uncounted_error(diag, NO_LINE, "Unable to watch %s: %s\n", dir.c_str(), "the directory is gone");
            status = 1;
            break;
        }
        if (watch_signal == 0 && file_watch_merge_due(merge, file_watch_now_ms())) {
            watch_changed_line(name);
            compile();
        }
    }
    ::close(fd);
    int sig = watch_signal;
    return sig != 0 ? watch_end(sig) : status;
}
