// Diagnostics of one compilation: warnings and errors reported through the
// diagnostics reporter ("WARNING: ..." / "ERROR: ..."), each raising its
// counter, each with the source line it is about. Every part of the compiler
// that reports is given the Diagnostics.
// Calls: the diagnostics reporter.
#pragma once

#include <cstdint>
#include <string>

// The line of a message that is about no line of the source.
constexpr int32_t NO_LINE = 0;

// Where a compilation run in-process (a converter that writes the card source
// itself) takes the messages instead of standard output: each message's kind
// (MSG_WARNING or MSG_ERROR), the source line it is about (NO_LINE for none)
// and its composed text without the line end. Counting is not its business.
// A text that names a line of the source names it as line_name says: "line
// 12" unless the sink names the lines of its own making otherwise (the file
// and line they were written from).
struct MessageSink {
    virtual ~MessageSink() = default;
    virtual void message(int kind, int32_t line, const std::string &text) = 0;
    virtual std::string line_name(int32_t line);
};

// Counters are 32-bit so that they never wrap.
struct Diagnostics {
    int32_t warning_count = 0;  // warnings reported so far
    int32_t error_count = 0;    // errors reported so far
    // --gnu-messages: each message in the located form "FILE:LINE: warning:
    // TEXT" on one line, FILE the card file as named. Off: the labelled form,
    // which names no line beyond what its text says.
    bool located = false;
    std::string card_file;
    MessageSink *sink = nullptr;  // not owned; null: messages are printed
};

// A source line as the texts of messages name it: "line 12", or as the sink
// names it.
std::string diagnostics_line(const Diagnostics &diag, int32_t line);

// Reports a warning or an error about source line `line` (NO_LINE for none)
// and counts it. The format is one of the compiler's message texts (ends "\n").
void diagnostics_warning(Diagnostics &diag, int32_t line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void diagnostics_error(Diagnostics &diag, int32_t line, const char *format, ...) __attribute__((format(printf, 3, 4)));

// Reports an error without counting it: the early failures, which end the run
// at once. `line` as above.
void diagnostics_uncounted_error(const Diagnostics &diag, int32_t line, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
