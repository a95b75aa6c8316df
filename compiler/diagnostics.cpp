// Diagnostics of one compilation: counted warnings and errors (see diagnostics.h).
// Calls: the diagnostics reporter.
#include "compiler/diagnostics.h"

#include <cstdarg>

#include "decklib/text_format.h"
#include "deckwrite/diag.h"

namespace {

// A set sink takes precedence over printing, so located and card_file then have no effect. Exactly
// one branch consumes args, which the caller must still end.
void diagnostics_print(const Diagnostics &diag, int kind, int32_t line, const char *format, va_list args) {
    if (diag.sink) {
        // Every trailing line feed goes, so "No cards in deck\n" arrives without it; line feeds
        // inside the text stay.
        std::string text = text_vformat(format, args);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        diag.sink->message(kind, line, text);
        return;
    }
    // Only the located form passes the line on; the labelled one drops it.
    if (diag.located)
        vreport_located(kind, diag.card_file.c_str(), line, format, args);
    else
        vreport(0, kind, 0, "", format, args);
}

}  // namespace

std::string MessageSink::line_name(int32_t line) { return "line " + std::to_string(line); }

std::string diagnostics_line(const Diagnostics &diag, int32_t line) {
    return diag.sink ? diag.sink->line_name(line) : "line " + std::to_string(line);
}

void diagnostics_warning(Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_WARNING, line, format, args);
    va_end(args);
    diag.warning_count++;
}

void diagnostics_error(Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_ERROR, line, format, args);
    va_end(args);
    // Any nonzero count makes the driver skip completing the deck and discard the temporary file.
    diag.error_count++;
}

// Since nothing is counted, the caller must itself return the failing status.
void diagnostics_uncounted_error(const Diagnostics &diag, int32_t line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    diagnostics_print(diag, MSG_ERROR, line, format, args);
    va_end(args);
}
