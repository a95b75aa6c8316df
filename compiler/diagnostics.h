// Diagnostics of one compilation: warnings and errors reported through the
// diagnostics reporter ("WARNING: ..." / "ERROR: ..."), each raising its
// counter. Every part of the compiler that reports is given the Diagnostics.
// Calls: the diagnostics reporter.
#pragma once

#include <cstdint>

// Counters are 32-bit so that they never wrap.
struct Diagnostics {
    int32_t warning_count = 0;  // warnings reported so far
    int32_t error_count = 0;    // errors reported so far
};

// Reports a warning or an error and counts it. The format is one of the
// compiler's message texts (ends "\n").
void report_warning(Diagnostics &diag, const char *format, ...) __attribute__((format(printf, 2, 3)));
void report_error(Diagnostics &diag, const char *format, ...) __attribute__((format(printf, 2, 3)));
