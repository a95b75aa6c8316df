// The viewcfg program from start to exit: the command line, the kind of each
// named file, loading the record, the editor, the save question and the output.
// Calls the configuration record and batch line, the path utilities, and the
// window, region and key layers of the screen library.
#pragma once

#include <cstdio>
#include <string>

#include "viewcfg/config_record.h"

// How the run reaches the terminal. The program passes the terminal backend's
// state and hand-back; tests run on the headless screen and pass the defaults.
struct DriverTerminal {
    bool available = true;        // false: no terminal, the run ends before the editor
    void (*release)() = nullptr;  // hands the terminal back before the last messages
};

// The whole run; returns the exit status: 0 after a save or a declined question,
// 1 after a failure, 2 after the usage text.
int viewcfg_main(int argc, char **argv, const DriverTerminal &terminal);

// The usage text on standard output.
void print_usage();

// Opens the input named on the command line and decides its kind; for an
// executable also sets viewer_name. Prints the failure message and returns null
// when it cannot; driver_errno then holds the system's reason.
FILE *open_input(const std::string &name, FileKind &kind);

// Opens the output likewise: an executable for update (it must exist), a batch
// file for writing (created when missing). An existing batch file is not cut
// short here: save_record replaces its contents only once the line is made.
// When the batch file did not exist, *created (if given) becomes its path.
FILE *open_output(const std::string &name, FileKind &kind, std::string *created = nullptr);

// The system's reason for the last failed open_input or open_output.
extern int driver_errno;

// The save question on row 24; true when the key is y or Y.
bool ask_save();

// The interactive editor on the edited record, between loading and the save
// question: the editing screen and its menu bar.
void run_editor(ConfigRecord &edited);
