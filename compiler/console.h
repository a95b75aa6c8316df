// mkdeck's console, apart from standard output: on a terminal (/dev/tty) the
// pass progress line is rewritten in place and "Compilation not completed" is
// shown blinking at the start of the cursor's row. Both are drawn into the
// video page and the cursor's row is shown on the terminal. Without a terminal
// progress is not shown and the failure line goes to standard error.
// Calls: the video layer, region output, the platform layer with the row
// backend of the screen library, and the diagnostics reporter (whose console
// it becomes).
#pragma once

// Initialises video access; when a terminal is at hand, opens it and becomes
// the reporter's console. Returns true when on a terminal.
bool console_open();
bool console_on_terminal();

// The failure line: blinking (attribute 87h) at column 0 of the cursor's row,
// the line ended after it; without a terminal a plain line on standard error.
void console_fail_line(const char *text);

// Closes the terminal and hands the reporter and the platform back.
void console_close();

// For a signal that ends the program: leaves the terminal as the program found
// it (plain attributes, an open progress line ended). Safe in a signal handler:
// one write(2) of fixed bytes.
void console_interrupted();
