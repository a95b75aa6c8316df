// Diagnostics of one compilation: counted warnings and errors (see diagnostics.h).
// Calls: the diagnostics reporter.
#include "compiler/diagnostics.h"

#include <cstdarg>

#include "decklib/diag.h"

void report_warning(Diagnostics &diag, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(0, MSG_WARNING, 0, "", format, args);
    va_end(args);
    diag.warning_count++;
}

void report_error(Diagnostics &diag, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(0, MSG_ERROR, 0, "", format, args);
    va_end(args);
    diag.error_count++;
}
