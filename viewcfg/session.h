// One run of viewcfg: the state that the driver, the editing screen and the
// dialogs share. The driver owns it and passes it down; no module keeps state
// of its own. Holds a configuration record and the screen library's windows.
#pragma once

#include <string>

#include "screen/window.h"
#include "viewerconf/batch.h"
#include "viewerconf/config_record.h"

struct ConfigSession {
    // The record the editor changes.
    ConfigRecord record = default_record;
    // The first word of a written batch line: the input executable's base name,
    // or the program word of the input batch line.
    std::string viewer = BATCH_DEFAULT_VIEWER;
    // Why the last open of the input or output failed: the system's text for its
    // error, or "Not a regular file".
    std::string reason;
    // The record goes to a batch file: the context editor refuses what its line
    // cannot carry, and says so on the help line until the next character it takes.
    bool batch_output = false;
    bool refusal_shown = false;
    // The key name table is in name order, once the scan code list has opened.
    bool key_names_sorted = false;
    // The three windows of the editing screen; null until edit_build_screen ran.
    Window *backdrop = nullptr;
    Window *palette = nullptr;
    Window *card = nullptr;
};
