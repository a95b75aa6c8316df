// Tag files of a card source, for editors that jump from a link to its card:
// every card name, and every keyword that names no card, mapped to its card's
// card line. Two formats: the "tags" file that Vim and ctags read (sorted with
// the case of a-z folded, as link targets compare, and marked so), and the
// "TAGS" file of Emacs. Both are written beside the deck, each in one rename.
// Calls: the card table and keyword table of a compilation (read only), the
// code page 437 table (names of a UTF-8 source) and the system's file calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Compilation;

// One tag: a name and the card line it leads to.
struct TagEntry {
    std::string name;    // as the source holds it (code page 437 bytes, or UTF-8)
    int32_t line = 0;    // the card line, 1-based
    bool keyword = false;  // a keyword of the card, not the card's name
};

// A keyword as pass 2 collected it: its text and the number of its card.
struct TagKeyword {
    std::string text;
    int card = 0;
};

// Compares two names as link targets compare them: byte by byte as unsigned
// values after mapping a-z to A-Z (so "_" sorts after every letter). <0, 0, >0.
int tag_file_compare(const std::string &a, const std::string &b);

// The tags of a source, sorted by tag_file_compare and, for equal names, by
// line. Card i is `names[i]` on line `lines[i]`. A name that compares equal to
// an earlier card's gives no tag: a link to it goes to the first card. A
// keyword gives a tag when it compares equal to no card name, one per card it
// belongs to (a card's keyword repeated on its own card line gives one).
std::vector<TagEntry> tag_file_entries(const std::vector<std::string> &names, const std::vector<int32_t> &lines,
                                       const std::vector<TagKeyword> &keywords);

// The "tags" file: the header lines (extended format, sorted with the case
// folded, and "utf-8" as the encoding when `utf8`), then one line per entry:
// name, tab, `source`, tab, the line number, ';"', tab and the kind, "c" for
// a card, "k" for a keyword. `entries` as tag_file_entries sorts them.
std::string tag_file_vim_text(const std::vector<TagEntry> &entries, const std::string &source, bool utf8);

// The "TAGS" file: one section for `source`, whose bytes are `source_bytes`:
// per entry the text of its card line (without its line end), DEL, the name,
// SOH, the line number, a comma and the byte offset of the line's start.
std::string tag_file_emacs_text(const std::vector<TagEntry> &entries, const std::string &source,
                                const std::string &source_bytes);

// How a tag file in directory `tags_dir` names the card file at the absolute
// path `card_path`: the path from that directory (both resolved through
// symlinks), or `card_path` itself when a directory cannot be resolved.
std::string tag_file_source_name(const std::string &tags_dir, const std::string &card_path);

// Writes `text` as the file `path`: into a new file beside it, renamed over
// the name, so the name holds the old file or the whole new one. The new file
// gets the permissions of a new file (0666 less the umask). False, with no
// file left behind, when it cannot be written.
bool tag_file_write(const std::string &path, const std::string &text);

// After the passes of a compilation: writes "tags" (`vim`) and "TAGS"
// (`emacs`) in the deck's directory, from the card table, the card lines and
// the keywords collected, names of a --utf8 source turned back into UTF-8.
// Reports "Unable to create file %s\n" as an error for a file it cannot write.
void tag_file_write_for(Compilation &c, bool vim, bool emacs);
