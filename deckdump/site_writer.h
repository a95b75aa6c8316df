// Writing a made site into its folder without touching anything else there:
// every file is written into a fresh scratch folder first, and only when all
// of them are complete do they take their places. Into a folder that exists
// the files are renamed one by one, each replacing the site's file of that
// name; a folder that does not exist yet is the scratch folder itself, made
// beside where it goes and renamed into place in one step. A failure before
// that leaves everything as it was (folders this run made included).
//
// The folder keeps the list of the files the site's runs wrote there (the
// site manifest). A file is replaced only when the list names it as the
// file written; when anything else stands where a file of the site goes,
// nothing is written and the reason names what is in the way.
//
// A copy is opened again from the deck's real folder step by step with no
// link followed, only as a regular file, and streamed with its holes kept.
//
// Calls the HTML site's file list, the site manifest and the POSIX file system.
#pragma once

#include <string>

#include "deckdump/html_site.h"

// Writes the files and copies of the site into `dir`, creating it (and the
// folders above it) when missing. False, with the reason in `error`, when it
// could not; the reason names the path it was about and says whether the
// folder was left as it was ("no site written") or not.
bool site_write(const std::string &dir, const Site &site, std::string &error);
