// deckdump --html: the command that makes a deck's web site. It reads and
// checks the deck, takes the look from the default block or a configuration
// file, makes the site and writes it into its folder; a damaged deck gets the
// check report and no site.
//
// Calls the command line's options, the deck checker and report, the site
// config, HTML site and site writer modules.
#pragma once

#include "deckdump/dump_options.h"

// Runs `deckdump --html DIR [--config FILE] [--html-files] DECK` as the
// command line gave it. Returns the exit status: DUMP_SOUND when the site was
// written, DUMP_FAULTS when the deck has faults, DUMP_FAILED for a deck or
// configuration that cannot be read, or a site that cannot be written.
int site_run(const DumpOptions &args);
