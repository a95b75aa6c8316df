// A deck as a static web site that looks like the viewer: one page per card
// with its lines in a monospace block, links as links between the pages, the
// global menu as a navigation bar on every page, index.html as the first card
// and keywords.html with the keyword table; the style sheet from a viewer
// configuration's look. The site is made in memory; writing it is the site
// writer's business.
//
// Calls the deck checker's model, the deck report (for notes), the HTML text,
// site names and site style modules, and the file system to find the files
// that $FILE links name.
#pragma once

#include <string>
#include <vector>

#include "deckdump/deck_check.h"
#include "deckdump/site_style.h"

// A file of the site: its path inside the site's folder and its bytes.
struct SiteFile {
    std::string name;
    std::string bytes;
};

// A file a $FILE link names, copied from the deck's folder into the site:
// only a regular file whose real path lies inside the deck's folder.
struct SiteCopy {
    std::string root;    // the deck's folder, every link in it resolved
    std::string inside;  // the file's real path below `root`, no link on the way
    std::string name;    // path inside the site's folder
};

struct SiteOptions {
    std::string deck_dir;     // the deck's folder, where $FILE names are looked up
    std::string site_dir;     // the site's folder, for links back to the deck's folder
    bool copy_files = false;  // copy the files $FILE links name into the site
    std::string deck_name;    // shown as the title when the deck has none
};

struct Site {
    std::vector<SiteFile> files;
    std::vector<SiteCopy> copies;
    std::vector<std::string> notes;  // $FILE links shown as text, one line each
};

// The site of a sound deck (no faults: every card read, every line decoded).
Site site_build(const Deck &deck, const SiteLook &look, const SiteOptions &options);

// The character a menu hot key (an Alt scan code) is typed with, as an HTML
// accesskey: "a" to "z" or "0" to "9"; "" for the hot key 0 or any other code.
std::string site_access_key(uint8_t hot_key);
