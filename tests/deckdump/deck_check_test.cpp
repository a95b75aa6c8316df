// The deck checker on damaged copies of a real deck: each structure a reader
// relies on is broken in turn and the fault must be named, with its position
// where that is exact. Sweeps over every byte and every truncation make sure
// no damaged file crashes or hangs the reader.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "deckdump/deck_check.h"
#include "deckwrite/store.h"
#include "tests/deckdump/deckdump_fixture.h"

namespace {

using fixture::TempDir;

// The ten lines with a one-digit number are 68 bytes and the other four 69, so the text is 956
// bytes before coding. The chain damages write into the second block of this card, so shortening
// the text can leave them nothing to break.
std::string long_lines() {
    std::string s;
    for (int i = 0; i < 14; ++i)
        s += "Line " + std::to_string(i) +
             " of the long card carries enough text to need a second block.\n";
    return s;
}

// Three cards; "long" takes several blocks; keywords on every card.
std::string base_source() {
    // Cards are numbered from 0 in source order: "first" is 0, "long" is 1 and "last" is 2. The
    // damage table relies on these numbers, on there being three cards, on "last" having a single
    // line and on "Long" being link 1 of the menu, so a change here has to be carried over there.
    return "#deck title Damage\n"
           "#menu !first!Home!  !long!Long!  !$quit!Quit!\n"
           "#card @first begin start\n"
           "Start here: !long!the long card! or !$FILE notes.txt!notes!.\n"
           "#end\n"
           "#card @long\n" +
           long_lines() +
           "Back to !first!!.\n"
           "#end\n"
           "#card last extra words\n"
           "The end.\n"
           "#end\n";
}

// Holds the deck in two forms: the raw bytes, which each damage copies and alters, and the loaded
// deck, which tells where the records to be damaged lie. The constructor checks no result, so a
// failed compile shows up as the empty path that the first test looks for.
struct Base {
    TempDir dir;
    std::string path;
    std::string bytes;
    Deck deck;  // the sound deck as loaded

    Base() {
        path = fixture::compile(dir, "base", base_source());
        bytes = fixture::read_file(path);
        deck_load(path, deck);
    }
};

// The deck is compiled once, on first use, and shared by the tests. Treat it as read-only: a
// change to its bytes or deck would carry over into later tests.
Base &base() {
    static Base b;
    return b;
}

// Offsets count from the start of the deck file. There is no range check, so the whole word has to
// lie inside the string.
void put16(std::string &b, size_t at, uint16_t v) { put_u16(reinterpret_cast<uint8_t *>(&b[at]), v); }
void put32(std::string &b, size_t at, uint32_t v) { put_u32(reinterpret_cast<uint8_t *>(&b[at]), v); }
uint16_t get16(const std::string &b, size_t at) {
    return get_u16(reinterpret_cast<const uint8_t *>(&b[at]));
}

// Loads a damaged copy; the deck must still be readable as a file.
void load_copy(const std::string &bytes, Deck &deck) {
    // Each call overwrites the same copy.dck. The load has to return RC_OK even for an empty or
    // random file, because damage is reported through the deck's fault list and not through the
    // return code. A failed assertion here leaves only this helper, and the calling test goes on.
    std::string path = base().dir / "copy.dck";
    fixture::write_file(path, bytes);
    ASSERT_EQ(deck_load(path, deck), RC_OK);
}

// Returns the first fault containing the text, or null when there is none. The pointer goes into
// the deck's own list, so it is good only while the deck lives and the list is unchanged.
const DeckFault *find_fault(const Deck &deck, const std::string &text) {
    for (const DeckFault &f : deck.faults)
        if (f.text.find(text) != std::string::npos) return &f;
    return nullptr;
}

// Adds a record to a copy of the deck through the store: its position.
uint32_t add_record(std::string &bytes, const std::string &data) {
    std::string path = base().dir / "grow.dck";
    fixture::write_file(path, bytes);
    RecordStore store;
    store_init(store, static_cast<int16_t>(DECK_DATA_START), 0);
    EXPECT_EQ(store_open(store, path, OPEN_UPDATE), RC_OK);
    int32_t pos = store_add(store, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_GT(pos, 0);
    // The store is closed before the file is read back, so that the new image holds all that the
    // store wrote.
    EXPECT_EQ(store_close(store), RC_OK);
    bytes = fixture::read_file(path);
    return static_cast<uint32_t>(pos);
}

// First data byte of a record whose first block holds its start.
uint32_t data_at(uint32_t record) { return record + BLOCK_HEADER_SIZE + 2; }

// Replaces card n's record by a new one (the leaf entry is patched).
void replace_card(std::string &bytes, uint16_t n, const std::string &record) {
    const Deck &d = base().deck;
    uint32_t pos = add_record(bytes, record);
    // The leaf page is n / INDEX_PAGE_ENTRIES and the remainder is the entry on it, so card 0 is
    // the first entry of leaf page 0. The positions come from the sound deck, which works only
    // because adding a record leaves the existing ones where they were. The old record stays in
    // the file, but the index no longer names it.
    put32(bytes, data_at(d.top_page[n / INDEX_PAGE_ENTRIES]) + (n % INDEX_PAGE_ENTRIES) * INDEX_ENTRY_SIZE,
          pos);
}

std::string coded_card(uint8_t default_link, const std::vector<std::string> &lines) {
    // The lines are coded with the sound deck's own code tree, since the copy keeps that tree and
    // is decoded with it. No line feed is added: callers put it at the end of each line, or leave
    // it off to get the fault for a missing one. The card name is fixed as "first", which suits
    // card 0.
    fixture::Coder coder(base().deck.file.tree);
    std::string coded;
    for (const std::string &l : lines) coded += coder.code(l);
    return fixture::card_record(default_link, 20, static_cast<uint16_t>(lines.size()), "first",
                                coded);
}

// One row of the damage table: the change is made in place and may also shorten or grow the bytes.
// A position of -1 means that only the text of the fault is compared.
struct Damage {
    const char *name;
    std::function<void(std::string &)> apply;
    std::string fault;      // text the fault must contain
    int64_t position = -1;  // exact position, when it is known
};

// A block begins with a length byte, a sync byte and the four-byte position of the next block. So
// card_pos(1) + 2 is the chain position in the first block of "long", and card_pos(1) + 256 + 2
// the one in its second block, which is taken to follow 256 bytes after the first.
uint32_t card_pos(int n) { return base().deck.cards[static_cast<size_t>(n)].position; }
uint32_t leaf_pos() { return base().deck.top_page[0]; }
uint32_t keyword_root() { return base().deck.file.store_header.keyword_root; }

// Expected texts and positions are worked out from the sound deck when the table is built, while
// the changes run later, each on its own copy.
std::vector<Damage> damages() {
    using B = std::string &;
    // Plain numbers are offsets in the deck file. The code tree has its count word at 160 and
    // four-byte entries of two child words from 162, so the second child of entry 3 is at 162 + 3
    // * 4 + 2 = 176. Setting the first child of entry 5, at 182, to 2 makes it point to an entry
    // that is not below it.
    return {
        // Header words.
        {"format mark", [](B b) { put16(b, 30, 0); }, "format_mark is 0x0000", 30},
        {"format version", [](B b) { put16(b, 28, 199); }, "format_version is 199", 28},
        {"no card index", [](B b) { put32(b, 8, 0); }, "index_root is 0", 8},
        {"no menu", [](B b) { put32(b, 50, 0); }, "menu_pos is 0", 50},
        {"card count", [](B b) { put16(b, 32, 4); }, "card_count is 4, the card index holds 3", 32},
        {"max card size", [](B b) { put16(b, 48, 7); }, "max_card_size is 7", 48},
        {"min width", [](B b) { put16(b, 36, 3); }, "min_width is 3", 36},
        {"window height", [](B b) { put16(b, 42, 99); }, "win_height 99 is outside 3 to 21", 42},
        {"window column", [](B b) { put16(b, 44, 80); }, "win_x 80 is outside -1 to 79", 44},
        {"deck too short", [](B b) { b.resize(20); }, "inside the store header", 20},
        {"deck cut", [](B b) { b.resize(b.size() - 3); }, "the deck is truncated", 4},
        // Code tree.
        {"tree count", [](B b) { put16(b, 160, 1000); }, "count word is 1000", 160},
        {"tree child out of range", [](B b) { put16(b, 162 + 3 * 4 + 2, 600); },
         "entry 3 has child word 600", 162 + 3 * 4 + 2},
        {"tree child 255", [](B b) { put16(b, 162, 255); }, "child word 255", 162},
        {"tree loop", [](B b) { put16(b, 162 + 5 * 4, 2); }, "entry 5 names entry 2, which is not below it",
         162 + 5 * 4},
        // Block chains.
        {"sync byte", [](B b) { b[1185] = 0; }, "menu record: block at 1184 has 0x00 where its sync byte",
         1185},
        {"chain loops on itself", [](B b) { put32(b, card_pos(1) + 2, card_pos(1)); }, "the chain loops",
         card_pos(1) + 2},
        {"chain loops back", [](B b) { put32(b, card_pos(1) + 256 + 2, card_pos(1)); },
         "the chain loops", card_pos(1) + 256 + 2},
        {"chain runs off the file", [](B b) { put32(b, card_pos(1) + 2, 1u << 20); },
         "beyond the end of the file", 1u << 20},
        {"chain into the fixed areas", [](B b) { put32(b, card_pos(1) + 2, 100); }, "fixed areas", 100},
        {"block shorter than its head", [](B b) { b[card_pos(0)] = 3; }, "shorter than its 6-byte head",
         card_pos(0)},
        {"chain shorter than its data", [](B b) { put16(b, card_pos(2) + 6, 60000); },
         "the chain ends after"},
        {"block cut by the end of the file", [](B b) { b.resize(b.size() - 3); }, "but the file ends at"},
        // Card index pages.
        {"leaf page length", [](B b) { put16(b, leaf_pos() + 6, 11); }, "data length 11 is not a multiple of 4",
         leaf_pos()},
        {"leaf entry into a record", [](B b) { put32(b, data_at(leaf_pos()) + 4, 1190); },
         "card 1: block at 1190 has"},
        {"leaf entries share a card", [](B b) { put32(b, data_at(leaf_pos()) + 8, card_pos(0)); },
         "card 2: block at " + std::to_string(card_pos(0)) + " is also part of card 0"},
        {"top page entry into the fixed areas",
         [](B b) { put32(b, data_at(base().deck.file.store_header.index_root), 7); },
         "card index leaf page 0: block position 7 lies in the fixed areas", 7},
        // Card records.
        {"card reserved byte", [](B b) { b[data_at(card_pos(2)) + 1] = 7; }, "reserved byte is 0x07"},
        {"card line count high", [](B b) { put16(b, data_at(card_pos(2)) + 4, 2); },
         "card 2 \"last\": the record ends after 1 of its 2 lines"},
        {"card line count low", [](B b) { put16(b, data_at(card_pos(1)) + 4, 3); }, "bytes after its last line"},
        {"line without its line feed", [](B b) { replace_card(b, 0, coded_card(0, {"abc"})); },
         "card 0 \"first\" line 1: the line runs out of data before its line feed"},
        {"link without 0x80", [](B b) { replace_card(b, 0, coded_card(0, {std::string("\x01\x01\0text\x03\n", 9)})); },
         "link has 0x74 where its 0x80 byte belongs"},
        {"link line ends inside", [](B b) {
             std::string l = fixture::link_bytes(1, "text");
             // The last byte of a link is its closing 0x03. Overwriting it with the line feed ends
             // the line while the link is still open.
             l.back() = '\n';
             replace_card(b, 0, coded_card(0, {l}));
         },
         "the line ends inside a link (no 0x03 byte)"},
        {"link target beyond the cards",
         [](B b) { replace_card(b, 0, coded_card(0, {fixture::link_bytes(500, "x") + "\n"})); },
         "link target 500 is neither a card (0 to 2)"},
        {"link target below the special ones",
         [](B b) { replace_card(b, 0, coded_card(0, {fixture::link_bytes(-12, "x") + "\n"})); },
         "link target -12"},
        {"file data too long",
         [](B b) { replace_card(b, 0, coded_card(0, {fixture::link_bytes(-9, "x", std::string(100, 'a')) + "\n"})); },
         "link file data is longer than 79 bytes"},
        {"default link out of range",
         [](B b) { replace_card(b, 0, coded_card(5, {fixture::link_bytes(1, "x") + "\n"})); },
         "default link 5, but the card has 1 links"},
        // Global menu.
        {"menu hot key", [](B b) { b[data_at(1184) + 2] = 0; }, "hot key of link 1 is 0x00, its text \"Long\" gives 0x26",
         data_at(1184) + 2},
        {"menu link count", [](B b) {
             fixture::Coder coder(base().deck.file.tree);
             std::string line = fixture::link_bytes(0, "Home") + fixture::link_bytes(-6, "Quit") + "\n";
             // The record starts with a link count of 1 and a single hot key byte, but the coded
             // line after them holds two links.
             uint32_t pos = add_record(b, std::string("\x01\x23", 2) + coder.code(line));
             put32(b, 50, pos);
         },
         "menu record: link count 1, but its line has 2 links"},
        // Keyword pages.
        {"keyword page entry count", [](B b) { put16(b, data_at(keyword_root()), 200); }, "200 entries need"},
        {"keyword text offset", [](B b) { put16(b, data_at(keyword_root()) + 2, 5000); },
         "entry 0: text offset 5000 points past the page"},
        {"keyword order", [](B b) {
             // A keyword page starts with its entry count word, followed by eight-byte entries:
             // text offset, card number and child page position. Swapping the text offsets of the
             // first two entries puts their keywords out of order and leaves their cards and
             // children alone.
             uint32_t e = data_at(keyword_root()) + 2;
             uint16_t first = get16(b, e);
             put16(b, e, get16(b, e + 8));
             put16(b, e + 8, first);
         },
         "out of ascending order"},
        {"keyword card", [](B b) { put16(b, data_at(keyword_root()) + 4, 999); }, "names card 999"},
        {"keyword child into a card", [](B b) { put32(b, data_at(keyword_root()) + 6, card_pos(0)); },
         "is also part of card 0"},
    };
}

TEST(DeckCheck, TheSoundDeckHasNoFaults) {
    ASSERT_FALSE(base().path.empty());
    EXPECT_TRUE(base().deck.faults.empty()) << fixture::fault_list(base().deck.faults);
    ASSERT_EQ(base().deck.cards.size(), 3u);
    // The damage below needs "long" to span blocks.
    EXPECT_GT(base().deck.cards[1].record_length, 2 * BLOCK_PAYLOAD);
}

TEST(DeckCheck, EachDamageIsNamed) {
    // With no faults in the sound deck, a fault found below must come from the damage.
    ASSERT_TRUE(base().deck.faults.empty());
    for (const Damage &d : damages()) {
        SCOPED_TRACE(d.name);
        std::string bytes = base().bytes;
        d.apply(bytes);
        Deck deck;
        load_copy(bytes, deck);
        const DeckFault *f = find_fault(deck, d.fault);
        EXPECT_NE(f, nullptr) << "wanted \"" << d.fault << "\" among\n" << fixture::fault_list(deck.faults);
        // A missing fault is recorded and the loop moves on, so one run shows every row that
        // fails.
        if (!f) continue;
        if (d.position >= 0) {
            EXPECT_EQ(f->position, static_cast<uint32_t>(d.position));
        }
    }
}

// A deck that shows no fault must be whole: every card read, every line
// decoded to its line feed, as many cards as the header says.
void expect_whole_when_sound(const Deck &deck) {
    // A deck with faults may be loaded in part, so nothing more is asked of it.
    if (!deck.faults.empty()) return;
    EXPECT_EQ(deck.cards.size(), deck.file.deck_header.card_count);
    EXPECT_TRUE(deck.menu.read);
    for (const DeckCard &card : deck.cards) {
        EXPECT_TRUE(card.read);
        EXPECT_EQ(card.lines.size(), card.line_count);
        for (const DeckLine &line : card.lines) EXPECT_TRUE(line.complete);
    }
}

TEST(DeckCheck, EveryByteDamagedLoadsSafely) {
    const std::string &pristine = base().bytes;
    size_t flagged = 0;
    for (size_t i = 0; i < pristine.size(); ++i) {
        for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}}) {
            // A byte that already has the value would leave the deck sound. A 0x00 byte is
            // therefore tried only as 0xFF, and the other way round.
            if (static_cast<uint8_t>(pristine[i]) == value) continue;
            std::string bytes = pristine;
            bytes[i] = static_cast<char>(value);
            Deck deck;
            load_copy(bytes, deck);
            SCOPED_TRACE("byte " + std::to_string(i));
            expect_whole_when_sound(deck);
            if (!deck.faults.empty()) ++flagged;
            // Stops at the first bad byte, also when the failure came from a helper, instead of
            // repeating it for thousands of copies.
            if (HasFailure()) return;
        }
    }
    // Most bytes matter to a reader; a checker that flags nothing is broken.
    EXPECT_GT(flagged, pristine.size());
}

TEST(DeckCheck, EveryTruncationIsAFault) {
    const std::string &pristine = base().bytes;
    // The full length is left out because that is the sound deck. Length 0 is included, so an
    // empty file has to load and show a fault too.
    for (size_t n = 0; n < pristine.size(); ++n) {
        Deck deck;
        load_copy(pristine.substr(0, n), deck);
        ASSERT_FALSE(deck.faults.empty()) << "cut to " << n << " bytes";
    }
}

TEST(DeckCheck, RandomBytesAreFaults) {
    // The fixed seed gives the same files on every run, so a failing round can be repeated.
    std::mt19937 rng(4);
    for (int round = 0; round < 40; ++round) {
        // Sizes run from 1 to 6000. One that does not exceed DECK_DATA_START has no room for
        // records after the fixed areas and stays fully random even in an odd round.
        size_t size = 1 + rng() % 6000;
        std::string bytes(size, '\0');
        for (char &c : bytes) c = static_cast<char>(rng());
        // Half the rounds keep the real fixed areas, so the reader gets as
        // far as the records.
        if (round % 2 && size > DECK_DATA_START)
            std::copy(base().bytes.begin(), base().bytes.begin() + DECK_DATA_START, bytes.begin());
        Deck deck;
        load_copy(bytes, deck);
        EXPECT_FALSE(deck.faults.empty()) << "round " << round;
    }
}

TEST(DeckCheck, ThirdKeywordLevelIsAFault) {
    std::string source;
    for (int c = 0; c < 3; ++c) {
        source += "#card c" + std::to_string(c);
        // The 180 keywords, keyword1000 to keyword1179, are dealt out in turn, 60 to a card: card
        // 0 gets 1000, 1003 and so on. That many are needed to fill more than one keyword page.
        for (int k = c; k < 180; k += 3) source += " keyword" + std::to_string(1000 + k);
        source += "\nText.\n#end\n";
    }
    TempDir dir;
    std::string path = fixture::compile(dir, "many", source);
    ASSERT_FALSE(path.empty());
    Deck sound;
    ASSERT_EQ(deck_load(path, sound), RC_OK);
    ASSERT_TRUE(sound.faults.empty()) << fixture::fault_list(sound.faults);
    // The damage needs a page below the root, and page 1 of the list is used as that page.
    ASSERT_GE(sound.keyword_pages.size(), 2u);
    std::string bytes = fixture::read_file(path);
    uint32_t child = sound.keyword_pages[1].position;
    // The 2 skips the entry count and the 4 skips the first entry's text offset and card number,
    // so the value lands in its child position. A second-level page then claims a page below
    // itself.
    put32(bytes, data_at(child) + 2 + 4, 12345);
    Deck deck;
    load_copy(bytes, deck);
    EXPECT_NE(find_fault(deck, "a third level"), nullptr) << fixture::fault_list(deck.faults);
}

}  // namespace
