// The cardview program from start to exit: its settings (the executable's
// block, --config, the command line), the deck, the start card, the key loop
// over the viewer, and the state file at the end.
// Calls: the command line, the own block, the deck view, its watch and its
// reload, the start card and the start by context, the program runner of the
// outside targets, the card export, the viewer, its drawing and the screen
// library's window, key and mouse layers.
#pragma once

#include <string>
#include <vector>

// How the run reaches the terminal: the program passes the terminal backend's
// state and hand-back; tests run on the headless screen with the defaults.
struct MouseDriver;

struct CardviewTerminal {
    bool available = true;        // false: no terminal, the run ends before the window
    void (*release)() = nullptr;  // hands the terminal back at the end
    MouseDriver *mouse = nullptr; // the terminal's mouse, installed unless mouse_mode is 0
    void (*page_follows)() = nullptr;  // gives the page the terminal's size
    void (*plain)() = nullptr;         // --plain: draws the line and block glyphs in ASCII
};

// The whole run over the arguments (args[0] is the program); returns the exit
// status: 0 after quitting (and after --help, --version), 1 when the deck
// cannot be opened or is not a deck, 2 for a usage error.
int cardview_main(const std::vector<std::string> &args, const CardviewTerminal &terminal);
