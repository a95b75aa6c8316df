// A file watched for saves: its directory watched with inotify for a write
// closed, a file renamed onto a name and a file created, the events filtered
// by the file's name, and a burst of events merged into one change. Editors
// save in place or by renaming a new file over the old one; both count. The
// watch is a descriptor that the program puts into its own wait, so that
// nothing wakes while no file changes.
// Calls: the system's inotify, read and clock calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A burst of events merged into one change: it is due once no event came for
// FILE_WATCH_QUIET_MS, or FILE_WATCH_LONGEST_MS after the burst's first event
// however the events go on.
constexpr int64_t FILE_WATCH_QUIET_MS = 100;
constexpr int64_t FILE_WATCH_LONGEST_MS = 1000;

struct FileWatchMerge {
    bool pending = false;  // an event came that no change has followed yet
    int64_t first_ms = 0;  // when the burst's first event came
    int64_t due_ms = 0;    // when its change is due
};

// An event about the file at `now_ms` (file_watch_now_ms's clock).
void file_watch_merge_event(FileWatchMerge &merge, int64_t now_ms);
// How long the wait may sleep: -1 (no limit) with nothing pending, else the
// milliseconds until the change is due (0 when it is).
int file_watch_merge_timeout(const FileWatchMerge &merge, int64_t now_ms);
// True, and the burst done with, when its change is due at `now_ms`.
bool file_watch_merge_due(FileWatchMerge &merge, int64_t now_ms);

// A monotonic clock in milliseconds.
int64_t file_watch_now_ms();

// Whether the inotify events read into `buffer` (`length` bytes) hold a change
// of the file `name` in the watched directory: a write closed, a file moved or
// created onto the name; or an overflow of the event queue, after which any
// change may have been lost. Sets `gone` when the directory's watch ended (the
// directory was removed or unmounted). A record cut short ends the reading.
bool file_watch_events_name(const char *buffer, size_t length, const std::string &name, bool &gone);

// The directory part of a path ("." for a bare name, "/" for a file at the root).
std::string file_watch_dir_of(const std::string &path);

// A non-blocking inotify descriptor (closed on exec) watching `dir`; -1 with
// errno set when it cannot be made.
int file_watch_open(const std::string &dir);

// Reads all the events the descriptor holds; true when one tells of a change
// of `name` (file_watch_events_name; `gone` as there).
bool file_watch_read(int fd, const std::string &name, bool &gone);
