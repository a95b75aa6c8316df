// Layout of card text (see layout.h).
#include "mdcards/layout.h"

#include "mdcards/text.h"

// Counts the text shown: link targets, and the markers and backslashes that layout_source adds,
// are not in it.
size_t layout_width(const Line &line) {
    size_t width = 0;
    for (const Segment &s : line) width += text_width(s.text);
    return width;
}

// Plain text joins a plain segment at the end of the line, so appending in pieces gives the same
// line as appending at once.
void layout_append(Line &line, const std::string &text) {
    if (text.empty()) return;
    if (!line.empty() && line.back().target.empty())
        line.back().text += text;
    else
        line.push_back(Segment{text, ""});
}

// Link segments are copied whole, so two neighbouring links stay two even with the same target.
void layout_append(Line &line, const Line &more) {
    for (const Segment &s : more) {
        if (s.target.empty())
            layout_append(line, s.text);
        else
            line.push_back(s);
    }
}

namespace {

// Words that stand together: a word and the words glued to it.
struct Unit {
    // These point into the vector given to units_of, which must outlive the units unchanged.
    std::vector<const Word *> words;
    size_t width = 0;
    bool hard_break = false;
};

std::vector<Unit> units_of(const std::vector<Word> &words) {
    std::vector<Unit> units;
    for (const Word &w : words) {
        if (w.hard_break) {
            units.push_back(Unit{{}, 0, true});
            continue;
        }
        if (w.text.empty()) continue;
        // A glued word with nothing to hold on to, at the start or after a hard break, begins a
        // unit of its own.
        if (!w.glued || units.empty() || units.back().hard_break) units.emplace_back();
        units.back().words.push_back(&w);
        units.back().width += text_width(w.text);
    }
    return units;
}

// Puts text of link `link` (0: plain) on the line; a blank between two words
// of one link is part of the link's text.
void put(Line &line, int &last_link, const std::string &text, int link, const std::string &target, bool blank) {
    // layout_wrap sets last_link to 0 on each new line, so a link that runs over a line end opens
    // again there as a new segment with the same target.
    if (link != 0 && link == last_link && !line.empty() && !line.back().target.empty()) {
        if (blank) line.back().text += ' ';
        line.back().text += text;
        return;
    }
    // Between different links, or a link and plain text, the blank is plain and belongs to neither
    // link.
    if (blank) layout_append(line, " ");
    if (link == 0)
        layout_append(line, text);
    else
        line.push_back(Segment{text, target});
    last_link = link;
}

// A word wider than LAYOUT_LONGEST, cut into pieces of `width` characters.
std::vector<std::string> cut_word(const std::string &text, size_t width) {
    std::vector<std::string> pieces;
    // Ends only if each piece has at least one byte, so width must not be 0; layout_wrap passes 20
    // or more.
    for (size_t at = 0; at < text.size();) {
        std::string piece = text_prefix(text.substr(at), width);
        pieces.push_back(piece);
        at += piece.size();
    }
    return pieces;
}

}  // namespace

std::vector<Line> layout_wrap(const std::vector<Word> &words, size_t width, const std::string &first,
                              const std::string &rest, std::vector<int> *lines_at) {
    std::vector<Line> lines;
    Line line;
    size_t used = 0;
    int last_link = 0;
    bool empty = true;  // nothing but the prefix on the line yet
    auto start = [&](bool is_first) {
        line.clear();
        layout_append(line, is_first ? first : rest);
        used = text_width(is_first ? first : rest);
        last_link = 0;
        empty = true;
    };
    int line_at = 0;  // the Markdown line of the line's first word
    auto finish = [&]() {
        lines.push_back(line);
        if (lines_at) lines_at->push_back(line_at);
        line_at = 0;
    };
    start(true);
    bool any = false;
    for (const Unit &u : units_of(words)) {
        if (u.hard_break) {
            // Hard breaks before the first word are dropped. Later, two in a row give a line
            // holding just the prefix.
            if (!any) continue;
            finish();
            start(false);
            continue;
        }
        any = true;
        const size_t room = width > used ? width - used : 0;
        // The 1 is the blank before the unit. With width 20 and 12 used, room is 8: a unit of 7
        // stays and one of 8 moves on. On a line with only its prefix the unit is placed even if
        // too wide, since a new line would give no more room.
        if (!empty && u.width + 1 > room) {
            finish();
            start(false);
        }
        bool blank = !empty;
        for (const Word *w : u.words) {
            if (empty && line_at == 0) line_at = w->md_line;
            if (text_width(w->text) > LAYOUT_LONGEST) {
                // Set once for the whole word: width 76 after a prefix of 2 gives pieces of 74.
                // Where less than 20 is left, pieces are still 20 long and may pass the width.
                const size_t piece_width = width > used + 1 ? width - used : 20;
                for (const std::string &piece : cut_word(w->text, piece_width > 20 ? piece_width : 20)) {
                    // Each piece after the first starts a new line, as the piece before it has
                    // filled this one.
                    if (!empty) {
                        finish();
                        start(false);
                    }
                    put(line, last_link, piece, w->link, w->target, false);
                    used += text_width(piece);
                    empty = false;
                }
                blank = false;
                continue;
            }
            put(line, last_link, w->text, w->link, w->target, blank);
            used += text_width(w->text) + (blank ? 1 : 0);
            blank = false;
            empty = false;
        }
    }
    // A line with only its prefix, as after a closing hard break, is not added, and input without
    // words gives no lines at all.
    if (any && !empty) finish();
    return lines;
}

std::string layout_escape(const std::string &text, char marker) {
    std::string out;
    for (char c : text) {
        if (c == marker) out += '\\';
        out += c;
    }
    return out;
}

namespace {

// A backslash right before a marker that is meant as one would escape it: a
// blank goes between.
void end_before_marker(std::string &out) {
    if (!out.empty() && out.back() == '\\') out += ' ';
}

}  // namespace

// With marker '^', a link to "intro" shown as "Start" becomes "^intro^Start^". The target is
// written as it is, while the shown text is escaped.
std::string layout_source(const Line &line, char marker, char command) {
    std::string out;
    for (const Segment &s : line) {
        if (s.target.empty()) {
            out += layout_escape(s.text, marker);
            continue;
        }
        end_before_marker(out);
        out += marker;
        out += s.target;
        out += marker;
        out += layout_escape(s.text, marker);
        end_before_marker(out);
        out += marker;
    }
    // A first character equal to command would make the text line a command. The blank comes after
    // wrapping, so such a line may be one column wider.
    if (!out.empty() && out[0] == command) out.insert(out.begin(), ' ');
    return out;
}
