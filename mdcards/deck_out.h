// The deck of a card source that mdcards wrote, compiled in the same process
// by the compiler (its driver, as mkdeck runs it, with --utf8), the
// compiler's warnings and errors named by the Markdown file and line that the
// source line they are about comes from.
// Calls: the compiler's driver, the card source and its line origins.
#pragma once

#include <string>
#include <vector>

#include "mdcards/cards.h"
#include "mdcards/markdown.h"

// Compiles `source` into the deck `deck_path` (as mkdeck's --output takes
// it). `messages` gets each of the compiler's messages as "FILE.md:LINE:
// warning: TEXT" ("error:"; "FILE.md: ..." for a message about no line of
// the Markdown); a line the text names is named "line LINE of FILE.md" (or by
// the card mdcards made, the contents or the index). Returns the compiler's exit status: 0 complete, 2 not
// completed, 1 when the deck could not be created (or the source not written).
int deckout_compile(const MdSet &set, const CardSource &source, const std::string &deck_path,
                    std::vector<std::string> &messages);
