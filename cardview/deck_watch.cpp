// The watch on the viewer's deck file (see deck_watch.h).
// Calls: the file watch, the path utilities and the key reader's watched
// descriptors.
#include "cardview/deck_watch.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "deckpath/path.h"
#include "filewatch/file_watch.h"
#include "screen/keyboard.h"

// Ties one inotify descriptor to the wait for keys. Starting opens it on the deck's directory and
// registers it with the key reader, reading drains it once that wait has reported it, and stopping
// undoes both steps. The state is watch.fd: while it is -1, reading reports NONE and stopping does
// nothing, so a start can begin with a stop.
bool deck_watch_start(DeckWatch &watch, const std::string &path, std::string &reason) {
    deck_watch_stop(watch);
    std::string full;
    path_normalize(full, path);
    if (full.empty()) full = path;
    watch.dir = file_watch_dir_of(full);
    watch.name = path_base_name(full);
    const int fd = file_watch_open(watch.dir);
    if (fd < 0) {
        reason = watch.dir + ": " + std::strerror(errno);
        return false;
    }
    // watch.fd is not set yet, so deck_watch_stop would not close this descriptor; the failure
    // path has to.
    if (!key_watch_fd(fd)) {
        ::close(fd);
        reason = "too many descriptors watched";
        return false;
    }
    watch.fd = fd;
    return true;
}

// The first test keeps a stopped watch from matching an fd of -1.
bool deck_watch_owns(const DeckWatch &watch, int fd) { return watch.fd >= 0 && fd == watch.fd; }

DeckWatchEvent deck_watch_read(DeckWatch &watch) {
    if (watch.fd < 0) return DeckWatchEvent::NONE;
    bool gone = false;
    FileWatchMerge merge;
    if (file_watch_read(watch.fd, watch.name, gone)) file_watch_merge_event(merge, file_watch_now_ms());
    // The rest of the burst: the wait for keys comes back only once it ended.
    while (!gone && merge.pending) {
        const int64_t now = file_watch_now_ms();
        if (file_watch_merge_due(merge, now)) return DeckWatchEvent::CHANGED;
        struct pollfd pfd = {watch.fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, file_watch_merge_timeout(merge, now));
        // An interrupted poll goes round again with a fresh timeout; another error ends the
        // merging, and the pending change is still reported.
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && file_watch_read(watch.fd, watch.name, gone))
            file_watch_merge_event(merge, file_watch_now_ms());
    }
    // A lost directory outranks a change already merged.
    if (gone) {
        deck_watch_stop(watch);
        return DeckWatchEvent::GONE;
    }
    return merge.pending ? DeckWatchEvent::CHANGED : DeckWatchEvent::NONE;
}

void deck_watch_stop(DeckWatch &watch) {
    if (watch.fd < 0) return;
    // Unregistered before the close, so the key wait never holds a number the system may hand out
    // again.
    key_unwatch_fd(watch.fd);
    ::close(watch.fd);
    watch.fd = -1;
}
