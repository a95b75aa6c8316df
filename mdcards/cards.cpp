// The cards of a deck made from Markdown, and their card source (see cards.h).
#include "mdcards/cards.h"

#include <algorithm>
#include <set>

#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "mdcards/text.h"

namespace {

// The keyword table has two levels: pages of keywords, and a root page with
// the first keyword of each. Keywords of at most KEYWORD_LONGEST characters
// fill a page to at least PAGE_FILLED bytes, so the root holds ROOT_PAGES
// separators and the keywords take at most KEYWORD_BYTES bytes of pages.
constexpr size_t KEYWORD_LONGEST = 24;
constexpr size_t ENTRY_MAX = KEYWORD_ENTRY_SIZE + KEYWORD_LONGEST + 1;
constexpr size_t PAGE_FILLED = KEYWORD_PAGE_MAX - 2 - ENTRY_MAX;
constexpr size_t ROOT_PAGES = (KEYWORD_PAGE_MAX - 2) / ENTRY_MAX;
constexpr size_t KEYWORD_BYTES = (ROOT_PAGES - 1) * PAGE_FILLED;
// The card line is read as any line: name and keywords stay well inside the
// longest line the compiler keeps.
constexpr size_t CARD_LINE_MAX = 200;
// What a card's coded text may take beyond the estimate: the code that the
// estimate uses is built from nearly, not exactly, the compiler's counts.
constexpr size_t CODE_MARGIN = 64;

std::string lower(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string repeat(const char *glyph, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; i++) out += glyph;
    return out;
}

Line link_line(const std::string &indent, const std::string &text, const std::string &target) {
    Line line;
    layout_append(line, indent);
    line.push_back(Segment{text.empty() ? target : text, target});
    return line;
}

// A card's title: its heading, wrapped and underlined with a double line.
std::vector<MdLine> card_title(const std::vector<Word> &words, int md_line, bool continued, size_t width) {
    std::vector<Word> plain = words;
    for (Word &w : plain) w.link = 0, w.target.clear();
    if (continued) {
        Word w;
        w.text = "(continued)";
        plain.push_back(w);
    }
    std::vector<MdLine> out;
    size_t widest = 0;
    for (Line &l : layout_wrap(plain, width, "", "")) {
        widest = std::max(widest, layout_width(l));
        out.push_back(MdLine{l, md_line});
    }
    if (widest > 0) out.push_back(MdLine{Line{Segment{repeat("\u2550", widest), ""}}, md_line});
    return out;
}

// ---- what a line codes to ------------------------------------------------

// The bytes the compiler's reading gives a laid-out line: each character as
// its code page 437 byte, a link as its three codes around its shown text.
void count_line(const Line &line) {
    for (const Segment &s : line) {
        if (!s.target.empty()) huff_count(LINK_START), huff_count(LINK_TEXT), huff_count(LINK_END);
        for (size_t at = 0; at < s.text.size();) huff_count(text_cp437(text_next_char(s.text, at)));
    }
    huff_count(LINE_END);
}

struct Code {
    int longest = 0;
};

// The coded bytes of the compiled line: characters, and for a link its start,
// two target bytes (any value: counted at the longest code), the text mark,
// the text and its end, then the line end; padded to a byte.
size_t coded_bytes(const Line &line, const Code &code) {
    size_t bits = huff_code_length(LINE_END);
    for (const Segment &s : line) {
        if (!s.target.empty())
            bits += huff_code_length(LINK_START) + 2 * code.longest + huff_code_length(LINK_TEXT_COMPILED) +
                    huff_code_length(LINK_END);
        for (size_t at = 0; at < s.text.size();) bits += huff_code_length(text_cp437(text_next_char(s.text, at)));
    }
    return (bits + 7) / 8;
}

Code build_code(const MdSet &set, const std::vector<std::vector<Chunk>> &extra, size_t width) {
    huff_reset();
    for (const Section &s : set.sections) {
        for (const MdLine &l : card_title(s.title_words, 0, false, width)) count_line(l.line);
        for (const Chunk &c : s.chunks)
            for (const MdLine &l : c.lines) count_line(l.line);
    }
    for (const auto &chunks : extra)
        for (const Chunk &c : chunks)
            for (const MdLine &l : c.lines) count_line(l.line);
    huff_build();
    Code code;
    for (int b = 0; b < HUFF_SYMBOLS; b++) code.longest = std::max(code.longest, huff_code_length(static_cast<uint8_t>(b)));
    return code;
}

// ---- packing a section into cards ------------------------------------------

struct Packer {
    MdSet &set;
    const CardsOptions &options;
    const Code &code;
    DeckPlan &plan;

    std::vector<MdLine> title_lines(const std::vector<Word> &words, int md_line, bool continued) {
        return card_title(words, md_line, continued, options.width);
    }

    size_t record_room(const std::string &name) const {
        const size_t fixed = CARD_HEADER_SIZE + name.size() + 1 + CODE_MARGIN;
        return CARD_RECORD_MAX > fixed ? CARD_RECORD_MAX - fixed : 0;
    }

    void pack(const std::string &first_name, const std::vector<Word> &title, std::vector<std::string> keywords,
              const std::vector<Chunk> &chunks, int file, int md_line) {
        PlannedCard card;
        card.name = first_name;
        card.keywords = std::move(keywords);
        card.file = file;
        card.md_line = md_line;
        int part = 1;
        size_t bytes = 0;
        auto add = [&](const MdLine &l) {
            bytes += coded_bytes(l.line, code);
            card.lines.push_back(l);
        };
        for (const MdLine &l : title_lines(title, md_line, false)) add(l);
        size_t header = card.lines.size();
        const Line blank_line;
        // A footer of a blank line and the link on: what a card keeps free.
        const Line footer = link_line("", "Continued", first_name + "-" + std::to_string(CARD_LINES_MAX));
        const size_t footer_bytes = 2 * coded_bytes(blank_line, code) + coded_bytes(footer, code);
        auto fits = [&](size_t lines, size_t more_bytes) {
            return card.lines.size() + lines + 2 <= CARD_LINES_MAX &&
                   bytes + more_bytes + footer_bytes <= record_room(card.name);
        };
        auto next_card = [&](int at_line) {
            PlannedCard next;
            next.name = md_take_name(set, first_name + "-" + std::to_string(++part));
            next.file = file;
            next.md_line = at_line;
            card.lines.push_back(MdLine{blank_line, at_line});
            card.lines.push_back(MdLine{link_line("", "Continued", next.name), at_line});
            const std::string back = card.name;
            plan.cards.push_back(std::move(card));
            card = std::move(next);
            bytes = 0;
            for (const MdLine &l : title_lines(title, at_line, true)) add(l);
            add(MdLine{link_line("", "Back", back), at_line});
            header = card.lines.size();
        };
        for (const Chunk &chunk : chunks) {
            size_t chunk_bytes = 0;
            for (const MdLine &l : chunk.lines) chunk_bytes += coded_bytes(l.line, code);
            const bool gap = !chunk.joined;
            const size_t blank_bytes = coded_bytes(blank_line, code);
            const int at_line = chunk.lines.empty() ? md_line : chunk.lines[0].md_line;
            if (!fits(chunk.lines.size() + 1, chunk_bytes + blank_bytes) && card.lines.size() > header) next_card(at_line);
            if (gap) add(MdLine{blank_line, at_line});
            for (const MdLine &l : chunk.lines) {
                if (!fits(1, coded_bytes(l.line, code))) {
                    next_card(l.md_line);
                    add(MdLine{blank_line, l.md_line});
                }
                add(l);
            }
        }
        plan.cards.push_back(std::move(card));
    }
};

// The contents: each file's sections as links, indented by level.
std::vector<Chunk> contents_chunks(const MdSet &set, size_t width) {
    std::vector<Chunk> chunks;
    for (size_t f = 0; f < set.files.size(); f++) {
        int base = 7;
        bool preamble = false;
        for (const Section &s : set.sections)
            if (s.file == static_cast<int>(f)) {
                if (s.level == 0) preamble = true;
                else base = std::min(base, s.level);
            }
        Chunk chunk;
        for (const Section &s : set.sections) {
            if (s.file != static_cast<int>(f)) continue;
            const size_t depth = s.level == 0 ? 0 : static_cast<size_t>(s.level - base) + (preamble ? 1 : 0);
            std::vector<Word> words;
            Word w;
            for (size_t at = 0; at <= s.title.size();) {
                size_t end = s.title.find(' ', at);
                if (end == std::string::npos) end = s.title.size();
                if (end > at) {
                    w.text = s.title.substr(at, end - at);
                    w.link = 1;
                    w.target = s.name;
                    words.push_back(w);
                }
                at = end + 1;
            }
            if (words.empty()) words.push_back(Word{s.name, false, 1, s.name, false});
            const std::string indent(2 * depth, ' ');
            for (Line &l : layout_wrap(words, width, indent, indent + "  "))
                chunk.lines.push_back(MdLine{l, s.md_line, s.file});
        }
        chunk.joined = false;
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// The index: every heading, in alphabetical order, as a link.
std::vector<Chunk> index_chunks(const MdSet &set) {
    std::vector<const Section *> sorted;
    for (const Section &s : set.sections) sorted.push_back(&s);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Section *a, const Section *b) { return lower(a->title) < lower(b->title); });
    Chunk chunk;
    for (const Section *s : sorted) {
        std::string shown = s->title.empty() ? s->name : s->title;
        if (text_width(shown) > 70) shown = text_prefix(shown, 70);
        chunk.lines.push_back(MdLine{link_line("", shown, s->name), s->md_line, s->file});
    }
    return {chunk};
}

std::vector<Word> words_of_text(const std::string &text) {
    std::vector<Word> words;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) words.push_back(Word{text.substr(at, end - at), false, 0, "", false});
        at = end + 1;
    }
    return words;
}

// Keywords once in the deck (the compiler warns of a keyword twice), as many
// as the table and the card line take.
void keep_new_keywords(std::vector<PlannedCard> &cards) {
    std::set<std::string> seen;
    size_t bytes = 0;
    for (PlannedCard &card : cards) {
        std::vector<std::string> kept;
        size_t length = card.name.size();
        for (const std::string &k : card.keywords) {
            const size_t width = text_width(k);
            if (width > KEYWORD_LONGEST) continue;
            const size_t entry = KEYWORD_ENTRY_SIZE + width + 1;
            if (bytes + entry > KEYWORD_BYTES || length + 1 + k.size() > CARD_LINE_MAX) break;
            if (!seen.insert(lower(k)).second) continue;
            kept.push_back(k);
            length += 1 + k.size();
            bytes += entry;
        }
        card.keywords = std::move(kept);
    }
}

}  // namespace

size_t cards_deck_limit() { return INDEX_MAX_CARDS; }

namespace {

// The code of the planned cards' text as the compiler will count it: every
// line of every card.
Code plan_code(const DeckPlan &plan) {
    huff_reset();
    for (const PlannedCard &card : plan.cards)
        for (const MdLine &l : card.lines) count_line(l.line);
    huff_build();
    Code code;
    for (int b = 0; b < HUFF_SYMBOLS; b++) code.longest = std::max(code.longest, huff_code_length(static_cast<uint8_t>(b)));
    return code;
}

// Whether every card's record fits with the code.
bool plan_fits(const DeckPlan &plan, const Code &code) {
    for (const PlannedCard &card : plan.cards) {
        size_t bytes = CARD_HEADER_SIZE + card.name.size() + 1;
        for (const MdLine &l : card.lines) bytes += coded_bytes(l.line, code);
        if (bytes > CARD_RECORD_MAX) return false;
    }
    return true;
}

// Tries at planning with the code of the plan before: the code of a deck's
// text depends on all of it, so the first plan's estimate may be off.
constexpr int PLAN_TRIES = 4;

}  // namespace

DeckPlan cards_plan(MdSet &set, const CardsOptions &options) {
    std::string title = options.title;
    for (const Section &s : set.sections)
        if (title.empty() && s.level == 1) title = s.title;
    if (title.empty() && !set.files.empty()) title = set.files[0].title;
    const std::vector<Chunk> contents = contents_chunks(set, options.width);
    const std::vector<Chunk> index = index_chunks(set);
    Code code = build_code(set, {contents, index}, options.width);
    const std::set<std::string> names = set.names;  // before the parts take theirs
    DeckPlan plan;
    for (int attempt = 0; attempt < PLAN_TRIES; attempt++) {
        set.names = names;
        plan = DeckPlan{};
        plan.title = title;
        Packer packer{set, options, code, plan};
        packer.pack(CARDS_CONTENTS, words_of_text("Contents"), {"Contents"}, contents, -1, 0);
        for (const Section &s : set.sections) {
            std::vector<Word> heading = s.title_words.empty() ? words_of_text(s.title) : s.title_words;
            packer.pack(s.name, heading, s.keywords, s.chunks, s.file, s.md_line);
        }
        packer.pack(CARDS_INDEX, words_of_text("Index"), {"Index"}, index, -1, 0);
        code = plan_code(plan);
        if (plan_fits(plan, code)) break;
    }
    keep_new_keywords(plan.cards);
    return plan;
}

namespace {

struct Writer {
    CardSource out;
    void line(const std::string &text, int file, int md_line) {
        out.text += text;
        out.text += '\n';
        out.origins.push_back(SourceOrigin{file, md_line, static_cast<int>(out.cards.size()) - 1});
    }
};

}  // namespace

CardSource cards_write(const MdSet &set, const DeckPlan &plan) {
    Writer w;
    // The lines before the first card are about no Markdown line.
    w.line("#rem Written by mdcards: UTF-8 text, compiled with mkdeck --utf8. From:", -1, 0);
    for (const MdFile &f : set.files) w.line(layout_escape("#rem   " + text_prefix(f.named, CARD_LINE_MAX)), -1, 0);
    w.line("#deck title " + layout_escape(text_prefix(plan.title, DECK_TITLE_SIZE - 1)), -1, 0);
    w.line("#menu !$HOME!Contents!  !$PREV!Back!  !" + std::string(CARDS_INDEX) +
               "!Index!  !$SRCH!Search!  !$QUIT!Quit!",
           -1, 0);
    for (const PlannedCard &card : plan.cards) {
        const std::string where = card.file >= 0 && card.md_line > 0
                                      ? set.files[card.file].named + ":" + std::to_string(card.md_line)
                                      : std::string("mdcards: ") + card.name;
        w.out.cards.push_back(SourceCard{card.name, card.file});
        w.line("", card.file, card.md_line);
        w.line(layout_escape("#rem " + where), card.file, card.md_line);
        std::string card_line = "#card " + card.name;
        for (const std::string &k : card.keywords) card_line += " " + k;
        w.line(card_line, card.file, card.md_line);
        for (const MdLine &l : card.lines) w.line(layout_source(l.line), l.file >= 0 ? l.file : card.file, l.md_line);
        w.line("#end", card.file, card.md_line);
    }
    return w.out;
}
