// mkdeck --watch: the card file compiled again each time it is saved, until
// the watch is interrupted. The card file's directory is watched (inotify), so
// that a write closed on the file and a new file renamed or created onto its
// name both count; saves that come within a short time of each other are one
// compile. Between saves the program sleeps in one wait with no timeout: it
// wakes for an event or a signal only.
// Calls: the system's inotify, signal and clock calls, the diagnostics
// reporter (the "changed" line), the compiler's diagnostics (a watch that
// cannot be set up) and the system's terminal (a line ended after Ctrl-C).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct Diagnostics;

// A burst of saves merged into one compile: the compile is due once no event
// came for WATCH_QUIET_MS, or WATCH_LONGEST_MS after the burst's first event
// however the events go on.
constexpr int64_t WATCH_QUIET_MS = 100;
constexpr int64_t WATCH_LONGEST_MS = 1000;

struct WatchMerge {
    bool pending = false;  // an event came that no compile has followed yet
    int64_t first_ms = 0;  // when the burst's first event came
    int64_t due_ms = 0;    // when its compile is due
};

// An event about the card file at `now_ms` (a monotonic clock, milliseconds).
void watch_merge_event(WatchMerge &merge, int64_t now_ms);
// How long the wait may sleep: -1 (no limit) with nothing pending, else the
// milliseconds until the compile is due (0 when it is).
int watch_merge_timeout(const WatchMerge &merge, int64_t now_ms);
// True, and the burst done with, when its compile is due at `now_ms`.
bool watch_merge_due(WatchMerge &merge, int64_t now_ms);

// Whether the inotify events read into `buffer` (`length` bytes) hold a change
// of the file `name` in the watched directory: a write closed, a file moved or
// created onto the name; or an overflow of the event queue, after which any
// change may have been lost. Sets `gone` when the directory's watch ended (the
// directory was removed or unmounted). A record cut short ends the reading.
bool watch_events_name(const char *buffer, size_t length, const std::string &name, bool &gone);

// Runs `compile` (which returns the run's exit status), then again after each
// change of the file at `card_path` (a full path), each time after the line
// "[HH:MM:SS] NAME changed" on standard output, NAME its base name. SIGINT,
// SIGTERM and SIGHUP are held while a compile runs and end the watch: SIGINT
// with status 0 (the terminal's line ended), the other two as the signal ends
// a program. Returns 1 at once when the first compile failed early (status 1)
// or the directory cannot be watched (reported through `diag` after that
// compile), and when the directory's watch ends.
int watch_run(const std::string &card_path, const Diagnostics &diag, const std::function<int()> &compile);
