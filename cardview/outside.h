// The link targets that reach outside the card: the keyword index ($SRCH), a
// file shown in a window ($FILE), a program run ($EXEC) and the card written
// to a file ($EXPT). The viewer hands every such link here. A deck is
// untrusted: a program runs only after the reader answered "y" in a window
// that shows the program, its arguments and its directory, never through a
// shell, and never with --no-exec; an existing file is replaced only after
// the same kind of question, and so is a new file (a deck names any path, and
// the card's text is the deck's: a file made without asking could be one
// that another program trusts).
// Calls: the viewer's host interface, the keyword index window, the file
// window, the question window, the file data, the card export, and POSIX for
// running a program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cardview/card_export.h"
#include "cardview/file_data.h"

struct ViewHost;
struct ViewLink;

// What running a program came to.
struct ProgramResult {
    bool ran = false;    // it was started (else `error` says why not)
    int status = 0;      // its exit status, when it ended by itself
    int signal = 0;      // the signal that ended it, or 0
    std::string error;
};

// Runs a program line; the viewer's is injectable so that tests and the fuzz
// target run nothing. Without one, a program link gives a notice.
using ProgramRunner = std::function<ProgramResult(const ProgramLine &)>;

// Writes the card's text to a file; the viewer's is injectable as the runner
// is. Without one, an export gives a notice.
using CardWriter = std::function<bool(const ExportPlace &place, const std::string &text, std::string &error)>;

// What the viewer may use for the targets that reach outside the card.
struct OutsideTools {
    bool no_exec = false;   // --no-exec: $EXEC links only say so
    ProgramRunner runner;   // runs $EXEC programs; none: they cannot run
    CardWriter writer;      // writes $EXPT files; none: they cannot be written
};

// Whether the target is one of the four.
bool outside_target(int16_t target);

// Does what the link asks, with the tools given (they must outlive the
// question a program or a file is asked about in).
void outside_follow(ViewHost &host, const OutsideTools &tools, const ViewLink &link);

// The real runner: runs the program in its directory with the arguments
// (fork and exec, no shell; the viewer's open files are not passed on) and
// waits for it. While it runs the viewer ignores Ctrl-C and Ctrl-\, which
// reach the program. The caller hands the terminal back first.
ProgramResult outside_run(const ProgramLine &line);

// After a program on the terminal: asks for Enter there, so that its output
// can be read before the viewer takes the screen again. Nothing without a
// terminal.
void outside_ask_enter();
