// Deck checker: the whole deck read into a model, and the checks across it.
#include "deckdump/deck_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decklib/result_code.h"

namespace {

// Fills one Deck model from a file and records what disagrees in it. deck_load runs the checks in
// a fixed order because each uses what the earlier ones left: the index fills leaf_pages, the
// cards are listed from those pages, their number is handed to the card, menu and keyword readers,
// and the window check uses the decoded menu line. Disagreements go to deck.faults with a file
// position and do not change the return code, which tells only whether the file could be opened
// and read.
void check_fault(Deck &deck, uint32_t position, std::string text) {
    deck.faults.push_back(DeckFault{position, std::move(text)});
}

// A fault of the deck header field at `field` (a DH_OFF_ offset).
void check_header_fault(Deck &deck, size_t field, const std::string &text) {
    check_fault(deck, deck_header_at(field), "deck header: " + text);
}

// ---- card index ----------------------------------------------------------

void check_index(Deck &deck) {
    uint32_t root = deck.file.store_header.index_root;
    if (root == 0) return;  // reported with the header
    if (!reader_read_index_page(deck.file, root, "card index top page", deck.top_page, deck.faults))
        return;
    uint32_t card_count = deck.file.deck_header.card_count;
    // Rounds up to whole leaf pages: with 64 entries to a page, 130 cards need (130 + 63) / 64 = 3
    // leaves, 128 need 2 and 0 need none.
    size_t leaves = (card_count + INDEX_PAGE_ENTRIES - 1) / INDEX_PAGE_ENTRIES;
    if (deck.top_page.size() != leaves)
        check_fault(deck, root, reader_format("card index top page: %zu leaf pages, but card_count "
                                             "%u needs %zu", deck.top_page.size(), card_count,
                                             leaves));
    for (size_t i = 0; i < deck.top_page.size(); ++i) {
        std::vector<uint32_t> entries;
        std::string what = reader_format("card index leaf page %zu", i);
        // The result is not tested: whatever the leaf gave is judged and stored, so leaf_pages
        // keeps one element for each entry of the top page, an unreadable leaf included.
        reader_read_index_page(deck.file, deck.top_page[i], what, entries, deck.faults);
        bool last = i + 1 == deck.top_page.size();
        // A card's number is its place counted across the leaves, so a short page before the last
        // one would shift the number of every card after it.
        if (!last && entries.size() != INDEX_PAGE_ENTRIES)
            check_fault(deck, deck.top_page[i], reader_format("%s: %zu entries; every leaf page "
                                                             "but the last holds 64", what.c_str(),
                                                             entries.size()));
        if (last && entries.empty())
            check_fault(deck, deck.top_page[i], what + ": no entries");
        deck.leaf_pages.push_back(entries);
    }
}

// ---- cards ---------------------------------------------------------------

void check_card_default(Deck &deck, const DeckCard &card, const std::string &what) {
    // Link numbers start at 0: a card with 3 links may have default link 0 to 2, and 3 is a fault.
    // A card without links passes with whatever value it holds, since there is nothing to select.
    // The fault position skips the block's head and the record's 2-byte length word.
    size_t links = 0;
    for (const DeckLine &line : card.lines) links += reader_line_links(line);
    if (links > 0 && card.default_link >= links)
        check_fault(deck, card.position + BLOCK_HEADER_SIZE + 2,
                    reader_format("%s: default link %u, but the card has %zu links (0 to %zu)",
                                 what.c_str(), card.default_link, links, links - 1));
}

void check_card(Deck &deck, DeckCard &card) {
    DeckRecord record;
    if (!reader_read_card_head(deck.file, card, record, deck.faults)) return;
    // The lines are coded with the code tree, so a faulty tree leaves the card with its head only,
    // as does a spent decode budget. The default link is then not checked either, because the
    // number of links is not known.
    if (!deck.file.tree_ok || deck.budget.spent) return;
    uint16_t count = static_cast<uint16_t>(deck.cards.size());
    reader_read_card_lines(deck.file, record, count, card, deck.faults, deck.budget);
    check_card_default(deck, card, reader_format("card %u \"", card.number) + card.name + "\"");
}

// Lists every card before it reads the first one. check_card passes deck.cards.size() on as the
// card count, so that number has to be final by then: card 0 may well link to the last card.
void check_cards(Deck &deck) {
    for (const std::vector<uint32_t> &leaf : deck.leaf_pages)
        for (uint32_t position : leaf) {
            if (deck.cards.size() >= INDEX_MAX_CARDS) return;
            DeckCard card;
            card.number = static_cast<uint16_t>(deck.cards.size());
            card.position = position;
            deck.cards.push_back(card);
        }
    uint16_t card_count = deck.file.deck_header.card_count;
    if (card_count != deck.cards.size())
        check_header_fault(deck, DH_OFF_CARD_COUNT,
                           reader_format("card_count is %u, the card index holds %zu cards",
                                         card_count, deck.cards.size()));
    for (DeckCard &card : deck.cards) check_card(deck, card);
    uint32_t biggest = 0;
    // The largest record is known only when every card was read; one unread card might be the
    // largest, so max_card_size is then left unjudged. Records of 120, 300 and 250 bytes call for
    // 300, and a deck without cards for 0.
    bool all_read = true;
    for (const DeckCard &card : deck.cards) {
        biggest = std::max(biggest, card.record_length);
        all_read = all_read && card.read;
    }
    uint16_t max_size = deck.file.deck_header.max_card_size;
    if (all_read && max_size != biggest)
        check_header_fault(deck, DH_OFF_MAX_CARD_SIZE,
                           reader_format("max_card_size is %u, the largest card record is %u bytes",
                                         max_size, biggest));
}

// ---- global menu ---------------------------------------------------------

void check_menu_keys(Deck &deck) {
    // Compares the link count and the hot keys stored in the menu record with what its decoded
    // line gives. It needs a decoded line, which check_menu makes sure of.
    DeckMenu &menu = deck.menu;
    size_t links = reader_line_links(menu.line);
    if (links != menu.link_count)
        check_fault(deck, menu.position + BLOCK_HEADER_SIZE + 2,
                    reader_format("menu record: link count %u, but its line has %zu links",
                                 menu.link_count, links));
    // Counts links only, not items: hot key i belongs to the i-th link, and plain text between the
    // links has no key. The record may hold fewer keys than the line has links, so the loop stops
    // at the last key.
    size_t i = 0;
    for (const LineItem &item : menu.line.items) {
        if (!item.link) continue;
        if (i >= menu.hot_keys.size()) break;
        // The key follows from the first byte of the link's text, or from 0 when the text is
        // empty. The cast keeps bytes above 0x7F from turning negative where char is signed.
        uint8_t want = deck_hot_key(item.text.empty() ? 0 : static_cast<uint8_t>(item.text[0]));
        if (menu.hot_keys[i] != want)
            check_fault(deck, menu.hot_key_positions[i],
                        reader_format("menu record: hot key of link %zu is 0x%02X, its text "
                                     "\"%s\" gives 0x%02X", i, menu.hot_keys[i], item.text.c_str(),
                                     want));
        ++i;
    }
}

// Has to run after check_cards, whose final card count it passes to the menu reader.
void check_menu(Deck &deck) {
    uint16_t count = static_cast<uint16_t>(deck.cards.size());
    reader_read_menu(deck.file, count, deck.menu, deck.faults);
    if (deck.menu.has_line) check_menu_keys(deck);
}

// The header fields the menu and the window settings decide.
void check_window(Deck &deck) {
    const DeckHeader &h = deck.file.deck_header;
    size_t visible = deck.menu.has_line ? reader_line_visible(deck.menu.line) : 0;
    // Only a menu with links limits its default link: with 4 links the field may be 0 to 3.
    // Without links any value passes.
    if (deck.menu.read && deck.menu.link_count > 0 &&
        (h.menu_default_link < 0 || h.menu_default_link >= deck.menu.link_count))
        check_header_fault(deck, DH_OFF_MENU_DEFAULT_LINK,
                           reader_format("menu_default_link %d is not one of the menu's %u links",
                                         h.menu_default_link, deck.menu.link_count));
    // The minimum size can be derived only from a menu that is fully known: its line decoded to
    // the end, or a record of a single byte, taken as a menu without a line. A half-decoded line
    // would give a wrong width and a misleading fault.
    bool menu_known = deck.menu.read && ((deck.menu.has_line && deck.menu.line.complete) ||
                                         deck.menu.record_length == 1);
    // At least 7 characters are reckoned, plus 2: 20 visible characters give 22, while 3 or none
    // give 9.
    int want_width = static_cast<int>(std::max<size_t>(visible, 7)) + 2;
    int want_height = visible > 0 ? 7 : 5;
    if (menu_known && h.min_width != want_width)
        check_header_fault(deck, DH_OFF_MIN_WIDTH,
                           reader_format("min_width is %d; the menu's %zu visible characters give %d",
                                         h.min_width, visible, want_width));
    if (menu_known && h.min_height != want_height)
        check_header_fault(deck, DH_OFF_MIN_HEIGHT,
                           reader_format("min_height is %d; %s gives %d", h.min_height,
                                         visible > 0 ? "a menu line" : "no menu line", want_height));
    // A menu line takes 2 rows from the largest window, just as it adds 2 to the minimum height.
    // The range checks from here on do not depend on menu_known; where no line was decoded, the
    // wider limit of 23 applies.
    int max_height = visible > 0 ? 21 : 23;
    if (h.win_width < 1 || h.win_width > 78)
        check_header_fault(deck, DH_OFF_WIN_WIDTH,
                           reader_format("win_width %d is outside 1 to 78", h.win_width));
    if (h.win_height < 3 || h.win_height > max_height)
        check_header_fault(deck, DH_OFF_WIN_HEIGHT, reader_format("win_height %d is outside 3 to %d",
                                                                   h.win_height, max_height));
    // Both positions accept -1 besides the screen's columns 0 to 79 and rows 0 to 24.
    if (h.win_x < -1 || h.win_x > 79)
        check_header_fault(deck, DH_OFF_WIN_X, reader_format("win_x %d is outside -1 to 79", h.win_x));
    if (h.win_y < -1 || h.win_y > 24)
        check_header_fault(deck, DH_OFF_WIN_Y, reader_format("win_y %d is outside -1 to 24", h.win_y));
}

// ---- keyword table -------------------------------------------------------

void check_keywords(Deck &deck) {
    uint16_t count = static_cast<uint16_t>(deck.cards.size());
    reader_walk_keywords(deck.file, count, deck.keyword_pages, deck.keywords, deck.faults);
    // Compares neighbours only, which is enough to prove the whole order. Equal keywords pass, and
    // a table with one keyword or none has no pair to compare. The fault is placed at the later
    // keyword of the pair.
    for (size_t i = 1; i < deck.keywords.size(); ++i) {
        const DeckKeyword &a = deck.keywords[i - 1];
        const DeckKeyword &b = deck.keywords[i];
        if (deck_keyword_compare(a.text, b.text) > 0)
            check_fault(deck, b.position, reader_format("keyword table: \"%s\" follows \"%s\", out "
                                                       "of ascending order", b.text.c_str(),
                                                       a.text.c_str()));
    }
}

}  // namespace

// Expects a newly made Deck: faults, leaf pages and cards are appended to what is there, and the
// decode budget is not refilled.
int16_t deck_load(const std::string &path, Deck &deck) {
    deck.path = path;
    int16_t rc = reader_open(deck.file, path);
    if (rc != RC_OK) return rc;
    deck.file.claim_blocks = true;  // each record is read once
    reader_check_fixed(deck.file, deck.faults);
    // The index root, the card count and the code tree all come from the fixed areas, so when
    // these are cut short nothing after them is read; the faults already noted are the result.
    if (reader_fixed_whole(deck.file)) {
        check_index(deck);
        check_cards(deck);
        check_menu(deck);
        check_window(deck);
        check_keywords(deck);
    }
    reader_close(deck.file);
    return RC_OK;
}

std::string deck_load_error(const std::string &path, int16_t rc) {
    std::string text = rc_text(rc);
    if (rc != RC_OPEN) return text;
    // The reader says only that the file did not open; ask the system why, as
    // the reader's own checks would have found it.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return text + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return text + ": not a regular file";
    // Tried only after the file proved to be a regular one, since opening a FIFO for reading would
    // wait for a writer.
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return text + ": " + std::strerror(errno);
    close(fd);
    // The file opens now, so the system has no reason left to give and the result code's text
    // stands alone.
    return text;
}
