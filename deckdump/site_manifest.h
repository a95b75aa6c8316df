// The list of the files deckdump wrote into a site's folder, kept in the
// folder beside them: each file's name, inode and modification time as it
// was written. A file of the folder is the site's to replace only while the
// list names it as it is, unchanged since; anything else there (the author's
// own notes.html, a link, a page edited, or deleted and written again by
// someone else) is not.
//
// Calls the POSIX file system.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The list's own name in the site's folder.
constexpr const char *SITE_MANIFEST = ".deckdump-files";

// The file deckdump wrote, as the file system tells it apart.
struct SiteWritten {
    uint64_t inode = 0;
    int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch
    bool operator==(const SiteWritten &) const = default;
};

// A site file's name inside the folder: the file deckdump wrote there.
using SiteManifest = std::map<std::string, SiteWritten>;

// What the file system tells of the file at `path` (no link followed): true
// for a regular file.
bool site_manifest_stat(const std::string &path, SiteWritten &file);

// The list's bytes: a first line that says what it is, then "INODE
// MODIFIED_NS NAME" a line each.
std::string site_manifest_text(const SiteManifest &manifest);

// Reads the list's bytes; false when they are not such a list.
bool site_manifest_parse(const std::string &text, SiteManifest &manifest);

// Reads the list in the folder `dir`: true, with no entry when there is none;
// false, with the reason, when something stands under its name that is not
// a list deckdump wrote (a link, no regular file, other bytes).
bool site_manifest_read(const std::string &dir, SiteManifest &manifest, std::string &error);
