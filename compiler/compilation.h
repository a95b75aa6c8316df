// One compilation's state, owned by mkdeck_main and passed down to the passes:
// the options, the diagnostics with their counters, the source reader, the deck
// being built, pass 1's card table, the link targets, the keyword table and the
// card record in hand. A new Compilation is a fresh run: nothing of a run
// outlives it but the deck file.
// Calls: nothing (it holds the modules' state).
#pragma once

#include <cstdint>
#include <string>

#include "compiler/card_compiler.h"
#include "compiler/card_file.h"
#include "compiler/card_table.h"
#include "compiler/deck_build.h"
#include "compiler/diagnostics.h"
#include "compiler/keyword_table.h"
#include "compiler/options.h"
#include "compiler/source_reader.h"

struct Compilation {
    CompileOptions options;
    Diagnostics diag;
    SourceReader reader;  // reports through diag
    DeckBuild deck;
    CardTable cards;
    LinkTargets links;
    KeywordTable keywords;
    CardBuilder builder;

    int32_t pass_number = 0;  // 1 in pass 1 and the menu, 2 in pass 2
    // Pass 2: the default global card link for the cards that follow (0, or
    // LAST_LINK), read by the card compiler.
    int default_global_link = 0;

    int card_file = -1;      // the open card file (a descriptor), -1 when none
    CardFileStamp card_stamp;  // its size and modification time before pass 1
    std::string card_path;   // full path of the card file
    std::string deck_name;   // the deck file, as its messages name it

    // Large (the reader's buffers): keep it on the heap.
    Compilation() { reader.diag = &diag; }
    Compilation(const Compilation &) = delete;
    Compilation &operator=(const Compilation &) = delete;
};
