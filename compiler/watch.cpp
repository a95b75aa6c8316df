// mkdeck --watch: the merge of a burst of saves, the inotify records, and the
// wait between compiles (see watch.h).
#include "compiler/watch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "compiler/diagnostics.h"
#include "deckpath/path.h"
#include "deckwrite/diag.h"

namespace {

constexpr uint32_t WATCH_MASK = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
constexpr int HELD[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int HELD_COUNT = sizeof HELD / sizeof HELD[0];

volatile sig_atomic_t watch_signal = 0;  // the signal that ends the watch, 0 while none

void watch_on_signal(int sig) { watch_signal = sig; }

int64_t watch_now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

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

// The directory part of a full path ("/" for a file at the root).
std::string watch_dir_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void watch_changed_line(const std::string &name) {
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    diag_print("[%s] %s changed\n", stamp, name.c_str());
}

// Reads what the inotify descriptor holds; true when it tells of a change.
bool watch_read_events(int fd, const std::string &name, bool &gone) {
    alignas(struct inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return changed;  // EAGAIN: all read
        changed = watch_events_name(buffer, static_cast<size_t>(n), name, gone) || changed;
    }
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

void watch_merge_event(WatchMerge &merge, int64_t now_ms) {
    if (!merge.pending) merge.first_ms = now_ms;
    merge.pending = true;
    int64_t due = now_ms + WATCH_QUIET_MS;
    int64_t longest = merge.first_ms + WATCH_LONGEST_MS;
    merge.due_ms = due < longest ? due : longest;
}

int watch_merge_timeout(const WatchMerge &merge, int64_t now_ms) {
    if (!merge.pending) return -1;
    return merge.due_ms > now_ms ? static_cast<int>(merge.due_ms - now_ms) : 0;
}

bool watch_merge_due(WatchMerge &merge, int64_t now_ms) {
    if (!merge.pending || now_ms < merge.due_ms) return false;
    merge.pending = false;
    return true;
}

bool watch_events_name(const char *buffer, size_t length, const std::string &name, bool &gone) {
    constexpr size_t HEADER = sizeof(struct inotify_event);  // wd, mask, cookie, len
    bool changed = false;
    size_t at = 0;
    while (length - at >= HEADER) {
        struct inotify_event event;
        std::memcpy(&event, buffer + at, HEADER);
        if (event.len > length - at - HEADER) break;
        const char *event_name = buffer + at + HEADER;
        at += HEADER + event.len;
        if (event.mask & IN_Q_OVERFLOW) changed = true;
        if (event.mask & IN_IGNORED) gone = true;
        if (!(event.mask & WATCH_MASK) || event.len == 0) continue;
        if (std::strncmp(event_name, name.c_str(), event.len) == 0 && name.size() < event.len) changed = true;
    }
    return changed;
}

int watch_run(const std::string &card_path, const Diagnostics &diag, const std::function<int()> &compile) {
    WatchSignals signals;
    const std::string name = path_base_name(card_path);
    const std::string dir = watch_dir_of(card_path);
    // Watched before the first compile, so that a save during it is not missed.
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, dir.c_str(), WATCH_MASK) < 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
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
    WatchMerge merge;
    int status = 0;
    while (watch_signal == 0) {
        int timeout = watch_merge_timeout(merge, watch_now_ms());
        struct timespec limit = {timeout / 1000, (timeout % 1000) * 1000000L};
        struct pollfd pfd = {fd, POLLIN, 0};
        int ready = ::ppoll(&pfd, 1, timeout < 0 ? nullptr : &limit, &wait_mask);
        if (ready < 0 && errno != EINTR) break;
        bool gone = false;
        if (ready > 0 && watch_read_events(fd, name, gone)) watch_merge_event(merge, watch_now_ms());
        if (gone) {
            diagnostics_uncounted_error(diag, NO_LINE, "Unable to watch %s: %s\n", dir.c_str(), "the directory is gone");
            status = 1;
            break;
        }
        if (watch_signal == 0 && watch_merge_due(merge, watch_now_ms())) {
            watch_changed_line(name);
            compile();
        }
    }
    ::close(fd);
    int sig = watch_signal;
    return sig != 0 ? watch_end(sig) : status;
}
