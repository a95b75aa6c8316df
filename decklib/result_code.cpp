// Message texts of the result codes, indexed by the negated code.
#include "decklib/result_code.h"

namespace {

// Gives each result code its fixed text, found by negating the code, so the order must follow the
// constants: RC_SEEK is -4 and entry 4 is "Seek error".
const char *const rc_texts[] = {
    "No error",
    "Trying to access unopend file",
    "Error opening file",
    "Error closing file",
    "Seek error",
    "Read/write error",
    "Invalid dck file: Sync byte missing",
    "Invalid dck file: Data mismatch",
    "Not enough memory",
    "Internal out of bounds error",
    "Invalid path",
    "Syntax error",
    "Not found",
    "Wrong file format, can't use",
    "Not an dck file",
    "Internal error: Vstr not initialized",
    "Warning: Data was truncated",
};
// Stops the build when codes and texts differ in number: RC_LAST is -16, so 17 entries.
static_assert(sizeof rc_texts / sizeof rc_texts[0] == 1 - RC_LAST);

}  // namespace

const char *rc_text(int code) {
    if (code > RC_OK || code < RC_LAST)
        return "Unknown result code";
    return rc_texts[-code];
}
