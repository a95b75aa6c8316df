// A deck as a static web site: the pages, the keyword page and the style sheet.
#include "deckdump/html_site.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>

#include "deckdump/deck_report.h"
#include "deckdump/html_text.h"
#include "deckdump/site_names.h"

namespace {

// $PREV goes back through the browser's history; without scripts, or with no
// page to go back to, the link leads to the first card.
constexpr const char *SITE_BACK_SCRIPT = "if (history.length > 1) { history.back(); return false; }";

// What a link does on a web page.
enum class SiteAction { Card, Home, Back, Next, Search, File, Program, Export, Text };

SiteAction site_action(int16_t target, size_t cards) {
    if (target >= 0) return static_cast<size_t>(target) < cards ? SiteAction::Card : SiteAction::Text;
    switch (target) {
    case TARGET_HOME: return SiteAction::Home;
    case TARGET_PREV: return SiteAction::Back;
    case TARGET_NEXT: return SiteAction::Next;
    case TARGET_SRCH: return SiteAction::Search;
    case TARGET_FILE: return SiteAction::File;
    case TARGET_EXEC: return SiteAction::Program;
    case TARGET_EXPT: return SiteAction::Export;
    default: return SiteAction::Text;  // $FWIN, $QUIT, $PGUP, $PGDN: nothing to do on a page
    }
}

struct SiteBuild {
    const Deck &deck;
    const SiteOptions &options;
    std::vector<std::string> pages;  // the page of each card
    std::string home;                // the first card's page
    std::string title;               // the deck title as HTML text
    std::map<std::string, std::string> file_hrefs;  // $FILE name: href, "" when shown as text
    std::string deck_root;  // the deck's folder, every link resolved ("" when it has none)
    std::map<std::string, std::string> copy_hrefs;  // real path below deck_root: its copy's href
    SiteCopyNames copy_names;
    Site site;
};

// How a link is marked besides its target: the one the viewer selects on
// entering the page, and the menu's hot key.
struct SiteMark {
    bool selected = false;
    std::string access_key;
};

// ---- links ---------------------------------------------------------------

void site_anchor(std::string &out, const std::string &href, const LineItem &item,
                 const SiteMark &mark, const char *onclick = nullptr) {
    out += "<a href=\"";
    html_append_text(out, href);
    out += '"';
    if (mark.selected) out += " class=\"default\"";
    if (!mark.access_key.empty()) out += " accesskey=\"" + mark.access_key + "\"";
    if (onclick) out += std::string(" onclick=\"") + onclick + "\"";
    out += '>';
    html_append_text(out, item.text);
    out += "</a>";
}

// Shown text with what the viewer would run or write in a tooltip.
void site_inert(std::string &out, const LineItem &item, const char *what) {
    out += "<span class=\"inert\" title=\"";
    html_append_text(out, std::string(what) + item.file_data);
    out += "\">";
    html_append_text(out, item.text);
    out += "</span>";
}

// Why a $FILE name cannot be a path inside the deck's folder, or null: it is
// empty, absolute, climbs out with "..", has an empty or "." step, or holds a
// control byte.
const char *site_file_refusal(const std::string &name) {
    if (name.empty()) return "names no file";
    if (name[0] == '/') return "is an absolute path";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string step = name.substr(start, end - start);
        if (step.empty() || step == ".") return "has an empty or \".\" step";
        if (step == "..") return "leads out of the deck's folder";
        start = end + 1;
    }
    for (char ch : name)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return "holds a control byte";
    return nullptr;
}

// The real path of a file the name leads to below the deck's real folder,
// or why there is none: no regular file is there, or the name leads out of
// the folder through a link.
const char *site_real_inside(const SiteBuild &b, const std::string &name, std::string &inside) {
    std::error_code failed;
    std::filesystem::path real = std::filesystem::canonical(b.options.deck_dir + "/" + name, failed);
    struct stat st;
    if (failed || b.deck_root.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "is no file in the deck's folder";
    std::string relative = real.lexically_relative(b.deck_root).generic_string();
    if (relative.empty() || relative == "." || relative == ".." || relative.compare(0, 3, "../") == 0)
        return "leads out of the deck's folder through a link";
    inside = relative;
    return nullptr;
}

// The href of the copy of the file at `inside`, one copy per file however
// many names lead to it.
std::string site_copy_href(SiteBuild &b, const std::string &inside) {
    auto [at, fresh] = b.copy_hrefs.try_emplace(inside);
    if (fresh) {
        std::string name = site_copy_name(b.copy_names, inside);
        b.site.copies.push_back(SiteCopy{b.deck_root, inside, name});
        at->second = html_href(name);
    }
    return at->second;
}

// The href of a $FILE link, found once per name: the copy inside the site, or
// the file in the deck's folder seen from the site's folder. "" (and a note
// naming the card, or the menu, where the name was first met) when the link is
// shown as text.
const std::string &site_file_href(SiteBuild &b, const std::string &name, size_t card, bool in_menu) {
    auto found = b.file_hrefs.find(name);
    if (found != b.file_hrefs.end()) return found->second;
    std::string &href = b.file_hrefs[name];
    std::string inside;
    const char *refusal = site_file_refusal(name);
    if (!refusal) refusal = site_real_inside(b, name, inside);
    if (refusal) {
        std::string where = !in_menu && card < b.deck.cards.size()
                                ? "card " + std::to_string(card) + " \"" +
                                      report_text(b.deck.cards[card].name) + "\""
                                : "the menu";
        b.site.notes.push_back("$FILE \"" + report_text(name) + "\" in " + where + " " + refusal +
                               "; its link is shown as text");
        return href;
    }
    if (b.options.copy_files) {
        href = site_copy_href(b, inside);
    } else {
        namespace fs = std::filesystem;
        fs::path from = fs::absolute(b.options.site_dir).lexically_normal();
        fs::path to = (fs::absolute(b.options.deck_dir) / name).lexically_normal();
        href = html_href(to.lexically_relative(from).generic_string());
    }
    return href;
}

// One link of a card (number `card`), or of the menu shown on that card's page
// (`card` is the number of cards on the keyword page).
void site_link(SiteBuild &b, std::string &out, const LineItem &item, size_t card, bool in_menu,
               const SiteMark &mark) {
    size_t cards = b.pages.size();
    switch (site_action(item.target, cards)) {
    case SiteAction::Card: site_anchor(out, b.pages[static_cast<size_t>(item.target)], item, mark); return;
    case SiteAction::Home: site_anchor(out, b.home, item, mark); return;
    case SiteAction::Back: site_anchor(out, b.home, item, mark, SITE_BACK_SCRIPT); return;
    case SiteAction::Search: site_anchor(out, SITE_KEYWORD_PAGE, item, mark); return;
    case SiteAction::Next:
        if (card + 1 < cards) {
            site_anchor(out, b.pages[card + 1], item, mark);
            return;
        }
        break;
    case SiteAction::File: {
        const std::string &href = site_file_href(b, item.file_data, card, in_menu);
        if (!href.empty()) {
            site_anchor(out, href, item, mark);
            return;
        }
        break;
    }
    case SiteAction::Program: site_inert(out, item, "Program: "); return;
    case SiteAction::Export: site_inert(out, item, "Export to: "); return;
    case SiteAction::Text: break;
    }
    html_append_text(out, item.text);
}

// A decoded line; `selected` counts down the links to the selected one. The
// menu's line comes with its hot keys.
void site_line(SiteBuild &b, std::string &out, const DeckLine &line, size_t card, long &selected,
               const std::vector<uint8_t> *hot_keys = nullptr) {
    size_t link = 0;
    for (const LineItem &item : line.items) {
        if (!item.link) {
            html_append_text(out, item.text);
            continue;
        }
        SiteMark mark;
        mark.selected = selected-- == 0;
        if (hot_keys && link < hot_keys->size()) mark.access_key = site_access_key((*hot_keys)[link]);
        site_link(b, out, item, card, hot_keys != nullptr, mark);
        ++link;
    }
}

// ---- pages ---------------------------------------------------------------

void site_page_head(const SiteBuild &b, std::string &out, const std::string &heading) {
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += heading + " - " + b.title;
    out += "</title>\n<link rel=\"stylesheet\" href=\"";
    out += SITE_STYLE_SHEET;
    out += "\">\n</head>\n<body>\n<a class=\"skip\" href=\"#card\">Skip to the card</a>\n";
    if (b.deck.menu.has_line) out += "<a class=\"skip\" href=\"#menu\">Skip to the menu</a>\n";
    out += "<div class=\"screen\">\n<div class=\"window\">\n<div class=\"frame\">\n<h1><span>";
    out += b.title;
    out += "</span></h1>\n";
}

// The menu bar and the end of the page. `selected` is the menu link the page
// selects, or -1.
void site_page_tail(SiteBuild &b, std::string &out, size_t card, long selected) {
    if (b.deck.menu.has_line) {
        out += "<nav id=\"menu\" class=\"menu\" aria-label=\"Menu\">\n<pre>";
        site_line(b, out, b.deck.menu.line, card, selected, &b.deck.menu.hot_keys);
        out += "</pre>\n</nav>\n";
    }
    out += "</div>\n</div>\n</div>\n</body>\n</html>\n";
}

size_t site_card_links(const DeckCard &card) {
    size_t links = 0;
    for (const DeckLine &line : card.lines) links += reader_line_links(line);
    return links;
}

// A card's page. The viewer selects the card's default link, or the menu's
// when the card has no link.
std::string site_card_page(SiteBuild &b, size_t number) {
    const DeckCard &card = b.deck.cards[number];
    bool own = site_card_links(card) > 0;
    std::string out;
    out.reserve(2 * card.record_length + 2048);  // the text grows with its markup
    site_page_head(b, out, html_text(card.name));
    // The line feed after <pre> is dropped by HTML parsers; this one is there
    // so that a card's first line, blank or not, is kept.
    out += "<main id=\"card\" class=\"client card\">\n<pre>\n";
    long selected = own ? card.default_link : -1;
    for (const DeckLine &line : card.lines) {
        site_line(b, out, line, number, selected);
        out += '\n';
    }
    out += "</pre>\n</main>\n";
    site_page_tail(b, out, number, own ? -1 : b.deck.file.deck_header.menu_default_link);
    return out;
}

// The group a keyword is listed under: its initial letter upper-cased, or
// "Other" for a keyword that starts with anything else.
std::string site_initial(const std::string &keyword) {
    char c = keyword.empty() ? 0 : keyword[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? std::string(1, c) : "Other";
}

bool site_same_name(const std::string &a, const std::string &b) {
    return deck_keyword_compare(a, b) == 0;
}

// The keyword table in its order (A to Z), grouped by initial, each keyword a
// link to its card, with the card's name when it is not the keyword itself.
std::string site_keyword_page(SiteBuild &b) {
    std::vector<std::pair<std::string, std::string>> groups;  // label, id
    for (const DeckKeyword &k : b.deck.keywords) {
        std::string label = site_initial(k.text);
        if (groups.empty() || groups.back().first != label)
            groups.emplace_back(label, "k-" + label + "-" + std::to_string(groups.size() + 1));
    }
    std::string out;
    site_page_head(b, out, "Keywords");
    out += "<main id=\"card\" class=\"client keywords\">\n<h2>Keywords</h2>\n";
    if (b.deck.keywords.empty()) out += "<p>This deck has no keywords.</p>\n";
    if (!groups.empty()) {
        out += "<p class=\"initials\">";
        for (size_t i = 0; i < groups.size(); ++i)
            out += (i ? " <a href=\"#" : "<a href=\"#") + groups[i].second + "\">" + groups[i].first + "</a>";
        out += "</p>\n";
    }
    size_t group = 0;
    for (size_t i = 0; i < b.deck.keywords.size(); ++i) {
        const DeckKeyword &k = b.deck.keywords[i];
        if (i == 0 || site_initial(b.deck.keywords[i - 1].text) != site_initial(k.text)) {
            if (i) out += "</ul>\n";
            out += "<h3 id=\"" + groups[group].second + "\">" + groups[group].first + "</h3>\n<ul>\n";
            ++group;
        }
        out += "<li>";
        LineItem item;
        item.text = k.text;
        if (k.card < b.pages.size()) {
            site_anchor(out, b.pages[k.card], item, SiteMark{});
            const std::string &name = b.deck.cards[k.card].name;
            if (!site_same_name(name, k.text)) out += " (" + html_text(name) + ")";
        } else {
            html_append_text(out, k.text);
        }
        out += "</li>\n";
    }
    if (!b.deck.keywords.empty()) out += "</ul>\n";
    out += "</main>\n";
    site_page_tail(b, out, b.pages.size(), b.deck.file.deck_header.menu_default_link);
    return out;
}

}  // namespace

std::string site_access_key(uint8_t hot_key) {
    if (hot_key == 0) return "";
    for (char c = 'a'; c <= 'z'; ++c)
        if (deck_hot_key(static_cast<uint8_t>(c)) == hot_key) return std::string(1, c);
    for (char c = '0'; c <= '9'; ++c)
        if (deck_hot_key(static_cast<uint8_t>(c)) == hot_key) return std::string(1, c);
    return "";
}

Site site_build(const Deck &deck, const SiteLook &look, const SiteOptions &options) {
    SiteBuild b{deck, options, {}, {}, {}, {}, {}, {}, {}, {}};
    std::error_code failed;
    b.deck_root = std::filesystem::canonical(options.deck_dir, failed).string();
    if (failed) b.deck_root.clear();
    std::vector<std::string> names;
    names.reserve(deck.cards.size());
    for (const DeckCard &card : deck.cards) names.push_back(card.name);
    b.pages = site_page_names(names);
    b.home = b.pages.empty() ? SITE_INDEX_PAGE : b.pages[0];
    const DeckHeader &h = deck.file.deck_header;
    std::string title(h.deck_title, strnlen(h.deck_title, DECK_TITLE_SIZE));
    b.title = html_text(title.empty() ? options.deck_name : title);

    for (size_t n = 0; n < deck.cards.size(); ++n)
        b.site.files.push_back(SiteFile{b.pages[n], site_card_page(b, n)});
    if (deck.cards.empty()) {
        std::string out;
        site_page_head(b, out, "No cards");
        out += "<main id=\"card\" class=\"client card\">\n<pre>\nThis deck has no cards.\n</pre>\n</main>\n";
        site_page_tail(b, out, 0, h.menu_default_link);
        b.site.files.push_back(SiteFile{SITE_INDEX_PAGE, out});
    } else {
        b.site.files.push_back(SiteFile{SITE_INDEX_PAGE, b.site.files[0].bytes});
    }
    b.site.files.push_back(SiteFile{SITE_KEYWORD_PAGE, site_keyword_page(b)});
    int columns = std::max<int>(h.win_width, 1);
    int rows = std::max<int>(h.win_height, 1);
    b.site.files.push_back(SiteFile{SITE_STYLE_SHEET, site_style_sheet(look, columns, rows)});
    return std::move(b.site);
}
