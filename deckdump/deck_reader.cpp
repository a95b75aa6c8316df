// Deck reader: chains, the code tree and coded lines of an untrusted deck.
#include "deckdump/deck_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "decklib/le.h"
#include "decklib/result_code.h"

// Opens a deck, checks its fixed areas, gathers records from their block chains and decodes the
// coded lines in them. The calls build on one another: reader_open fills deck.fixed and both
// headers, reader_check_fixed judges them and loads the code tree, reader_read_record joins a
// chain's data, and reader_decode_line walks the tree over that data. A line may be decoded only
// while tree_ok is true, because the walk relies on the checked shape of the tree. Faults are
// appended to the caller's list, and the segments kept with each record turn data offsets back
// into file positions for them.
std::string reader_format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second pass needs a copy, taken before
    // that call.
    va_copy(again, args);
    // Writes nothing and only measures the text. A negative length, meaning a format error, ends
    // in an empty string below.
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    // The extra byte is for the NUL that vsnprintf writes, which lands on the string's own
    // terminator.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

namespace {

constexpr size_t LENGTH_WORD = 2;
// A binary tree with 256 leaves, one for each byte value, has 255 inner entries; at two 2-byte
// child words each they take 1020 bytes, the value the count word must have.
constexpr size_t TREE_ENTRIES = 255;
constexpr size_t TREE_FAULTS_SHOWN = 8;

void reader_fault(std::vector<Fault> &faults, uint32_t position, std::string text) {
    faults.push_back(Fault{position, std::move(text)});
}

// The part of the fixed areas a file that ends at `size` ends inside.
const char *reader_fixed_area(size_t size) {
    // Asked only for files that end before the code tree does, so the last area needs no test of
    // its own.
    if (size < DECK_HEADER_POS) return "the store header";
    if (size < DECK_HEADER_POS + DECK_HEADER_SIZE) return "the deck header";
    return "the code tree";
}

// Each field is judged on its own, so one bad header can give several faults. The numbers passed
// as positions are the fields' offsets in the file.
void reader_check_store_header(const DeckFile &deck, std::vector<Fault> &faults) {
    const StoreHeader &h = deck.store_header;
    if (h.format_mark != FORMAT_MARK)
        reader_fault(faults, 30, reader_format("store header: format_mark is 0x%04X, not 0x8000: "
                                               "not a finished deck", h.format_mark));
    if (h.format_version != FORMAT_VERSION)
        reader_fault(faults, 28, reader_format("store header: format_version is %u, not 200",
                                               h.format_version));
    // data_end may lie before the end of the file, so bytes after it are no fault. A data_end of
    // 5000 in a file of 4096 bytes is reported as a truncated deck.
    if (h.data_end < DECK_DATA_START)
        reader_fault(faults, 4, reader_format("store header: data_end %u lies before the record "
                                              "area at 1184", h.data_end));
    else if (h.data_end > deck.file_size)
        reader_fault(faults, 4, reader_format("store header: data_end is %u but the file ends at "
                                              "%llu: the deck is truncated", h.data_end,
                                              static_cast<unsigned long long>(deck.file_size)));
    // free_head equal to data_end passes first, even if data_end itself is wrong; otherwise one
    // bad data_end would be reported twice.
    if (h.free_head != h.data_end && (h.free_head < DECK_DATA_START || h.free_head > h.data_end))
        reader_fault(faults, 0, reader_format("store header: free_head %u lies outside the record "
                                              "area 1184 to data_end %u", h.free_head, h.data_end));
    if (h.index_root == 0)
        reader_fault(faults, 8, "store header: index_root is 0: the deck has no card index");
}

void reader_check_deck_header(const DeckFile &deck, std::vector<Fault> &faults) {
    const DeckHeader &d = deck.deck_header;
    if (d.card_count > 4096)
        reader_fault(faults, 32, reader_format("deck header: card_count %u is over the 4096 cards "
                                               "a deck can index", d.card_count));
    if (d.menu_pos == 0)
        reader_fault(faults, 50, "deck header: menu_pos is 0: the deck has no global menu");
    // Only the last byte of the title field has to be NUL; a shorter title ends earlier. An index
    // into deck.fixed is also the file position, as the buffer is read from offset 0.
    if (deck.fixed[54 + DECK_TITLE_SIZE - 1] != 0)
        reader_fault(faults, 54 + DECK_TITLE_SIZE - 1,
                     "deck header: deck_title has no terminating NUL in its last byte");
}

// Marks the leaves and entries already named as a child, so that a second parent is noticed. The
// faults are collected here and not in the caller's list, because the tree is judged by all of
// them while only the first few are passed on.
struct TreeCheck {
    bool leaf_seen[HUFF_SYMBOLS] = {};
    bool entry_seen[TREE_ENTRIES] = {};
    std::vector<Fault> faults;
};

// A child word from 0 to 254 names another entry, and one from 256 to 511 is the leaf of byte word
// - 256, so 321 stands for byte 0x41. A word that is refused marks nothing, and what it should
// have named may therefore be reported again as missing.
void reader_check_child(TreeCheck &tc, size_t entry, uint16_t word, uint32_t at) {
    if (word == 255 || word > 511) {
        reader_fault(tc.faults, at, reader_format("code tree: entry %zu has child word %u, which "
                                                  "is neither an entry (0-254) nor a leaf "
                                                  "(256-511)", entry, word));
    } else if (word < 255) {
        // A child must have a higher number than its parent. This rules out cycles and bounds the
        // walk in reader_symbol; it also means that no word can name entry 0, the root.
        if (word <= entry)
            reader_fault(tc.faults, at, reader_format("code tree: entry %zu names entry %u, which "
                                                      "is not below it", entry, word));
        else if (tc.entry_seen[word])
            reader_fault(tc.faults, at, reader_format("code tree: entry %u has two parents", word));
        else
            tc.entry_seen[word] = true;
    } else if (tc.leaf_seen[word - 256]) {
        reader_fault(tc.faults, at, reader_format("code tree: the leaf of byte 0x%02X appears twice",
                                                  word - 256));
    } else {
        tc.leaf_seen[word - 256] = true;
    }
}

// Loads the child words into deck.tree while it checks them, faulty ones included, so the tree may
// be used only when tree_ok comes out true.
void reader_check_tree(DeckFile &deck, std::vector<Fault> &faults) {
    const uint8_t *bytes = deck.fixed + CODE_TREE_POS;
    uint16_t count = get_u16(bytes);
    if (count != CODE_TREE_COUNT) {
        reader_fault(faults, CODE_TREE_POS, reader_format("code tree: count word is %u, not 1020",
                                                          count));
        // tree_ok stays false here, as reader_check_fixed set it before the call.
        return;
    }
    TreeCheck tc;
    tc.entry_seen[0] = true;  // the root
    for (size_t e = 0; e < TREE_ENTRIES; ++e) {
        for (int side = 0; side < 2; ++side) {
            // Skips the 2-byte count word, then 4 bytes for each entry: the second child of entry
            // 3 lies at 2 + 12 + 2 = 16 bytes into the tree.
            uint32_t at = static_cast<uint32_t>(CODE_TREE_POS + 2 + e * 4 + side * 2);
            uint16_t word = get_u16(deck.fixed + at);
            deck.tree.child[e][side] = word;
            reader_check_child(tc, e, word, at);
        }
    }
    // Being named once is enough to be reached: each parent has a lower number than its child, so
    // the parents lead down to entry 0. A good tree spends its 510 child words exactly on 254
    // entries and 256 leaves.
    for (size_t e = 0; e < TREE_ENTRIES; ++e)
        if (!tc.entry_seen[e])
            reader_fault(tc.faults, CODE_TREE_POS, reader_format("code tree: entry %zu is not "
                                                                 "reached from the root", e));
    for (int b = 0; b < HUFF_SYMBOLS; ++b)
        if (!tc.leaf_seen[b])
            reader_fault(tc.faults, CODE_TREE_POS,
                         reader_format("code tree: byte 0x%02X has no leaf", b));
    // Decided on the whole list before it is shortened. With 20 faults the caller gets 8 of them
    // and one line for the other 12.
    deck.tree_ok = tc.faults.empty();
    // A tree of random bytes is wrong everywhere; the first faults say enough.
    size_t shown = std::min(tc.faults.size(), TREE_FAULTS_SHOWN);
    faults.insert(faults.end(), tc.faults.begin(), tc.faults.begin() + static_cast<long>(shown));
    if (tc.faults.size() > shown)
        reader_fault(faults, CODE_TREE_POS,
                     reader_format("code tree: %zu more faults", tc.faults.size() - shown));
}

// Appends up to `take` bytes of a block's payload to the record's data.
void reader_take(DeckRecord &record, const uint8_t *payload, uint32_t file_position, size_t take) {
    // An empty piece leaves no segment, so every segment covers at least one byte.
    if (take == 0) return;
    // The segment has to be noted before the bytes are added, as its data offset is the size of
    // the data so far.
    record.segments.push_back(RecordSegment{static_cast<uint32_t>(record.data.size()),
                                            file_position, static_cast<uint32_t>(take)});
    record.data.insert(record.data.end(), payload, payload + take);
}

// Reads one block of a chain; a fault and false when it cannot be used.
bool reader_block(DeckFile &deck, uint32_t p, const std::string &what, StoreBlock &block,
                  uint32_t &next, int32_t &payload, std::vector<Fault> &faults) {
    // Both range checks come before the read, so that a position taken from the file is never read
    // from the fixed areas or from beyond the end.
    if (p < DECK_DATA_START) {
        reader_fault(faults, p, reader_format("%s: block position %u lies in the fixed areas "
                                              "before 1184", what.c_str(), p));
        return false;
    }
    if (p >= deck.file_size) {
        reader_fault(faults, p, reader_format("%s: block position %u lies beyond the end of the "
                                              "file at %llu", what.c_str(), p,
                                              static_cast<unsigned long long>(deck.file_size)));
        return false;
    }
    // A block belongs to one record only, and the fault names the record that claimed it first.
    // Nothing here gives a claim back, so reading the same record a second time is reported too.
    auto owner = deck.block_owner.find(p);
    if (owner != deck.block_owner.end()) {
        reader_fault(faults, p, reader_format("%s: block at %u is also part of %s", what.c_str(), p,
                                              owner->second.c_str()));
        return false;
    }
    // Claimed before the read, so a block that turns out to be unusable still counts as taken.
    deck.block_owner.emplace(p, what);
    // Gives the number of payload bytes, or a negative result code that the branches below turn
    // into a fault.
    payload = store_read_block(deck.store, p, next, block);
    if (payload == RC_NO_SYNC) {
        // The sync byte is the second byte of the block, hence p + 1.
        reader_fault(faults, p + 1, reader_format("%s: block at %u has 0x%02X where its sync byte "
                                                  "0xFD belongs", what.c_str(), p, block[1]));
    } else if (payload == RC_IO) {
        // The first byte of a block holds its whole length less one: 63 there means a block of 64
        // bytes, head included.
        reader_fault(faults, p, reader_format("%s: block at %u is %u bytes long but the file ends "
                                              "at %llu", what.c_str(), p, block[0] + 1u,
                                              static_cast<unsigned long long>(deck.file_size)));
    } else if (payload == RC_MISMATCH) {
        reader_fault(faults, p, reader_format("%s: block at %u is %u bytes long, shorter than its "
                                              "6-byte head", what.c_str(), p, block[0] + 1u));
    } else if (payload < 0) {
        reader_fault(faults, p, reader_format("%s: block at %u cannot be read: %s", what.c_str(), p,
                                              rc_text(payload)));
    }
    if (payload < 0) return false;
    // Reckoned in 64 bits, since a position near the top of the 32-bit range would wrap. A block
    // at 1184 whose first byte is 63 ends at 1248.
    uint64_t end = static_cast<uint64_t>(p) + block[0] + 1;
    // Noted but not refused: the block was read whole, so the chain goes on through it.
    if (end > deck.store_header.data_end)
        reader_fault(faults, p, reader_format("%s: block at %u ends at %llu, beyond data_end %u",
                                              what.c_str(), p, static_cast<unsigned long long>(end),
                                              deck.store_header.data_end));
    return true;
}

}  // namespace

// The names stand in the order of the targets from -1 down, so -1 picks element 0, $FWIN, and -9
// picks element 8, $FILE. Card numbers and targets below the lowest give null.
const char *reader_target_name(int16_t target) {
    static const char *const names[] = {"$FWIN", "$HOME", "$PREV", "$NEXT", "$SRCH", "$QUIT",
                                        "$PGUP", "$PGDN", "$FILE", "$EXEC", "$EXPT"};
    if (target >= 0 || target < TARGET_LOWEST) return nullptr;
    return names[-target - 1];
}

bool reader_target_has_file(int16_t target) {
    return target == TARGET_FILE || target == TARGET_EXEC || target == TARGET_EXPT;
}

int16_t reader_open(DeckFile &deck, const std::string &path) {
    struct stat st {};
    // Tested before the store opens the path, so directories, devices and FIFOs are turned away
    // unopened.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return RC_OPEN;
    store_init(deck.store, static_cast<int16_t>(DECK_DATA_START), 0);
    if (store_open(deck.store, path, OPEN_READONLY) != RC_OK) return RC_OPEN;
    deck.file_size = static_cast<uint64_t>(st.st_size);
    // A file shorter than the fixed areas is no error here: fixed_read keeps the number of bytes
    // that came, and reader_check_fixed reports it. The header values decoded below mean something
    // only once that check has found the areas whole.
    int32_t n = uf_transfer(deck.store.file, UF_READ, deck.fixed, DECK_DATA_START, 0);
    if (n < 0) {
        // The caller closes only a deck that was opened successfully, so the store has to be
        // closed here.
        reader_close(deck);
        return RC_IO;
    }
    deck.fixed_read = static_cast<size_t>(n);
    deck_get_store_header(deck.fixed, deck.store_header);
    deck_get_header(deck.fixed + DECK_HEADER_POS, deck.deck_header);
    deck.store.header = deck.store_header;
    return RC_OK;
}

void reader_close(DeckFile &deck) { store_close(deck.store); }

void reader_check_fixed(DeckFile &deck, std::vector<Fault> &faults) {
    // Cleared first, so that each early way out leaves the tree marked as unusable.
    deck.tree_ok = false;
    if (deck.fixed_read < CODE_TREE_POS + CODE_TREE_SIZE) {
        reader_fault(faults, static_cast<uint32_t>(deck.fixed_read),
                     reader_format("the file ends at %zu, inside %s: it is not a deck or it is "
                                   "truncated", deck.fixed_read, reader_fixed_area(deck.fixed_read)));
        return;
    }
    reader_check_store_header(deck, faults);
    reader_check_deck_header(deck, faults);
    reader_check_tree(deck, faults);
}

// Finds the segment holding the offset: with a segment of 50 bytes from data offset 100 at file
// position 2000, offset 120 gives 2020. An offset past the data has no segment and gives the
// record's own position.
uint32_t reader_data_position(const DeckRecord &record, size_t offset) {
    for (const RecordSegment &s : record.segments)
        if (offset >= s.data_offset && offset < s.data_offset + s.count)
            return s.file_position + static_cast<uint32_t>(offset - s.data_offset);
    return record.position;
}

// Follows the chain to its end and returns true only when all the data announced by the length
// word was gathered. On false a fault has been noted, and the record keeps what was collected up
// to then.
bool reader_read_record(DeckFile &deck, uint32_t position, const std::string &what,
                        DeckRecord &record, std::vector<Fault> &faults) {
    record = DeckRecord{};
    record.position = position;
    std::set<uint32_t> visited;
    bool have_length = false;
    StoreBlock block;
    uint32_t p = position;
    for (;;) {
        uint32_t next = 0;
        int32_t payload = 0;
        if (!reader_block(deck, p, what, block, next, payload, faults)) return false;
        visited.insert(p);
        record.blocks += 1;
        const uint8_t *data = block.data() + BLOCK_HEADER_SIZE;
        size_t size = static_cast<size_t>(payload);
        uint32_t at = p + static_cast<uint32_t>(BLOCK_HEADER_SIZE);
        // The length word is taken from the first block with at least 2 payload bytes; a smaller
        // one before it is reported and passed over. The file position moves on with the data
        // pointer, so that the segments point at data bytes and not at the length word.
        if (!have_length && size >= LENGTH_WORD) {
            record.stored_length = get_u16(data);
            have_length = true;
            data += LENGTH_WORD;
            size -= LENGTH_WORD;
            at += LENGTH_WORD;
        } else if (!have_length) {
            reader_fault(faults, p, reader_format("%s: block at %u has no room for the record's "
                                                  "length word", what.c_str(), p));
        }
        // Stops at the stored length, so surplus bytes in the blocks are left out, and the
        // subtraction cannot go below zero. With a length of 100 and two blocks of 60 payload
        // bytes, the first gives 58 and the second 42.
        if (have_length)
            reader_take(record, data, at,
                        std::min(size, record.stored_length - record.data.size()));
        if (next == 0) break;
        // Tested before the next block is read; otherwise reader_block would report the block as
        // part of this same record instead of naming the loop. The fault points at p + 2, the link
        // to the next block.
        if (visited.count(next) != 0) {
            reader_fault(faults, p + 2, reader_format("%s: block at %u links back to block %u: the "
                                                      "chain loops", what.c_str(), p, next));
            return false;
        }
        p = next;
    }
    if (!have_length) return false;
    // Only reported: a record that is too long but has all its data still counts as complete.
    if (record.stored_length > MAX_RECORD_DATA)
        reader_fault(faults, position + BLOCK_HEADER_SIZE,
                     reader_format("%s: data length %u is over the 65533 bytes a record holds",
                                   what.c_str(), record.stored_length));
    if (record.data.size() < record.stored_length) {
        // By now p is the last block of the chain, the place where the data stopped.
        reader_fault(faults, p, reader_format("%s: the chain ends after %zu of its %u data bytes",
                                              what.c_str(), record.data.size(),
                                              record.stored_length));
        return false;
    }
    record.complete = true;
    return true;
}

size_t reader_line_links(const DeckLine &line) {
    return static_cast<size_t>(
        std::count_if(line.items.begin(), line.items.end(), [](const LineItem &i) { return i.link; }));
}

// Counts the plain text and the display text of the links; a link's file data is left out.
size_t reader_line_visible(const DeckLine &line) {
    size_t n = 0;
    for (const LineItem &i : line.items) n += i.text.size();
    return n;
}

namespace {

// Walks the tree from the root along the bits of the data: the byte value of
// the leaf reached, or -1 when the data ends first. The tree was checked, so
// every step goes to a higher entry and a walk ends within 255 steps.
int reader_symbol(const HuffTree &tree, const std::vector<uint8_t> &data, size_t &bit) {
    unsigned entry = 0;
    for (;;) {
        // Data that ends in the middle of a code gives no symbol, just like data that ends between
        // two codes.
        if (bit >= data.size() * 8) return -1;
        // Bits are taken from the high end of each byte: bit 10 lies in byte 1, which is shifted
        // right by 7 - 2 = 5.
        unsigned b = (data[bit >> 3] >> (7 - (bit & 7))) & 1u;
        ++bit;
        uint16_t word = tree.child[entry][b];
        if (word >= 256) return word - 256;
        entry = word;
    }
}

// The state of decoding one line. The bit position counts from the start of the record's data, not
// of the line, and the references have to outlive the decoder.
struct LineDecoder {
    const DeckFile &deck;
    const DeckRecord &record;
    uint16_t card_count;
    const std::string &what;
    std::vector<Fault> &faults;
    size_t bit;
    bool ended = false;  // the data ran out

    int next() {
        int s = reader_symbol(deck.tree, record.data, bit);
        if (s < 0) ended = true;
        return s;
    }
    // Has to be asked before next() to give the place where a symbol starts. Codes are not whole
    // bytes, so symbols that start in the same byte share a position.
    uint32_t here() const { return reader_data_position(record, bit / 8); }
    void fault(uint32_t at, const std::string &text) {
        reader_fault(faults, at, what + ": " + text);
    }
};

// Reads the file data of a link up to its 0x80 byte: the last symbol read.
int reader_file_data(LineDecoder &d, LineItem &link) {
    bool too_long = false;
    for (;;) {
        uint32_t at = d.here();
        int c = d.next();
        // There are three ways out, and the caller tells them apart by the symbol: the data ran
        // out, the file data ended as it should, or the line ended too early.
        if (c < 0 || c == CODE_LINK_TEXT || c == CODE_LINE_END) return c;
        if (c > CODE_LINK_TEXT)
            d.fault(at, reader_format("file data byte 0x%02X lies above the 0x80 byte that ends it",
                                      c));
        // The size is tested before the byte is added, so the fault falls on the 80th byte. The
        // bytes beyond the limit are reported but still kept.
        if (link.file_data.size() == LINK_FILE_DATA_MAX && !too_long) {
            d.fault(at, "link file data is longer than 79 bytes");
            too_long = true;
        }
        link.file_data.push_back(static_cast<char>(c));
    }
}

// Reads the display text of a link up to its 0x03 byte: the last symbol read.
int reader_link_text(LineDecoder &d, LineItem &link) {
    for (;;) {
        uint32_t at = d.here();
        int c = d.next();
        if (c < 0 || c == CODE_LINK_END || c == CODE_LINE_END) return c;
        // Reported and then kept as a character of the text; no second link is opened, so a single
        // 0x03 byte ends the whole.
        if (c == CODE_LINK_START) d.fault(at, "a link starts inside the display text of a link");
        link.text.push_back(static_cast<char>(c));
    }
}

void reader_check_target(LineDecoder &d, const LineItem &link) {
    // With 10 cards the targets 0 to 9 and -1 to -11 pass, while 10 and -12 are faults.
    if (link.target >= 0 ? link.target < d.card_count : link.target >= TARGET_LOWEST) return;
    d.fault(link.position, reader_format("link target %d is neither a card (0 to %d) nor a special "
                                         "target (-1 to -11)", link.target, d.card_count - 1));
}

// Reads a link after its 0x01 byte: false when the line ended inside it.
bool reader_link(LineDecoder &d, DeckLine &line, uint32_t start) {
    LineItem link;
    link.link = true;
    link.position = start;
    int t0 = d.next();
    // Not read when the first byte is already missing. Without both bytes there is no target, and
    // the link is dropped; a link that breaks off later is still added to the line.
    int t1 = t0 < 0 ? -1 : d.next();
    if (t1 < 0) return false;
    // The low byte comes first, and the cast restores the sign: 0x05 0x00 is card 5, and 0xFF 0xFF
    // is -1.
    link.target = static_cast<int16_t>(t0 | (t1 << 8));
    uint32_t at = d.here();
    // Only the targets that take a file have data before the 0x80 byte; for the others it must
    // follow the target at once.
    int c = reader_target_has_file(link.target) ? reader_file_data(d, link) : d.next();
    if (c >= 0 && c != CODE_LINK_TEXT) {
        d.fault(at, reader_format("link has 0x%02X where its 0x80 byte belongs", c));
        // With the 0x80 byte missing, the symbol is taken as the first character of the display
        // text, so that the text does not lose it. A 0x03 byte or a line end in its place leaves
        // the link without text.
        if (c != CODE_LINE_END && c != CODE_LINK_END) link.text.push_back(static_cast<char>(c));
    }
    if (c >= 0 && c != CODE_LINE_END && c != CODE_LINK_END) c = reader_link_text(d, link);
    if (c == CODE_LINE_END) d.fault(start, "the line ends inside a link (no 0x03 byte)");
    reader_check_target(d, link);
    line.items.push_back(link);
    // The line did reach its end, though inside the link. Returning false makes the caller stop
    // there, as it would otherwise read on into the next line.
    if (c == CODE_LINE_END) line.complete = true;
    return c == CODE_LINK_END;
}

}  // namespace

// Decodes the line that starts at byte `offset` of the record's data and moves `offset` to where
// the next line starts, also when it fails. The result tells only whether the line end was
// reached; a line with faults in its links can still be complete.
bool reader_decode_line(const DeckFile &deck, const DeckRecord &record, size_t &offset,
                        uint16_t card_count, const std::string &what, DeckLine &line,
                        std::vector<Fault> &faults) {
    line = DeckLine{};
    uint32_t start = reader_data_position(record, offset);
    LineDecoder d{deck, record, card_count, what, faults, offset * 8};
    LineItem text;
    // Closes the current run of plain text. An empty run is not added, so two links side by side
    // have no empty item between them.
    auto flush_text = [&] {
        if (!text.text.empty()) line.items.push_back(text);
        text = LineItem{};
    };
    for (;;) {
        uint32_t at = d.here();
        int c = d.next();
        if (c < 0) break;
        if (c == CODE_LINE_END) {
            line.complete = true;
            break;
        }
        if (c == CODE_LINK_START) {
            flush_text();
            if (!reader_link(d, line, at)) break;
            continue;
        }
        // A run is placed where its first character starts, so this is set only while the run is
        // empty.
        if (text.text.empty()) text.position = at;
        text.text.push_back(static_cast<char>(c));
    }
    // Keeps the text gathered before the end, also when the data ran out. After a broken link the
    // run is empty and nothing is added.
    flush_text();
    if (d.ended) {
        d.fault(start, "the line runs out of data before its line feed");
        line.complete = false;
    }
    // Each line starts on a whole byte, so the unused bits of the last one are skipped: a line of
    // 37 bits takes (37 + 7) / 8 = 5 bytes.
    offset = (d.bit + 7) / 8;
    return line.complete;
}
