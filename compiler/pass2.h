// Pass 2 of mkdeck, card by card: the commands between cards, each card's
// keywords and its compiled record, and after the last card the card index and
// the keyword table.
// Calls: the source reader, the card file's stamp, the command arguments, the
// card compiler, the keyword table, the card index, the record store, the
// diagnostics reporter's progress and the compiler's diagnostics.
#pragma once

struct Compilation;

void pass2_run(Compilation &run);
