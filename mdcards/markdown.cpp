// Markdown into sections of card text (see markdown.h).
#include "mdcards/markdown.h"

#include <algorithm>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "mdcards/text.h"

namespace {

// ---- paths -------------------------------------------------------------

// The path without "." and ".." steps and doubled slashes.
std::string path_clean(const std::string &path) {
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (path[0] != '/')
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string out = path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); i++) out += (i ? "/" : "") + parts[i];
    return out;
}

std::string path_absolute(const std::string &path) {
    if (!path.empty() && path[0] == '/') return path_clean(path);
    char cwd[4096];
    std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
    return path_clean(base + "/" + path);
}

std::string path_dir(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string path_stem(const std::string &path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// %XX sequences of a link's address decoded.
std::string url_decode(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool has_scheme(const std::string &url) {
    if (url.rfind("//", 0) == 0) return true;
    size_t i = 0;
    while (i < url.size() && (std::isalnum(static_cast<unsigned char>(url[i])) || url[i] == '+' || url[i] == '.' ||
                              url[i] == '-'))
        i++;
    return i > 0 && i < url.size() && url[i] == ':' && std::isalpha(static_cast<unsigned char>(url[0]));
}

// ---- plain text of inlines ---------------------------------------------

std::string node_type(cmark_node *node) {
    const char *type = cmark_node_get_type_string(node);
    return type ? type : "";
}

void plain_text(cmark_node *node, std::string &out) {
    for (cmark_node *c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
        switch (cmark_node_get_type(c)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE: {
            const char *literal = cmark_node_get_literal(c);
            if (literal) out += literal;
            break;
        }
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK: out += ' '; break;
        case CMARK_NODE_HTML_INLINE: break;
        default: plain_text(c, out);
        }
    }
}

std::string literal_of(cmark_node *node) {
    const char *literal = cmark_node_get_literal(node);
    return literal ? literal : "";
}

std::string plain_of(cmark_node *node) {
    std::string out;
    plain_text(node, out);
    return out;
}

// ---- keywords ----------------------------------------------------------

const char *const STOP_WORDS[] = {"a", "an", "and", "as", "at", "by", "for", "from", "in", "into", "is", "it",
                                  "of", "on", "or", "the", "to", "with"};

bool is_stop_word(const std::string &word) {
    std::string lower = word;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char *stop : STOP_WORDS)
        if (lower == stop) return true;
    return false;
}

// The words of a text that make keywords: punctuation at their ends dropped,
// stop words and single characters left out, only words a card line can
// carry as they are.
void keywords_of(const std::string &text, std::vector<std::string> &out) {
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == ',')) at++;
        size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != ',') end++;
        std::string word = text.substr(at, end - at);
        at = end;
        auto edge = [](char c) { return static_cast<unsigned char>(c) < 0x80 && !std::isalnum(static_cast<unsigned char>(c)); };
        while (!word.empty() && edge(word.back())) word.pop_back();
        while (!word.empty() && edge(word.front())) word.erase(word.begin());
        if (text_width(word) < 2 || is_stop_word(word) || !text_all_cp437(word)) continue;
        if (word.find_first_of("!\\@") != std::string::npos) continue;
        out.push_back(word);
    }
}

// ---- the converter -----------------------------------------------------

// A code span up to this wide stays whole on one line; a longer one breaks at
// its blanks.
constexpr size_t CODE_SPAN_WHOLE = 40;

// The text with the front matter of a file that has one (a first line "---",
// up to a line "---" or "..."; settings for a site generator, no text) left
// blank, its line ends kept so that the lines keep their numbers.
std::string without_front_matter(const std::string &text) {
    auto line_is = [&](size_t at, size_t end, const char *mark) {
        while (end > at && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) end--;
        return text.compare(at, end - at, mark) == 0;
    };
    size_t end = text.find('\n');
    if (end == std::string::npos || !line_is(0, end, "---")) return text;
    for (size_t at = end + 1; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (line_is(at, end, "---") || line_is(at, end, "...")) {
            std::string blanked = text;
            for (size_t i = 0; i < end; i++)
                if (blanked[i] != '\n') blanked[i] = ' ';
            return blanked;
        }
    }
    return text;
}

// What an HTML block holds for the cards: its text without tags and
// comments, its comments' texts, and the names of its anchors (<a name="...">,
// and id="..." of any tag), which links name as they name headings.
struct HtmlParts {
    std::string text;
    std::vector<std::string> comments;
    std::vector<std::string> anchors;
};

// The value of attribute `attribute` (lower case, "=" included) in tag `tag`;
// "" when it has none.
std::string html_attribute(const std::string &tag, const std::string &attribute) {
    std::string lower = tag;
    for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t at = lower.find(attribute); at != std::string::npos; at = lower.find(attribute, at + 1)) {
        if (at == 0 || !std::isspace(static_cast<unsigned char>(lower[at - 1]))) continue;
        size_t start = at + attribute.size();
        const char quote = start < tag.size() && (tag[start] == '"' || tag[start] == '\'') ? tag[start++] : 0;
        size_t end = quote ? tag.find(quote, start) : tag.find_first_of(" \t\r\n/>", start);
        if (end == std::string::npos) end = tag.size();
        return tag.substr(start, end - start);
    }
    return "";
}

HtmlParts html_parts(const std::string &html) {
    HtmlParts parts;
    size_t at = 0;
    while (at < html.size()) {
        if (html.compare(at, 4, "<!--") == 0) {
            size_t end = html.find("-->", at + 4);
            parts.comments.push_back(html.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4));
            at = end == std::string::npos ? html.size() : end + 3;
        } else if (html[at] == '<') {
            size_t end = html.find('>', at);
            const std::string tag = html.substr(at, end == std::string::npos ? std::string::npos : end - at);
            const bool a =
                tag.size() > 2 && (tag[1] == 'a' || tag[1] == 'A') && std::isspace(static_cast<unsigned char>(tag[2]));
            for (const std::string &name :
                 {a ? html_attribute(tag, "name=") : std::string(), html_attribute(tag, "id=")})
                if (!name.empty()) parts.anchors.push_back(name);
            at = end == std::string::npos ? html.size() : end + 1;
            parts.text += ' ';
        } else {
            parts.text += html[at++];
        }
    }
    return parts;
}

// Whether a block shows nothing on a card: HTML of only tags and comments,
// or a paragraph of only such HTML.
bool html_shows_nothing(cmark_node *node) {
    const cmark_node_type type = cmark_node_get_type(node);
    if (type == CMARK_NODE_PARAGRAPH) {
        for (cmark_node *c = cmark_node_first_child(node); c; c = cmark_node_next(c))
            if (cmark_node_get_type(c) != CMARK_NODE_SOFTBREAK && !html_shows_nothing(c)) return false;
        return cmark_node_first_child(node) != nullptr;
    }
    if (type != CMARK_NODE_HTML_BLOCK && type != CMARK_NODE_HTML_INLINE) return false;
    const char *literal = cmark_node_get_literal(node);
    return html_parts(literal ? literal : "").text.find_first_not_of(" \t\r\n") == std::string::npos;
}

struct Converter {
    MdSet &set;
    const MdOptions &options;
    int file = 0;
    int section = -1;
    int next_link = 0;

    // Inline words being gathered.
    std::vector<Word> *words = nullptr;
    bool space = false;  // a blank is due before the next word
    int link = 0;
    std::string target;
    int line_now = 0;  // the Markdown line of the inline being read

    void word(const std::string &text, bool glue_always = false) {
        if (text.empty()) return;
        Word w;
        w.text = text;
        // A control character would be a code of the card source.
        for (char &c : w.text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        w.glued = glue_always || (!space && !words->empty() && !words->back().hard_break);
        w.link = link;
        w.target = target;
        w.md_line = line_now;
        words->push_back(w);
        space = false;
    }

    void text_words(const std::string &text) {
        size_t at = 0;
        while (at < text.size()) {
            size_t end = at;
            while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) end++;
            if (end > at) word(text.substr(at, end - at));
            at = end;
            while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
                space = true;
                at++;
            }
        }
    }

    void inlines(cmark_node *node) {
        for (cmark_node *c = cmark_node_first_child(node); c; c = cmark_node_next(c)) inline_node(c);
    }

    void inline_node(cmark_node *c) {
        if (cmark_node_get_start_line(c) > 0) line_now = cmark_node_get_start_line(c);
        switch (cmark_node_get_type(c)) {
        case CMARK_NODE_TEXT: text_words(literal_of(c)); break;
        case CMARK_NODE_CODE: code_span(literal_of(c)); break;
        case CMARK_NODE_SOFTBREAK: space = true; break;
        case CMARK_NODE_LINEBREAK: {
            Word w;
            w.hard_break = true;
            words->push_back(w);
            space = false;
            break;
        }
        case CMARK_NODE_HTML_INLINE: {
            std::string tag = literal_of(c);
            for (char &ch : tag) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (tag.rfind("<br", 0) == 0) {
                Word w;
                w.hard_break = true;
                words->push_back(w);
                space = false;
            }
            break;
        }
        case CMARK_NODE_LINK: link_node(c); break;
        case CMARK_NODE_IMAGE: {
            std::string alt = plain_of(c);
            word("[image:");
            space = true;
            text_words(alt.empty() ? "(no text)" : alt);
            word("]");
            break;
        }
        default:
            if (node_type(c) == "strikethrough") {
                word("~");
                inlines(c);
                word("~", true);
            } else {
                inlines(c);
            }
        }
    }

    // A code span: its text between backquotes, on one line when it is short.
    void code_span(const std::string &literal) {
        std::string text = "`" + literal + "`";
        if (text_width(text) > CODE_SPAN_WHOLE) {
            text_words(text);
            return;
        }
        for (char &c : text)
            if (c == '\n' || c == '\t') c = ' ';
        word(text);
    }

    void link_node(cmark_node *c) {
        const std::string url = cmark_node_get_url(c) ? cmark_node_get_url(c) : "";
        const std::string name = link != 0 ? "" : md_resolve_link(set, file, url, cmark_node_get_start_line(c));
        if (!name.empty()) {
            const int outer = link;
            link = ++next_link;
            target = name;
            inlines(c);
            link = outer;
            target.clear();
            return;
        }
        const std::string shown = plain_of(c);
        inlines(c);
        if (url.empty() || shown == url || "mailto:" + shown == url) return;
        // The address stands after the text, outside any link.
        space = true;
        const int outer = link;
        const std::string outer_target = target;
        link = 0;
        target.clear();
        word("<" + url + ">");
        link = outer;
        target = outer_target;
    }

    // The words that `gather` gives, starting at Markdown line `md_line`.
    template <typename Gather> std::vector<Word> collect(int md_line, Gather gather) {
        std::vector<Word> out;
        std::vector<Word> *outer = words;
        words = &out;
        space = false;
        line_now = md_line;
        gather();
        words = outer;
        return out;
    }

    std::vector<Word> words_of(cmark_node *node) {
        return collect(cmark_node_get_start_line(node), [&] { inlines(node); });
    }

    // ---- blocks --------------------------------------------------------

    using Lines = std::vector<MdLine>;

    static std::string trim_right(std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    void add(Lines &out, Line line, int md_line) { out.push_back(MdLine{std::move(line), md_line}); }

    void blank(Lines &out, const std::string &rest, int md_line) {
        Line line;
        layout_append(line, trim_right(rest));
        add(out, line, md_line);
    }

    void paragraph(const std::vector<Word> &ws, const std::string &first, const std::string &rest, int md_line,
                   Lines &out) {
        std::vector<int> lines_at;
        std::vector<Line> lines = layout_wrap(ws, options.width, first, rest, &lines_at);
        for (size_t i = 0; i < lines.size(); i++) add(out, std::move(lines[i]), lines_at[i] > 0 ? lines_at[i] : md_line);
    }

    std::string rule(size_t columns, const char *glyph) {
        std::string r;
        for (size_t i = 0; i < columns; i++) r += glyph;
        return r;
    }

    void heading(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
        const int md_line = cmark_node_get_start_line(node);
        Lines lines;
        paragraph(words_of(node), first, rest, md_line, lines);
        size_t widest = 0;
        for (const MdLine &l : lines) widest = std::max(widest, layout_width(l.line) - text_width(rest));
        for (MdLine &l : lines) out.push_back(std::move(l));
        if (widest > 0) {
            Line underline;
            layout_append(underline, rest + rule(widest, "\u2500"));
            add(out, underline, md_line);
        }
    }

    void code_block(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
        const char *literal = cmark_node_get_literal(node);
        std::string code = literal ? literal : "";
        if (!code.empty() && code.back() == '\n') code.pop_back();
        int fence_length = 0, fence_offset = 0;
        char fence_char = 0;
        const bool fenced = cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char) != 0;
        int md_line = cmark_node_get_start_line(node) + (fenced ? 1 : 0);
        size_t at = 0;
        bool is_first = true;
        do {
            size_t end = code.find('\n', at);
            if (end == std::string::npos) end = code.size();
            std::string raw = code.substr(at, end - at);
            std::string expanded;
            size_t column = 0;
            for (size_t i = 0; i < raw.size();) {
                const size_t start = i;
                const char32_t ch = text_next_char(raw, i);
                if (ch == '\t') {
                    do {
                        expanded += ' ';
                        column++;
                    } while (column % 8 != 0);
                } else if (ch < 0x20 || ch == 0x7F) {
                    expanded += '?';
                    column++;
                } else {
                    expanded += raw.substr(start, i - start);
                    column++;
                }
            }
            const std::string &prefix = is_first ? first : rest;
            do {
                std::string piece = text_prefix(expanded, LAYOUT_LONGEST);
                expanded.erase(0, piece.size());
                Line line;
                layout_append(line, trim_right(prefix + "  " + piece));
                add(out, line, md_line);
            } while (!expanded.empty());
            is_first = false;
            md_line++;
            at = end + 1;
        } while (at <= code.size());
    }

    void block_quote(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
        blocks(node, first + "> ", rest + "> ", out, false);
    }

    // Child blocks one after another, a blank line between them unless `tight`.
    void blocks(cmark_node *node, const std::string &first, const std::string &rest, Lines &out, bool tight) {
        bool is_first = true;
        for (cmark_node *c = cmark_node_first_child(node); c; c = cmark_node_next(c)) {
            const size_t before = out.size();
            if (!is_first && !tight) blank(out, rest, cmark_node_get_start_line(c));
            const size_t mark = out.size();
            block(c, is_first ? first : rest, rest, out);
            if (out.size() == mark) out.resize(before);  // the block gave nothing
            else is_first = false;
        }
    }

    std::string list_marker(cmark_node *list, int index, int depth) {
        if (cmark_node_get_list_type(list) == CMARK_ORDERED_LIST) {
            const int number = cmark_node_get_list_start(list) + index;
            return std::to_string(number) + (cmark_node_get_list_delim(list) == CMARK_PAREN_DELIM ? ") " : ". ");
        }
        static const char *const bullets[] = {"- ", "* ", "+ "};
        return bullets[depth % 3];
    }

    int list_depth = 0;

    // A list; with `chunks`, each item goes into a chunk of its own.
    void list(cmark_node *node, const std::string &first, const std::string &rest, Lines &out,
              std::vector<Chunk> *chunks) {
        const bool tight = cmark_node_get_list_tight(node) != 0;
        int index = 0;
        const int depth = list_depth++;
        for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item), index++) {
            const std::string marker = list_marker(node, index, depth);
            const std::string hang(text_width(marker), ' ');
            Lines lines;
            if (index > 0 && !tight && !chunks) blank(lines, rest, cmark_node_get_start_line(item));
            const std::string &lead = index == 0 ? first : rest;
            const size_t mark = lines.size();
            blocks(item, lead + marker, rest + hang, lines, tight);
            if (lines.size() == mark) {
                Line line;
                layout_append(line, trim_right(lead + marker));
                add(lines, line, cmark_node_get_start_line(item));
            }
            if (chunks) {
                chunks->push_back(Chunk{std::move(lines), tight && index > 0});
            } else {
                for (MdLine &l : lines) out.push_back(std::move(l));
            }
        }
        list_depth--;
    }

    void thematic_break(cmark_node *node, const std::string &first, Lines &out) {
        const size_t w = text_width(first);
        Line line;
        layout_append(line, first + rule(options.width > w ? options.width - w : 1, "\u2500"));
        add(out, line, cmark_node_get_start_line(node));
    }

    void html_block(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
        const char *literal = cmark_node_get_literal(node);
        const HtmlParts parts = html_parts(literal ? literal : "");
        for (const std::string &comment : parts.comments) {
            size_t start = comment.find_first_not_of(" \t\r\n");
            if (start != std::string::npos && comment.compare(start, 9, "keywords:") == 0 && section >= 0)
                keywords_of(comment.substr(start + 9), set.sections[section].keywords);
        }
        const std::string &text = parts.text;
        const int md_line = cmark_node_get_start_line(node);
        paragraph(collect(md_line, [&] { text_words(text); }), first, rest, md_line, out);
    }

    void table(cmark_node *node, const std::string &first, const std::string &rest, Lines &out);

    void block(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            paragraph(words_of(node), first, rest, cmark_node_get_start_line(node), out);
            break;
        case CMARK_NODE_HEADING: heading(node, first, rest, out); break;
        case CMARK_NODE_CODE_BLOCK: code_block(node, first, rest, out); break;
        case CMARK_NODE_BLOCK_QUOTE: block_quote(node, first, rest, out); break;
        case CMARK_NODE_LIST: list(node, first, rest, out, nullptr); break;
        case CMARK_NODE_THEMATIC_BREAK: thematic_break(node, first, out); break;
        case CMARK_NODE_HTML_BLOCK: html_block(node, first, rest, out); break;
        default:
            if (node_type(node) == "table")
                table(node, first, rest, out);
            else
                blocks(node, first, rest, out, false);
        }
    }

    // ---- files ---------------------------------------------------------

    void convert_file(cmark_node *doc);
};

// A GFM table: columns as wide as their widest cell, narrowed from the widest
// down when the table is wider than the card, cells wrapped to their column.
void Converter::table(cmark_node *node, const std::string &first, const std::string &rest, Lines &out) {
    const size_t columns = cmark_gfm_extensions_get_table_columns(node);
    if (columns == 0) return;
    const uint8_t *align = cmark_gfm_extensions_get_table_alignments(node);
    struct Row {
        std::vector<std::vector<Word>> cells;
        bool header;
        int md_line;
    };
    std::vector<Row> rows;
    std::vector<size_t> widths(columns, 1);
    for (cmark_node *r = cmark_node_first_child(node); r; r = cmark_node_next(r)) {
        Row row{{}, cmark_gfm_extensions_get_table_row_is_header(r) != 0, cmark_node_get_start_line(r)};
        for (cmark_node *cell = cmark_node_first_child(r); cell && row.cells.size() < columns; cell = cmark_node_next(cell))
            row.cells.push_back(words_of(cell));
        row.cells.resize(columns);
        for (size_t i = 0; i < columns; i++) {
            Line natural = layout_wrap(row.cells[i], SIZE_MAX / 2, "", "").empty()
                               ? Line{}
                               : layout_wrap(row.cells[i], SIZE_MAX / 2, "", "")[0];
            widths[i] = std::max(widths[i], layout_width(natural));
        }
        rows.push_back(std::move(row));
    }
    const size_t separators = 3 * (columns - 1);
    const size_t room = options.width > text_width(rest) + separators ? options.width - text_width(rest) - separators : columns * 3;
    size_t total = 0;
    for (size_t w : widths) total += w;
    while (total > room) {
        size_t widest = std::max_element(widths.begin(), widths.end()) - widths.begin();
        if (widths[widest] <= 3) break;
        widths[widest]--;
        total--;
    }
    bool is_first = true;
    for (const Row &row : rows) {
        std::vector<std::vector<Line>> cell_lines(columns);
        size_t height = 1;
        for (size_t i = 0; i < columns; i++) {
            cell_lines[i] = layout_wrap(row.cells[i], widths[i], "", "");
            height = std::max(height, cell_lines[i].size());
        }
        for (size_t k = 0; k < height; k++) {
            Line line;
            layout_append(line, is_first ? first : rest);
            is_first = false;
            for (size_t i = 0; i < columns; i++) {
                Line cell = k < cell_lines[i].size() ? cell_lines[i][k] : Line{};
                const size_t w = layout_width(cell);
                const size_t pad = widths[i] > w ? widths[i] - w : 0;
                const char a = align ? static_cast<char>(align[i]) : 0;
                const size_t left = a == 'r' ? pad : a == 'c' ? pad / 2 : 0;
                if (i > 0) layout_append(line, " \u2502 ");
                layout_append(line, std::string(left, ' '));
                layout_append(line, cell);
                layout_append(line, std::string(pad - left, ' '));
            }
            if (!line.empty() && line.back().target.empty()) line.back().text = trim_right(line.back().text);
            add(out, line, row.md_line);
        }
        if (row.header) {
            Line line;
            std::string text = rest;
            for (size_t i = 0; i < columns; i++) text += (i ? "\u2500\u253C\u2500" : "") + rule(widths[i], "\u2500");
            layout_append(line, text);
            add(out, line, row.md_line);
        }
    }
}

void Converter::convert_file(cmark_node *doc) {
    const int first = set.files[file].first_section;
    int next = first;
    section = -1;
    if (set.sections[first].level == 0) section = next++;  // the text before the first heading
    for (cmark_node *c = cmark_node_first_child(doc); c; c = cmark_node_next(c)) {
        if (cmark_node_get_type(c) == CMARK_NODE_HEADING && cmark_node_get_heading_level(c) <= options.split_level) {
            section = next++;
            set.sections[section].title_words = words_of(c);
            continue;
        }
        if (section < 0) section = first;  // comments before the first heading
        std::vector<Chunk> &chunks = set.sections[section].chunks;
        if (cmark_node_get_type(c) == CMARK_NODE_LIST) {
            Lines unused;
            list(c, "", "", unused, &chunks);
            continue;
        }
        Chunk chunk;
        block(c, "", "", chunk.lines);
        if (!chunk.lines.empty()) chunks.push_back(std::move(chunk));
    }
}

// Step 1 of a file: its sections and the anchors of all its headings.
void find_sections(MdSet &set, int file, cmark_node *doc, const MdOptions &options) {
    MdFile &f = set.files[file];
    AnchorSet anchors;
    std::vector<std::pair<std::string, int>> html_anchors;
    bool before_first = false;
    for (cmark_node *c = cmark_node_first_child(doc); c; c = cmark_node_next(c)) {
        if (cmark_node_get_type(c) == CMARK_NODE_HEADING && cmark_node_get_heading_level(c) <= options.split_level) break;
        if (html_shows_nothing(c)) continue;
        before_first = true;
    }
    auto add_section = [&](int level, const std::string &title, int md_line, const std::string &wanted) {
        Section s;
        s.file = file;
        s.level = level;
        s.title = title;
        s.md_line = md_line;
        s.name = md_take_name(set, wanted);
        keywords_of(title, s.keywords);
        set.sections.push_back(std::move(s));
        if (f.first_section < 0) f.first_section = static_cast<int>(set.sections.size()) - 1;
    };
    std::string stem = path_stem(f.named);
    if (before_first) add_section(0, f.named, 1, text_anchor(stem));
    cmark_iter *iter = cmark_iter_new(doc);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (ev == CMARK_EVENT_ENTER && (type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_HTML_INLINE)) {
            // An anchor in HTML that shows nothing right before a heading
            // that starts a section is that section's; any other is the
            // section it stands in.
            cmark_node *top = node;
            while (cmark_node_parent(top) && cmark_node_parent(top) != doc) top = cmark_node_parent(top);
            cmark_node *next = cmark_node_next(top);
            const bool leads = html_shows_nothing(top) && next &&
                               cmark_node_get_type(next) == CMARK_NODE_HEADING &&
                               cmark_node_get_heading_level(next) <= options.split_level;
            const int section = leads ? static_cast<int>(set.sections.size())
                                      : f.first_section >= 0 ? static_cast<int>(set.sections.size()) - 1 : -1;
            const char *literal = cmark_node_get_literal(node);
            for (const std::string &name : html_parts(literal ? literal : "").anchors)
                html_anchors.emplace_back(name, section);
            continue;
        }
        if (ev != CMARK_EVENT_ENTER || type != CMARK_NODE_HEADING) continue;
        const std::string title = plain_of(node);
        const std::string anchor = text_anchor_unique(anchors, text_anchor(title));
        const int level = cmark_node_get_heading_level(node);
        if (cmark_node_parent(node) == doc && level <= options.split_level) {
            add_section(level, title, cmark_node_get_start_line(node), anchor.empty() ? "section" : anchor);
            if (f.title == f.named) f.title = title;
        }
        if (f.first_section >= 0) f.anchors.emplace(anchor, static_cast<int>(set.sections.size()) - 1);
        else f.anchors.emplace(anchor, -1);  // a heading nested before the first section
    }
    cmark_iter_free(iter);
    if (f.first_section < 0) add_section(0, f.named, 1, text_anchor(stem));
    for (const auto &[name, section] : html_anchors) f.anchors.emplace(name, section);  // a heading's comes first
    for (auto &[anchor, section] : f.anchors)
        if (section < 0) section = f.first_section;
}

}  // namespace

void md_add_file(MdSet &set, const std::string &named, const std::string &text) {
    MdFile f;
    f.named = named;
    f.key = path_absolute(named);
    f.text = text;
    f.title = named;
    set.files.push_back(std::move(f));
}

void md_reserve_name(MdSet &set, const std::string &name) {
    std::string lower = name;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    set.names.insert(lower);
}

std::string md_take_name(MdSet &set, const std::string &wanted) {
    // A name is one word of the card line, of characters the card source
    // holds as they are, short enough for the card line and the record.
    std::string base;
    for (size_t at = 0; at < wanted.size();) {
        const size_t start = at;
        const char32_t ch = text_next_char(wanted, at);
        const std::string one = wanted.substr(start, at - start);
        if (ch <= ' ' || ch == '!' || ch == '\\' || !text_all_cp437(one)) continue;
        if (base.empty() && (ch == '@' || ch == '$')) continue;
        base += one;
        if (text_width(base) >= 48) break;
    }
    if (base.empty()) base = "section";
    std::string name = base;
    for (int n = 2;; n++) {
        std::string lower = name;
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (set.names.insert(lower).second) return name;
        name = base + "-" + std::to_string(n);
    }
}

std::string md_resolve_link(MdSet &set, int file, const std::string &url, int md_line) {
    if (url.empty() || has_scheme(url)) return "";
    const MdFile &from = set.files[file];
    std::string path = url, fragment;
    size_t hash = url.find('#');
    if (hash != std::string::npos) {
        path = url.substr(0, hash);
        fragment = url_decode(url.substr(hash + 1));
    }
    size_t query = path.find('?');
    if (query != std::string::npos) path.erase(query);
    path = url_decode(path);
    auto warn = [&](const std::string &what) {
        set.warnings.push_back(from.named + ":" + std::to_string(md_line) + ": warning: link target '" + what +
                               "' not found");
        return std::string();
    };
    int to = -1;
    if (path.empty()) {
        to = file;
    } else {
        const std::string key = path_clean(path[0] == '/' ? path : path_dir(from.key) + "/" + path);
        for (size_t i = 0; i < set.files.size() && to < 0; i++)
            if (set.files[i].key == key || set.files[i].key == key + ".md") to = static_cast<int>(i);
        if (to < 0) {
            struct stat st;
            if (::stat(key.c_str(), &st) != 0) return warn(url);
            return "";  // a file of its own, not converted: its address is shown
        }
    }
    const MdFile &target = set.files[to];
    if (fragment.empty()) return set.sections[target.first_section].name;
    auto it = target.anchors.find(fragment);
    if (it == target.anchors.end()) {
        std::string lower = fragment;
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        it = target.anchors.find(lower);
    }
    if (it == target.anchors.end()) return warn(url);
    return set.sections[it->second].name;
}

void md_convert(MdSet &set, const MdOptions &options) {
    cmark_gfm_core_extensions_ensure_registered();
    std::vector<cmark_node *> docs;
    for (size_t i = 0; i < set.files.size(); i++) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char *name : {"table", "strikethrough", "autolink"}) {
            cmark_syntax_extension *ext = cmark_find_syntax_extension(name);
            if (ext) cmark_parser_attach_syntax_extension(parser, ext);
        }
        const std::string text = without_front_matter(set.files[i].text);
        cmark_parser_feed(parser, text.data(), text.size());
        docs.push_back(cmark_parser_finish(parser));
        cmark_parser_free(parser);
        find_sections(set, static_cast<int>(i), docs.back(), options);
    }
    for (size_t i = 0; i < set.files.size(); i++) {
        Converter c{set, options, 0, -1, 0, nullptr, false, 0, ""};
        c.file = static_cast<int>(i);
        c.convert_file(docs[i]);
        cmark_node_free(docs[i]);
    }
}
