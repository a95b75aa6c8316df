// Fuzz target: the read side of a deck. Input: the bytes of a deck file.
//
// First deckdump's checker loads the whole deck through the deck reader, and
// every report deckdump prints is made from what it found (dump, each card,
// link graph, faults). Then the deck reader goes the way a viewer goes: the
// fixed areas, the menu, every card by number through the card index, the
// keyword table and a lookup of each keyword. Last decklib's lower reads: the
// store header, the deck header, the code tree, the menu record, every card
// with its coded lines, and the keyword pages two levels down. Any bytes must
// be turned away with a result code or a fault, never read out of bounds; and
// what a read does return must agree with the lengths the file gives.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/link_graph.h"
#include "deckwrite/card_index.h"
#include "decklib/deck_format.h"
#include "decklib/deck_reader.h"
#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"
#include "tests/support/line_oracle.h"

namespace {

std::string deck_path;

[[noreturn]] void fault(const char *what) {
    std::fprintf(stderr, "deck_fuzz: %s\n", what);
    std::abort();
}

void remove_deck() { ::unlink(deck_path.c_str()); }

// A record through both forms of store_read_record; they must agree with each
// other and with store_record_length. Position 0 names no record.
bool read_record(RecordStore &store, uint32_t pos, std::vector<uint8_t> &data) {
    data.clear();
    if (pos == 0) return false;
    int16_t rc = store_read_record(store, pos, data);
    int32_t length = store_record_length(store, pos);
    if (rc == 0 && (length < 0 || data.size() != static_cast<size_t>(length))) fault("record length disagrees with its data");
    if (rc == 0 && data.size() > MAX_RECORD_DATA) fault("record longer than a record can be");
    uint8_t small[64];
    uint16_t got = 0;
    int16_t rc_small = store_read_record(store, pos, small, sizeof small, got);
    if (rc == 0 && data.size() <= sizeof small && (rc_small != 0 || got != data.size() || std::memcmp(small, data.data(), got) != 0))
        fault("bounded read disagrees with the vector read");
    return rc == 0;
}

void decode_lines(const HuffTree &tree, const std::vector<uint8_t> &data, size_t at, unsigned count) {
    std::vector<uint8_t> line;
    for (unsigned i = 0; i < count && at < data.size(); i++) {
        size_t used = 0;
        int32_t n = oracle_decode_line(tree, data.data() + at, data.size() - at, line, used);
        if (n < 0) return;
        if (used == 0 || used > data.size() - at || line.size() != static_cast<size_t>(n) || line.back() != LINE_END)
            fault("decoded line disagrees with what it used");
        at += used;
    }
}

void read_keyword_page(RecordStore &store, uint32_t pos, int depth) {
    std::vector<uint8_t> page;
    if (!read_record(store, pos, page) || page.size() < KEYWORD_COUNT_SIZE) return;
    unsigned n = get_u16(page.data());
    for (unsigned i = 0; i < n && deck_keyword_entry_at(i + 1) <= page.size(); i++) {
        KeywordPageEntry e;
        deck_get_keyword_entry(page.data() + deck_keyword_entry_at(i), e);
        size_t text = deck_keyword_texts_at(n) + e.text_offset;
        if (text < page.size() && !std::memchr(page.data() + text, 0, page.size() - text)) continue;
        if (e.child != 0 && depth == 0) read_keyword_page(store, e.child, 1);
    }
}

// The deck reader as a viewer uses it; what it calls whole must be whole.
void read_as_viewer() {
    auto deck = std::make_unique<DeckFile>();
    DeckFaults faults;
    if (reader_open(*deck, deck_path) != RC_OK) return;
    reader_check_fixed(*deck, faults);
    if (reader_fixed_whole(*deck)) {
        const uint16_t count = deck->deck_header.card_count;
        DeckMenu menu;
        if (reader_read_menu(*deck, count, menu, faults) && !(menu.read && (menu.record_length == 1 || menu.line.complete)))
            fault("a menu read whole without its line");
        if (menu.hot_keys.size() != menu.hot_key_positions.size()) fault("hot keys without their positions");
        for (unsigned n = 0; n < count && n < INDEX_MAX_CARDS; n++) {
            DeckCard card;
            if (!reader_load_card(*deck, static_cast<uint16_t>(n), card, faults)) continue;
            if (!card.read || card.lines.size() != card.line_count) fault("a card read whole without all its lines");
            for (const DeckLine &line : card.lines)
                if (!line.complete) fault("a card read whole with a line cut short");
        }
        std::vector<DeckKeywordPage> pages;
        std::vector<DeckKeyword> keywords;
        reader_walk_keywords(*deck, count, pages, keywords, faults);
        DeckKeywordPage root_page;
        std::vector<DeckKeyword> root, below;
        reader_keyword_root(*deck, count, root_page, root, faults);
        auto page_below = [&](size_t group) -> const std::vector<DeckKeyword> & {
            DeckKeywordPage page;
            reader_keyword_child(*deck, root[group], count, page, below, faults);
            return below;
        };
        for (const DeckKeyword &k : keywords) {
            if (k.page >= pages.size()) fault("a keyword of no page");
            size_t group = 0, item = 0;
            if (!reader_find_keyword(root, page_below, k.text, false, group, item)) continue;
            if (group >= root.size() || item > below.size()) fault("a keyword lookup found no place");
            const DeckKeyword &found = item == 0 ? root[group] : below[item - 1];
            if (deck_keyword_compare(found.text, k.text) != 0) fault("a keyword lookup found another keyword");
        }
    }
    for (const DeckFault &f : faults)
        if (f.text.empty()) fault("a fault without its text");
    reader_close(*deck);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/deck_fuzz_deckXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fault("cannot make a private file");
    ::close(fd);
    deck_path = pattern;
    std::atexit(remove_deck);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FILE *f = std::fopen(deck_path.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) fault("cannot write the deck");

    {
        auto deck = std::make_unique<Deck>();
        if (deck_load(deck_path, *deck) == 0) {
            std::ostringstream out;
            report_dump(*deck, out);
            for (const DeckCard &card : deck->cards) report_card(*deck, card, out);
            report_links(*deck, out);
            report_faults(*deck, out);
            LinkGraph graph = graph_build(*deck);
            if (graph.targets.size() != deck->cards.size()) fault("link graph and cards disagree");
        }
    }

    read_as_viewer();

    RecordStore store;
    store_init(store, DECK_DATA_START, 0);
    if (store_open(store, deck_path, OPEN_READONLY) != 0) return 0;
    (void)deck_check_format(store.header);
    DeckHeader header;
    HuffTree tree;
    bool have_tree = deck_read_header(store.file, header) == 0 && oracle_read_tree(store.file, tree) == 0;

    std::vector<uint8_t> record;
    if (read_record(store, header.menu_pos, record) && have_tree && !record.empty()) {
        size_t line_at = MENU_OFF_HOT_KEYS + record[MENU_OFF_LINK_COUNT];
        if (line_at < record.size()) decode_lines(tree, record, line_at, 1);
    }

    CardIndex index;
    index_init(index, store);
    if (page_load(index.top, store.header.index_root) == 0) {
        for (unsigned n = 0; n < header.card_count; n++) {
            int32_t pos = index_lookup(index, static_cast<uint16_t>(n));
            if (pos == RC_BOUNDS) break;
            if (pos <= 0 || !read_record(store, static_cast<uint32_t>(pos), record) || record.size() <= CARD_HEADER_SIZE)
                continue;
            CardHeader card;
            deck_get_card_header(record.data(), card);
            const void *name_end = std::memchr(record.data() + CARD_OFF_NAME, 0, record.size() - CARD_OFF_NAME);
            if (name_end && have_tree)
                decode_lines(tree, record, static_cast<const uint8_t *>(name_end) - record.data() + 1u, card.line_count);
        }
    }
    if (store.header.keyword_root != 0) read_keyword_page(store, store.header.keyword_root, 0);
    store_close(store);
    return 0;
}
