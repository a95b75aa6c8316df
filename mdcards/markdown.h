// Markdown into sections of card text: each file parsed with cmark-gfm
// (tables, strikethrough, autolinks), cut into sections at its headings of
// level 1 to the split level, each section named after its heading's GitHub
// anchor and laid out as lines for the cards: paragraphs wrapped, lists, block
// quotes, code, tables, deeper headings underlined. Links to headings of the
// files converted together become links to their cards; other links keep
// their text and show their address.
// Calls: cmark-gfm, the layout, the text helpers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mdcards/layout.h"

struct MdOptions {
    int split_level = 2;  // headings of level 1 to this start a card
    size_t width = 76;    // the card text's width
};

// A laid-out line and the Markdown line it comes from: of the card's file, or
// of `file` (a line of the contents or the index names a heading's line).
struct MdLine {
    Line line;
    int md_line = 0;
    int file = -1;
};

// Lines that stay together on a card where they can: a paragraph, a list
// item, a table. `joined`: no blank line before it (the items of a tight list).
struct Chunk {
    std::vector<MdLine> lines;
    bool joined = false;
};

// One section: the text under a heading up to the next heading of its level
// or above (or the text before a file's first heading).
struct Section {
    int file = 0;
    int level = 0;             // the heading's level; 0 for the text before the first heading
    std::string title;         // the heading as plain text (the file's name for level 0)
    std::vector<Word> title_words;
    int md_line = 1;           // the heading's line
    std::string name;          // the card name, unique in the deck
    std::vector<std::string> keywords;
    std::vector<Chunk> chunks;
};

struct MdFile {
    std::string named;  // as the command line names it, for messages
    std::string key;    // absolute and without "." and "..", to find it from links
    std::string text;
    std::string title;  // its first heading, or its name
    int first_section = -1;
    std::map<std::string, int> anchors;  // anchor to the section that holds the heading
};

struct MdSet {
    std::vector<MdFile> files;
    std::vector<Section> sections;  // in file order
    std::set<std::string> names;    // card names taken (lower case)
    std::vector<std::string> warnings;  // "FILE:LINE: warning: TEXT"
};

// Adds a file to be converted (`text` its bytes).
void md_add_file(MdSet &set, const std::string &named, const std::string &text);

// Reserves a card name (the contents and index cards take theirs first).
void md_reserve_name(MdSet &set, const std::string &name);

// A card name from `wanted` that no card has yet, taken: characters a card
// name cannot hold dropped, "-2", "-3" ... added while it is taken.
std::string md_take_name(MdSet &set, const std::string &wanted);

// Converts every file added, in order.
void md_convert(MdSet &set, const MdOptions &options);

// The link target a Markdown link in file `file` reaches: the card's name, or
// "" when it reaches no card (set.warnings gets one when it names a heading or
// a file that does not exist). After md_convert's first step.
std::string md_resolve_link(MdSet &set, int file, const std::string &url, int md_line);
