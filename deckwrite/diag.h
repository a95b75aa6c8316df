// Diagnostics reporter of mkdeck: labelled messages on standard output
// ("WARNING: ...", "ERROR: ...", "Msg: ...") and the pass progress counter
// "Pass %d(n)" rewritten in place on the console, apart from standard output.
// Calls: the console it is given (none: console output is dropped), and the
// screen library's quoting of outside text.
#pragma once

#include <cstdarg>

constexpr int MSG_WARNING = 1;
constexpr int MSG_ERROR = 2;
constexpr int MSG_PLAIN = 0;  // any kind but the two above

// The console under the reporter: text written at its cursor, and the cursor
// itself (absolute screen column and row).
struct DiagConsole {
    virtual ~DiagConsole() = default;
    virtual void write(const char *text) = 0;
    virtual void get_cursor(int *col, int *row) = 0;
    virtual void set_cursor(int col, int row) = 0;
    // Told about text just printed on standard output (which may share the
    // screen with the console).
    virtual void stdout_written(const char *text) { (void)text; }
};

// Installs the console (not owned); null drops console output.
void diag_set_console(DiagConsole *console);
DiagConsole *diag_console();

// Quoting: when on, text that a message quotes (the arguments of %s and %c:
// names, targets, file data, source lines, file names) shows each control
// byte (C0 00h to 1Fh, DEL 7Fh and C1 80h to 9Fh, which in code page 437 text
// are letters) as \xNN, so that a source cannot send its own control
// sequences to the terminal; the format's own text, its line ends included, is
// printed as it is. diag_reset turns it on when standard output is a terminal;
// into a file or a pipe the bytes go as they are, but for the file name of
// the located form, whose C0 controls and DEL are always escaped.
void diag_set_quoting(bool on);
bool diag_quoting();

// Composes the message and prints it by kind. `system_error` adds the text of
// the last failed system call; a non-empty `source` puts "On line %d in pgm %s"
// in front. mkdeck passes 0, 0 and "".
void report(int system_error, int kind, int line, const char *source, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
void vreport(int system_error, int kind, int line, const char *source, const char *format,
             va_list args);
// The located form of a message, for editors and CI annotations: one line
// "FILE:LINE: warning: TEXT" ("error" for MSG_ERROR), "FILE: warning: TEXT"
// when `line` is 0 or less. TEXT is the composed message without its line
// end; a line end inside it becomes a blank. Quoting applies to the quoted
// arguments as in report; the file name never holds a raw C0 control or DEL
// (a line feed in it would make a line of its own), and with quoting on no C1
// control either.
void report_located(int kind, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void vreport_located(int kind, const char *file, int line, const char *format, va_list args);
// Prints "%s: %s" with label 0 "WARNING" or 1 "ERROR" on standard output.
void report_kind(int label, const char *text);
// Prints "Msg: %s" on standard output.
void report_plain(const char *text);
// Shows "Pass %d(" and the count "%d)" on the console, the count rewritten in place.
void progress(int pass, int count);

// Prints on standard output (the console is told), for the driver's totals
// and statistics.
void diag_print(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Writes text on the console after flushing standard output.
void diag_console_write(const char *text);

// Back to the initial state (message flag 1, no pass, quoting as standard
// output is a terminal or not); at the start of a run, and for tests.
void diag_reset();
