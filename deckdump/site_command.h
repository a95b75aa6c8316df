// deckdump --html: the command that makes a deck's web site. It reads and
// checks the deck, takes the look from the default block or a configuration
// file, makes the site and writes it into its folder; a damaged deck gets the
// check report and no site.
//
// Calls the deck checker and report, the site config, HTML site and site
// writer modules.
#pragma once

// Runs `deckdump --html DIR [--config FILE] [--html-files] DECK`, with argv[0]
// the "--html" word. Returns the exit status: 0 when the site was written, 1
// when the deck has faults, 2 for wrong arguments, a deck or configuration
// that cannot be read, or a site that cannot be written.
int site_main(int argc, char **argv);
