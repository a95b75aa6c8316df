// A file watched for saves: the merge of a burst, the inotify records, and
// the descriptor (see file_watch.h).
#include "filewatch/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// Turns inotify records about a directory into one change per burst of saves. file_watch_read
// drains the descriptor from file_watch_open and passes each buffer to file_watch_events_name. The
// merge functions keep their state in a FileWatchMerge and need times from one clock.
constexpr uint32_t FILE_WATCH_MASK = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

}  // namespace

void file_watch_merge_event(FileWatchMerge &merge, int64_t now_ms) {
    if (!merge.pending) merge.first_ms = now_ms;
    merge.pending = true;
    int64_t due = now_ms + FILE_WATCH_QUIET_MS;
    int64_t longest = merge.first_ms + FILE_WATCH_LONGEST_MS;
    // With events every 80 ms from 0, the one at 960 would put the change off to 1060; the cap
    // holds it at 1000.
    merge.due_ms = due < longest ? due : longest;
}

int file_watch_merge_timeout(const FileWatchMerge &merge, int64_t now_ms) {
    if (!merge.pending) return -1;
    return merge.due_ms > now_ms ? static_cast<int>(merge.due_ms - now_ms) : 0;
}

bool file_watch_merge_due(FileWatchMerge &merge, int64_t now_ms) {
    if (!merge.pending || now_ms < merge.due_ms) return false;
    merge.pending = false;
    return true;
}

int64_t file_watch_now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool file_watch_events_name(const char *buffer, size_t length, const std::string &name, bool &gone) {
    constexpr size_t HEADER = sizeof(struct inotify_event);  // wd, mask, cookie, len
    bool changed = false;
    size_t at = 0;
    while (length - at >= HEADER) {
        struct inotify_event event;
        std::memcpy(&event, buffer + at, HEADER);
        // The loop condition keeps this subtraction from wrapping below zero.
        if (event.len > length - at - HEADER) break;
        const char *event_name = buffer + at + HEADER;
        at += HEADER + event.len;
        // An overflow record carries no name, so it must be tested before nameless records are
        // skipped.
        if (event.mask & IN_Q_OVERFLOW) changed = true;
        if (event.mask & IN_IGNORED) gone = true;
        if (!(event.mask & FILE_WATCH_MASK) || event.len == 0) continue;
        // The size test makes the comparison reach the name's NUL, so a field equal to only the
        // start of a longer name does not match.
        if (std::strncmp(event_name, name.c_str(), event.len) == 0 && name.size() < event.len) changed = true;
    }
    return changed;
}

std::string file_watch_dir_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int file_watch_open(const std::string &dir) {
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return -1;
    if (inotify_add_watch(fd, dir.c_str(), FILE_WATCH_MASK) < 0) {
        // close may overwrite errno.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool file_watch_read(int fd, const std::string &name, bool &gone) {
    alignas(struct inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Ending here relies on a non-blocking descriptor; a blocking one would wait for the next
        // event.
        if (n <= 0) return changed;  // EAGAIN: all read
        // The call stands first so that later buffers are still parsed after a hit and can set
        // gone.
        changed = file_watch_events_name(buffer, static_cast<size_t>(n), name, gone) || changed;
    }
}
