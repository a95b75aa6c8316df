// mkdeck --watch: the card file compiled again each time it is saved, until
// the watch is interrupted. The card file's directory is watched (inotify), so
// that a write closed on the file and a new file renamed or created onto its
// name both count; saves that come within a short time of each other are one
// compile. Between saves the program sleeps in one wait with no timeout: it
// wakes for an event or a signal only.
// Calls: the file watch (the directory's inotify watch and the merge of a
// burst), the system's signal calls, the diagnostics reporter (the "changed"
// line), the compiler's diagnostics (a watch that cannot be set up) and the
// system's terminal (a line ended after Ctrl-C).
#pragma once

#include <functional>
#include <string>

struct Diagnostics;

// Runs `compile` (which returns the run's exit status), then again after each
// change of the file at `card_path` (a full path), each time after the line
// "[HH:MM:SS] NAME changed" on standard output, NAME its base name. SIGINT,
// SIGTERM and SIGHUP are held while a compile runs and end the watch: SIGINT
// with status 0 (the terminal's line ended), the other two as the signal ends
// a program. Returns 1 at once when the first compile failed early (status 1)
// or the directory cannot be watched (reported through `diag` after that
// compile), and when the directory's watch ends.
int watch_run(const std::string &card_path, const Diagnostics &diag, const std::function<int()> &compile);
