// Writing a made site into its folder without touching anything else there:
// every file is written into a fresh folder inside the site's folder first,
// and only when all of them are complete are they renamed into place, each
// replacing the site's file of that name. A failure before that leaves the
// folder as it was (and removes it again when this run created it).
//
// Calls the HTML site's file list and the POSIX file system.
#pragma once

#include <string>

#include "deckdump/html_site.h"

// Writes the files and copies of the site into `dir`, creating it (and the
// folders above it) when missing. False, with the reason in `error`, when it
// could not; the reason names the path it was about and says whether the
// folder was left as it was ("no site written") or not.
bool site_write(const std::string &dir, const Site &site, std::string &error);
