// Deck report: dump, card, link and fault listings.
#include "deckdump/deck_report.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "deckdump/link_graph.h"
#include "screen/cp437.h"
#include "screen/term_text.h"

namespace {

// Gives 12 "Name" for a card that was read. A card that could not be read, or a number past the
// end of deck.cards, gives the bare number, so listings still work on a damaged deck.
std::string report_card_label(const Deck &deck, size_t number) {
    if (number < deck.cards.size() && deck.cards[number].read)
        return reader_format("%zu \"", number) + report_text(deck.cards[number].name) + "\"";
    return reader_format("%zu", number);
}

// Tries the special names first, then the card with that number, and falls back to "#" and the raw
// number. In a deck of 20 cards a link to 25 prints as #25, and a link to card 7 prints as #7 when
// card 7 could not be read.
std::string report_target(const Deck &deck, const LineItem &link) {
    if (const char *name = deck_target_name(link.target)) {
        std::string t = name;
        if (!link.file_data.empty()) t += " " + report_text(link.file_data);
        return t;
    }
    // A negative target that got no special name above skips the card lookup and prints as a
    // number, such as #-20.
    if (link.target >= 0 && static_cast<size_t>(link.target) < deck.cards.size()) {
        const DeckCard &card = deck.cards[static_cast<size_t>(link.target)];
        if (card.read) return report_text(card.name);
    }
    return reader_format("#%d", link.target);
}

// Works backwards from the key code: it runs deck_hot_key over A to Z and then 0 to 9 until one
// gives the same code. A match is returned in a static buffer that the next call overwrites, so
// the result must be used or copied before calling again.
const char *report_key_name(uint8_t key) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static char name[8];
    // A key of 0 matches no letter or digit, whatever deck_hot_key returns, so it ends up as
    // "none".
    for (int i = 0; i < 26; ++i)
        if (key != 0 && deck_hot_key(static_cast<uint8_t>(letters[i])) == key) {
            std::snprintf(name, sizeof name, "Alt-%c", letters[i]);
            return name;
        }
    for (char d = '0'; d <= '9'; ++d)
        if (key != 0 && deck_hot_key(static_cast<uint8_t>(d)) == key) {
            std::snprintf(name, sizeof name, "Alt-%c", d);
            return name;
        }
    return "none";
}

void report_store_header(const Deck &deck, std::ostream &out) {
    const StoreHeader &h = deck.file.store_header;
    out << "Store header\n"
        << reader_format("  free_head          %u\n", h.free_head)
        << reader_format("  data_end           %u\n", h.data_end)
        << reader_format("  index_root         %u\n", h.index_root)
        << reader_format("  record_count       %u\n", h.record_count)
        << reader_format("  keyword_root       %u\n", h.keyword_root)
        << reader_format("  format_version     %u\n", h.format_version)
        << reader_format("  format_mark        0x%04X\n", h.format_mark);
}

void report_deck_header(const Deck &deck, std::ostream &out) {
    const DeckHeader &h = deck.file.deck_header;
    // The title may fill its field with no closing zero, so strnlen stops the copy at
    // DECK_TITLE_SIZE bytes.
    std::string title(h.deck_title, strnlen(h.deck_title, DECK_TITLE_SIZE));
    out << "Deck header\n"
        << reader_format("  card_count         %u\n", h.card_count)
        << reader_format("  menu_default_link  %d\n", h.menu_default_link)
        << reader_format("  min_width          %d\n", h.min_width)
        << reader_format("  min_height         %d\n", h.min_height)
        << reader_format("  win_width          %d\n", h.win_width)
        << reader_format("  win_height         %d\n", h.win_height)
        << reader_format("  win_x              %d\n", h.win_x)
        << reader_format("  win_y              %d\n", h.win_y)
        << reader_format("  max_card_size      %u\n", h.max_card_size)
        << reader_format("  menu_pos           %u\n", h.menu_pos)
        << "  deck_title         \"" << report_text(title) << "\"\n";
}

void report_menu(const Deck &deck, std::ostream &out) {
    const DeckMenu &m = deck.menu;
    if (!m.read) {
        out << "Global menu: not readable\n";
        return;
    }
    out << reader_format("Global menu (record at %u, %u bytes, %u links)\n", m.position,
                         m.record_length, m.link_count);
    // A menu record that was read may still have no line to show. A length of exactly 1 is
    // reported as a menu without a line, any other length as a line that was not decoded.
    if (!m.has_line) {
        out << (m.record_length == 1 ? "  (no menu line)\n" : "  (line not decoded)\n");
        return;
    }
    // Counts links, not items, because hot_keys is indexed by link. With items text, link, text,
    // link, the two links use entries 0 and 1.
    size_t i = 0;
    for (const LineItem &item : m.line.items) {
        if (!item.link) continue;
        // A link beyond the end of hot_keys gets key 0 and is printed with "none".
        uint8_t key = i < m.hot_keys.size() ? m.hot_keys[i] : 0;
        out << reader_format("  link %zu  hot key 0x%02X %-6s ", i, key, report_key_name(key))
            << "[" << report_target(deck, item) << "|" << report_text(item.text) << "]\n";
        ++i;
    }
    out << "  line: " << report_line(deck, m.line) << "\n";
}

void report_keywords(const Deck &deck, std::ostream &out) {
    uint32_t root = deck.file.store_header.keyword_root;
    if (root == 0) {
        out << "Keywords: none\n";
        return;
    }
    out << reader_format("Keywords (%zu, root page at %u)\n", deck.keywords.size(), root);
    // SIZE_MAX means that no page heading has been printed yet, so the first keyword always prints
    // one.
    size_t page = SIZE_MAX;
    for (const DeckKeyword &k : deck.keywords) {
        if (k.page != page) {
            const DeckKeywordPage &p = deck.keyword_pages[k.page];
            // A heading is printed whenever the page changes from one keyword to the next. If
            // keywords come from pages 0, 1, 0 and page 0 is the root, the headings are the root
            // page, the child page, then "root page, continued" in place of a second full root
            // heading.
            if (p.root && page != SIZE_MAX)
                out << "  root page, continued\n";
            else
                out << reader_format("  %s page at %u, %u bytes\n", p.root ? "root" : "child",
                                     p.position, p.record_length);
            page = k.page;
        }
        out << "    " << report_text(k.text) << " -> card " << report_card_label(deck, k.card);
        if (k.child != 0) out << reader_format("  (page at %u below)", k.child);
        out << "\n";
    }
}

bool report_blank(char c) { return c == ' ' || c == '\t'; }

// A link's file data as the viewer takes it: without the blanks around it.
std::string report_trimmed(const std::string &data) {
    // Moves both ends inwards over spaces and tabs. For two blanks, "a b" and one blank, from
    // stops at 2 and to at 5, which keeps the inner blank. Data of blanks only brings from up to
    // to and gives an empty string.
    size_t from = 0, to = data.size();
    while (from < to && report_blank(data[from])) ++from;
    while (to > from && report_blank(data[to - 1])) --to;
    return data.substr(from, to - from);
}

// Whether the file a link's data names is there, relative to the deck's
// directory (a name that starts with "/" as it stands): for $EXEC the
// program, the data's first word.
const char *report_file_state(const std::string &deck_dir, int16_t target, const std::string &data) {
    // Expects data already trimmed and not empty, as report_files passes it. A leading blank would
    // make the first word of $EXEC data empty, and an empty name would test the deck's directory
    // itself.
    std::string name = data;
    if (target == TARGET_EXEC) {
        // Cuts the arguments off, so "edit notes.txt" is looked up as "edit". Data of other
        // targets is kept whole, and a blank inside it counts as part of the file name.
        size_t end = 0;
        while (end < name.size() && !report_blank(name[end])) ++end;
        name.resize(end);
    }
    std::string path = name[0] == '/' ? name : deck_dir + "/" + name;
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts as "exists". Any failure of
    // stat gives "missing", including a directory on the way that may not be searched.
    if (::stat(path.c_str(), &st) != 0) return "missing";
    return S_ISREG(st.st_mode) ? "exists" : "not a file";
}

void report_files(const std::string &deck_dir, const std::string &where, const std::vector<GraphFile> &files,
                  std::ostream &out) {
    for (const GraphFile &f : files) {
        out << "  " << where << ": " << deck_target_name(f.target);
        const std::string data = report_trimmed(f.data);
        // Tested after trimming, so data made only of blanks is also reported as no file data and
        // never reaches the file lookup.
        if (data.empty())
            out << " (no file data)\n";
        else
            out << " " << report_text(data) << " (" << report_file_state(deck_dir, f.target, data) << ")\n";
    }
}

void report_list(const Deck &deck, const std::vector<uint16_t> &cards, std::ostream &out) {
    if (cards.empty()) out << "  none\n";
    for (uint16_t c : cards) out << "  " << report_card_label(deck, c) << "\n";
}

}  // namespace

std::string report_text(const std::string &bytes) {
    std::string out;
    for (char ch : bytes) {
        // Where char is signed, bytes of 80h and up would be negative and fail the range tests
        // below, so they are compared as unsigned.
        auto c = static_cast<unsigned char>(ch);
        // DEL (7Fh) is left out of both the plain and the code page range, so it prints as \x7F,
        // just as a line feed prints as \x0A.
        if (c >= 0x20 && c < 0x7F)
            out.push_back(static_cast<char>(c));
        else if (c >= 0x80)
            utf8_append(out, cp437_to_unicode(c));
        else
            out += reader_format("\\x%02X", c);
    }
    return out;
}

std::string report_name(const std::string &name) { return term_text_quote(name); }

std::string report_line(const Deck &deck, const DeckLine &line) {
    std::string out;
    for (const LineItem &item : line.items) {
        if (item.link)
            out += "[" + report_target(deck, item) + "|" + report_text(item.text) + "]";
        else
            out += report_text(item.text);
    }
    // A line that broke off keeps the items decoded so far and gets this mark at its end.
    if (!line.complete) out += " <no line feed>";
    return out;
}

void report_card(const Deck &deck, const DeckCard &card, std::ostream &out) {
    out << "Card " << card.number;
    if (!card.read) {
        out << reader_format(" (record at %u): not readable\n", card.position);
        return;
    }
    out << " \"" << report_text(card.name) << "\""
        << reader_format(" (record at %u, %u bytes)\n", card.position, card.record_length)
        << reader_format("  default link %u, width %u, %u lines\n", card.default_link, card.width,
                         card.line_count);
    // The card's header values above are still printed when the tree is damaged, since only the
    // lines depend on it.
    if (!deck.file.tree_ok) out << "  (lines not decoded: the code tree is damaged)\n";
    for (size_t i = 0; i < card.lines.size(); ++i)
        out << reader_format("  %3zu |", i + 1) << report_line(deck, card.lines[i]) << "\n";
}

void report_dump(const Deck &deck, std::ostream &out) {
    out << "Deck " << report_name(deck.path) << reader_format(" (%llu bytes)\n\n",
                                                  static_cast<unsigned long long>(deck.file.file_size));
    report_store_header(deck, out);
    out << "\n";
    report_deck_header(deck, out);
    out << "\n";
    report_menu(deck, out);
    for (const DeckCard &card : deck.cards) {
        out << "\n";
        report_card(deck, card, out);
    }
    out << "\n";
    report_keywords(deck, out);
}

// Builds the link graph once and prints each section from it. The graph's targets, specials and
// files are looked up by card number, while the menu's files are held apart and listed before
// those of the cards.
void report_links(const Deck &deck, std::ostream &out) {
    LinkGraph g = graph_build(deck);
    out << "Cards no link or keyword reaches:\n";
    report_list(deck, g.unreached, out);
    out << "Cards without any link:\n";
    report_list(deck, g.no_links, out);
    out << "Links of each card:\n";
    for (const DeckCard &card : deck.cards) {
        out << "  " << report_card_label(deck, card.number) << " ->";
        const auto &t = g.targets[card.number];
        const auto &s = g.specials[card.number];
        if (t.empty() && s.empty()) out << " nothing";
        for (size_t i = 0; i < t.size(); ++i)
            out << (i ? ", " : " ") << report_card_label(deck, t[i]);
        for (size_t i = 0; i < s.size(); ++i) {
            const char *name = deck_target_name(s[i]);
            // Special targets follow the card targets in the same list, so the first one needs a
            // comma only if a card was printed before it.
            out << (i || !t.empty() ? ", " : " ") << (name ? name : reader_format("#%d", s[i]));
        }
        out << "\n";
    }
    std::string deck_dir = std::filesystem::path(deck.path).parent_path().string();
    // A bare file name has no parent path. Without the ".", joining the empty directory with "/"
    // and a name would look in the root directory.
    if (deck_dir.empty()) deck_dir = ".";
    out << "Files the links name (relative to the deck's directory):\n";
    // Starts with the menu's files, so "none" is printed only when neither the menu nor a card
    // names a file.
    bool any = !g.menu_files.empty();
    report_files(deck_dir, "menu", g.menu_files, out);
    for (const DeckCard &card : deck.cards) {
        any = any || !g.files[card.number].empty();
        report_files(deck_dir, report_card_label(deck, card.number), g.files[card.number], out);
    }
    if (!any) out << "  none\n";
    out << "Cards whose name repeats an earlier card's (links reach the first):\n";
    if (g.repeated_names.empty()) out << "  none\n";
    for (const GraphRepeat &r : g.repeated_names)
        out << "  " << report_card_label(deck, r.card) << " repeats " << report_card_label(deck, r.first) << "\n";
}

void report_faults(const Deck &deck, std::ostream &out) {
    for (const DeckFault &f : deck.faults) out << "at " << f.position << ": " << f.text << "\n";
}

void report_check(const Deck &deck, std::ostream &out) {
    report_faults(deck, out);
    if (deck.faults.empty())
        out << report_name(deck.path) << ": sound\n";
    else
        out << report_name(deck.path) << ": " << deck.faults.size()
            << (deck.faults.size() == 1 ? " fault\n" : " faults\n");
}

int report_find_card(const Deck &deck, const std::string &which) {
    bool digits = !which.empty() && which.find_first_not_of("0123456789") == std::string::npos;
    // Five digits at most keeps stoul from throwing on a number too large for it. A number with no
    // such card falls through to the names, so "1988" can still find a card of that name in a deck
    // of 50 cards. Where both fit, the number wins.
    if (digits && which.size() <= 5) {
        unsigned long n = std::stoul(which);
        if (n < deck.cards.size()) return static_cast<int>(n);
    }
    // Searches in card order, so of several cards with the same name the first one is returned.
    for (const DeckCard &card : deck.cards)
        if (card.read && card.name.size() == which.size() &&
            deck_keyword_compare(card.name, which) == 0)
            return card.number;
    return -1;
}
