// The viewcfg program from start to exit: the command line, the kind of each
// named file, loading the record, the editor, the save question and the output.
// Calls the configuration record and batch line, the path utilities, and the
// window, region and key layers of the screen library.
#pragma once

#include <cstdio>
#include <string>

#include "viewcfg/session.h"
#include "viewerconf/config_record.h"

// How the run reaches the terminal. The program passes the terminal backend's
// state and hand-back; tests run on the headless screen and pass the defaults.
struct DriverTerminal {
    bool available = true;        // false: no terminal, the run ends before the editor
    void (*release)() = nullptr;  // hands the terminal back before the last messages
};

// The whole run; returns the exit status: 0 after a save, a declined question or
// the usage text asked for with "--help", 1 after a failure (an output that
// cannot be saved to is found before the editing screen), 2 after the usage
// text for a wrong command line.
int viewcfg_main(int argc, char **argv, const DriverTerminal &terminal);

// The usage text on standard output.
void driver_print_usage();

// Opens the input named on the command line and decides its kind; for an
// executable also sets session.viewer to its base name. The kind: a name whose extension (from the
// last ".") is ".exe" or ".bat" has that kind; any other name is its ".exe"
// form when that exists, else the name itself when it is a regular file (an
// executable without an extension), else its ".bat" form. Only a regular file
// is opened. Prints the failure message and returns null when it cannot;
// session.reason then holds the reason.
FILE *driver_open_input(ConfigSession &session, const std::string &name, FileKind &kind);

// Opens the output likewise: an executable for update (it must exist), a batch
// file for update (created when missing). An existing batch file is not cut
// short here: record_save replaces its contents only once the line is made.
// When the batch file did not exist, *created (if given) becomes its path.
FILE *driver_open_output(ConfigSession &session, const std::string &name, FileKind &kind,
                         std::string *created = nullptr);

// The save question on row 24; true when the key is y or Y.
bool driver_ask_save();

// The interactive editor on the session's record, between loading and the save
// question: the editing screen and its menu bar.
void driver_run_editor(ConfigSession &session);
