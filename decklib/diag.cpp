// Diagnostics reporter: labelled messages on standard output and the pass
// progress line on the console.
#include "decklib/diag.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Prints messages and a pass counter that share one screen. Messages go to standard output and are
// then passed to the installed console, while the counter is written to the console alone, at a
// remembered cursor position. The two meet in message_flag: progress clears it, so the next
// message first breaks the line, and a message sets it, so the next progress call writes a new
// label.
DiagConsole *console = nullptr;
// 1 when the last thing printed was a message (or nothing yet); 0 while a
// progress line is open.
int message_flag = 1;
// A change of pass starts a new label even when no message came between.
int last_pass = -1;
// Cursor position just behind "Pass n(", where each new count is drawn.
int progress_col = 0;
int progress_row = 0;

const char *const LABELS[2] = {"WARNING", "ERROR"};

// Formats without any length limit: a message may quote a whole source line.
std::string vformat(const char *format, va_list args) {
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    // n leaves out the terminator: 255 characters still fit, 256 take the second pass.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string format_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void print_stdout(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (console) console->stdout_written(text.c_str());
}

void print_message(const std::string &text) {
    if (message_flag != 1) diag_console_write("\r\n");
    print_stdout(text);
    message_flag = 1;
}

}  // namespace

void diag_set_console(DiagConsole *c) { console = c; }
DiagConsole *diag_console() { return console; }

void vreport(int system_error, int kind, int line, const char *source, const char *format,
             va_list args) {
    // Taken first, since the formatting calls below may change errno before strerror needs it.
    int saved_errno = errno;
    std::string text;
    if (source && *source) text = format_text("On line %d in pgm %s\r\n", line, source);
    if (system_error == 1) text += format_text("%s\r", std::strerror(saved_errno));
    text += vformat(format, args);
    if (kind == MSG_WARNING)
        report_kind(0, text.c_str());
    else if (kind == MSG_ERROR)
        report_kind(1, text.c_str());
    else
        report_plain(text.c_str());
}

void report(int system_error, int kind, int line, const char *source, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(system_error, kind, line, source, format, args);
    va_end(args);
}

void report_kind(int label, const char *text) {
    // Any nonzero label picks "ERROR".
    print_message(format_text("%s: %s", LABELS[label ? 1 : 0], text));
}

void report_plain(const char *text) { print_message(format_text("Msg: %s", text)); }

void progress(int pass, int count) {
    if (!console) {
        message_flag = 0;
        last_pass = pass;
        return;
    }
    if (message_flag || pass != last_pass) {
        diag_console_write(format_text("Pass %d(", pass).c_str());
        console->get_cursor(&progress_col, &progress_row);
    }
    // Going back to the saved position overwrites the old count: "10)" is drawn over "9)" and the
    // label stays.
    console->set_cursor(progress_col, progress_row);
    diag_console_write(format_text("%d)", count).c_str());
    message_flag = 0;
    last_pass = pass;
}

// Adds no label and leaves message_flag as it was.
void diag_print(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    print_stdout(text);
}

void diag_console_write(const char *text) {
    if (!console) return;
    std::fflush(stdout);  // so that standard output and the console interleave in order
    console->write(text);
}

// The installed console stays in place.
void diag_reset() {
    message_flag = 1;
    last_pass = -1;
    progress_col = progress_row = 0;
}
