// The link targets that reach outside the card: the keyword index ($SRCH), a
// file shown in a window ($FILE), a program run ($EXEC) and the card written
// to a file ($EXPT). The viewer hands every such link here. A deck is
// untrusted: a program runs only after the reader answered "y" in a window
// that shows the program, its arguments and its directory, never through a
// shell, and never with --no-exec; an existing file is replaced only after
// the same kind of question, and so is a new file (a deck names any path, and
// the card's text is the deck's: a file made without asking could be one
// that another program trusts).
// Calls: the viewer, the keyword window, the file window, the file data, the
// card export, and POSIX for running a program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cardview/file_data.h"

struct Viewer;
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
using CardWriter = std::function<bool(const std::string &path, const std::string &text, std::string &error)>;

// The question over the card before a program runs or a file is written.
struct Confirm {
    enum class Kind { RUN, WRITE, REPLACE } kind = Kind::RUN;
    std::string title;
    std::vector<std::string> lines;  // the window's text
    ProgramLine program;             // RUN
    std::string path;                // WRITE, REPLACE: the file, and the text for it
    std::string text;
};

// Whether the target is one of the four.
bool outside_target(int16_t target);

// Does what the link asks.
void outside_follow(Viewer &v, const ViewLink &link);

// A key while the question is open: "y" does what it asks, any other key
// does not.
void outside_confirm_key(Viewer &v, uint16_t key);

// The real runner: runs the program in its directory with the arguments
// (fork and exec, no shell; the viewer's open files are not passed on) and
// waits for it. While it runs the viewer ignores Ctrl-C and Ctrl-\, which
// reach the program. The caller hands the terminal back first.
ProgramResult outside_run(const ProgramLine &line);

// After a program on the terminal: asks for Enter there, so that its output
// can be read before the viewer takes the screen again. Nothing without a
// terminal.
void outside_ask_enter();
