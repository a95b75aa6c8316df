// File names of a deck's web site: one page per card, named after the card in
// characters any file system and URL take, made unique within the site.
//
// Pure functions; calls nothing outside the standard library.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The site's own pages, which no card page may take.
constexpr const char *SITE_INDEX_PAGE = "index.html";
constexpr const char *SITE_KEYWORD_PAGE = "keywords.html";
constexpr const char *SITE_STYLE_SHEET = "deck.css";
// Files a $FILE link names are copied below this folder, so that none of
// them can replace a page of the site.
constexpr const char *SITE_FILES_DIR = "files";

// Longest safe name, before ".html" and a collision number: far inside the
// 255 bytes a file name may take, whatever the card name holds.
constexpr size_t SITE_NAME_MAX = 64;

// A card name in safe characters: ASCII letters, digits, "-" and "_" as they
// are, every other byte as "~" and two upper-case hex digits. Cut to
// SITE_NAME_MAX characters, never inside a "~XX".
std::string site_safe_name(std::string_view card_name);

// The page file names of the cards, in card order: the safe name and ".html".
// A name that another card's page, or one of the site's own pages, already
// has (letters compared without case, as a file system may) gets "-" and the
// card's number added, until it is free.
std::vector<std::string> site_page_names(const std::vector<std::string> &card_names);

// The names the copies of a site take below SITE_FILES_DIR, handed out one
// copy at a time.
struct SiteCopyNames {
    // Each name given out, folders on the way included, by its letters
    // without case: the name as given, and whether it is a folder.
    std::map<std::string, std::pair<std::string, bool>> taken;
    size_t copies = 0;  // copies named so far
};

// The site path of the next copy, a file at `path` (steps joined by "/")
// inside the deck's folder: SITE_FILES_DIR, "/" and the path as it is, unless
// one of its steps is taken (letters compared without case) by a file, or by
// a folder for its file. Such a step gets "-" and the copy's number added
// (before a file's extension), until it is free; a folder step that only
// differs in case from a folder given out before is that folder.
std::string site_copy_name(SiteCopyNames &names, const std::string &path);
