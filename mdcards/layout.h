// Layout of card text: the words of a paragraph (each perhaps part of a link
// to a card), wrapped to the card's width behind a prefix, and a laid-out line
// written as card source text, where the text's link markers are escaped so
// that no text becomes a link, and a line that would start with the command
// character starts with a blank instead.
// Calls: the text helpers.
#pragma once

#include <string>
#include <vector>

// One word as it shows; `glued` when no blank stands before it (a comma after
// a word, the parts of a word in two kinds of type). `link` > 0 names the link
// the word belongs to (words of one link share it), with the card name in
// `target`. A hard line break is a word with `hard_break` and no text.
struct Word {
    std::string text;
    bool glued = false;
    int link = 0;
    std::string target;
    bool hard_break = false;
    int md_line = 0;  // the Markdown line it stands on (0: not known)
};

// A run of a laid-out line: plain text, or the shown text of a link to the
// card `target`.
struct Segment {
    std::string text;
    std::string target;  // empty: plain text
};

using Line = std::vector<Segment>;

// The width of a laid-out line in characters.
size_t layout_width(const Line &line);

// Appends plain text to the line (joined to a plain run at its end).
void layout_append(Line &line, const std::string &text);
void layout_append(Line &line, const Line &more);

// Wraps the words into lines of at most `width` characters (a word wider than
// that stands alone on its line; one over LAYOUT_LONGEST is cut), the first
// line behind `first`, the others behind `rest`. No words: no line. With
// `lines`, it receives for each line the md_line of its first word.
std::vector<Line> layout_wrap(const std::vector<Word> &words, size_t width, const std::string &first,
                              const std::string &rest, std::vector<int> *lines = nullptr);

// The longest line the compiler keeps whole is 256 characters; a word is cut
// before it reaches that, so that a prefix still fits.
constexpr size_t LAYOUT_LONGEST = 200;

// The card source text of a laid-out line, with the link marker `marker` and
// the command character `command`.
std::string layout_source(const Line &line, char marker = '!', char command = '#');

// Plain text as card source text (its link markers escaped).
std::string layout_escape(const std::string &text, char marker = '!');
