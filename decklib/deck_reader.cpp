// Deck reader: the fixed areas and the code tree, chains, coded lines, and the
// card index, card, menu and keyword records of an untrusted deck.
// Calls: the unit file, the deck and record layouts, the result codes.
#include "decklib/deck_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>

#include "decklib/le.h"
#include "decklib/result_code.h"
#include "decklib/text_format.h"

// Reads a deck and collects what is wrong with it as faults, each tied to a file position.
// reader_open loads the fixed areas; reader_check_fixed must follow, since it sets tree_ok and
// builds the step table that line decoding uses. Records are then gathered block by block along
// their chains, and cards, index pages, the menu and keyword pages are parsed from the gathered
// bytes. Lines are decoded in two ways that must agree: with items and faults, or as plain text.
// Many faults are noted without stopping, so a true result does not mean an empty fault list.
std::string reader_format(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(format, args);
    va_end(args);
    return text;
}

namespace {

// The u16 data length that opens a record's first payload; it is not part of the record's data.
constexpr size_t LENGTH_WORD = 2;
constexpr size_t TREE_ENTRIES = 255;
constexpr size_t TREE_FAULTS_SHOWN = 8;

void reader_fault(DeckFaults &faults, uint32_t position, std::string text) {
    faults.push_back(DeckFault{position, std::move(text)});
}

// The part of the fixed areas a file that ends at `size` ends inside.
const char *reader_fixed_area(size_t size) {
    // An area's end counts as inside the next one: 31 bytes end in the store header, 32 to 133 in
    // the deck header. From 134 on it is the code tree, the gap before it included.
    if (size < DECK_HEADER_POS) return "the store header";
    if (size < DECK_HEADER_POS + DECK_HEADER_SIZE) return "the deck header";
    return "the code tree";
}

// Notes every fault it finds and stops nothing; the caller goes on to the deck header and the
// tree, so one pass reports on all the fixed areas.
void reader_check_store_header(const DeckFile &deck, DeckFaults &faults) {
    const StoreHeader &h = deck.store_header;
    if (h.format_mark != FORMAT_MARK)
        reader_fault(faults, SH_OFF_FORMAT_MARK,
                     reader_format("store header: format_mark is 0x%04X, not 0x8000: not a finished "
                                   "deck", h.format_mark));
    if (h.format_version != FORMAT_VERSION)
        reader_fault(faults, SH_OFF_FORMAT_VERSION,
                     reader_format("store header: format_version is %u, not 200", h.format_version));
    // The two data_end faults exclude each other. A data_end equal to the file size passes, as
    // does a file with bytes after data_end.
    if (h.data_end < DECK_DATA_START)
        reader_fault(faults, SH_OFF_DATA_END,
                     reader_format("store header: data_end %u lies before the record area at 1184",
                                   h.data_end));
    else if (h.data_end > deck.file_size)
        reader_fault(faults, SH_OFF_DATA_END,
                     reader_format("store header: data_end is %u but the file ends at %llu: the deck "
                                   "is truncated", h.data_end,
                                   static_cast<unsigned long long>(deck.file_size)));
    // free_head equal to data_end is an empty free list and passes even when data_end itself is
    // bad. With data_end 5000, a free_head of 1184 or 4999 passes, 1000 or 5001 does not.
    if (h.free_head != h.data_end && (h.free_head < DECK_DATA_START || h.free_head > h.data_end))
        reader_fault(faults, SH_OFF_FREE_HEAD,
                     reader_format("store header: free_head %u lies outside the record area 1184 to "
                                   "data_end %u", h.free_head, h.data_end));
    if (h.index_root == 0)
        reader_fault(faults, SH_OFF_INDEX_ROOT,
                     "store header: index_root is 0: the deck has no card index");
}

void reader_check_deck_header(const DeckFile &deck, DeckFaults &faults) {
    const DeckHeader &d = deck.deck_header;
    // The limit follows from the two-level index: 64 leaf pages of 64 cards each make 4096.
    if (d.card_count > INDEX_MAX_CARDS)
        reader_fault(faults, deck_header_at(DH_OFF_CARD_COUNT),
                     reader_format("deck header: card_count %u is over the 4096 cards a deck can "
                                   "index", d.card_count));
    if (d.menu_pos == 0)
        reader_fault(faults, deck_header_at(DH_OFF_MENU_POS),
                     "deck header: menu_pos is 0: the deck has no global menu");
    // Works out as 32 + 22 + 78 = 132. The raw byte is examined because deck_get_header has
    // already put a NUL at the end of the title in memory.
    const uint32_t title_end = deck_header_at(DH_OFF_DECK_TITLE + DECK_TITLE_SIZE - 1);
    if (deck.fixed[title_end] != 0)
        reader_fault(faults, title_end,
                     "deck header: deck_title has no terminating NUL in its last byte");
}

// The bytes that steer the decoding of a line: a table step ends after one.
bool reader_text_steers(int byte) {
    // Stopping a step here makes such a byte the last of its step, so TextLine::run can hand it to
    // its caller before anything after it is taken as text. After LINK_START, for instance, the
    // next two bytes are a target and not text.
    return byte == LINK_START || byte == LINK_END || byte == LINK_TEXT_COMPILED || byte == LINE_END;
}

// The codes that start in a DECK_TEXT_BITS-bit pattern and end within it.
void reader_text_step(const HuffTree &tree, uint32_t pattern, DeckTextStep &step) {
    // Walks the tree from the root once for each code in the pattern. When a 3-bit and then a
    // 4-bit code have been found, count is 2, first_bits is 3 and bits is 7; the next walk starts
    // at bit 7.
    step = DeckTextStep{};
    int from = 0;
    while (step.count < DECK_TEXT_RUN) {
        unsigned entry = 0;
        int at = from;
        int byte = -1;
        while (at < DECK_TEXT_BITS) {
            // The pattern is read from its top bit down, the order in which TextBits holds the
            // data; a 0 bit takes the left child and a 1 bit the right.
            uint16_t word = tree.child[entry][(pattern >> (DECK_TEXT_BITS - 1 - at)) & 1u];
            ++at;
            if (word >= 256) {
                byte = word - 256;
                break;
            }
            entry = word;
        }
        // The pattern ran out inside a code. If that is the first code, the step has count 0 and
        // keeps the entry reached, where TextBits::longer goes on. A later unfinished code is left
        // out, and the next look-up starts at its first bit.
        if (byte < 0) {
            if (step.count == 0) {
                step.bits = DECK_TEXT_BITS;
                step.entry = static_cast<uint16_t>(entry);
            }
            return;
        }
        // Kept apart from bits so that TextBits::one can take the first code alone and leave the
        // rest of the run for later.
        if (step.count == 0) step.first_bits = static_cast<uint8_t>(at);
        step.bytes[step.count++] = static_cast<uint8_t>(byte);
        step.bits = static_cast<uint8_t>(at);
        from = at;
        if (reader_text_steers(byte)) return;
    }
}


// The step of every DECK_TEXT_BITS-bit pattern, from the checked tree.
void reader_build_steps(DeckFile &deck) {
    // Needs a tree that passed reader_check_tree: the walk uses each child word below 256 as an
    // index, and 255 would lie past the last entry, 254.
    for (uint32_t pattern = 0; pattern < (1u << DECK_TEXT_BITS); ++pattern)
        reader_text_step(deck.tree, pattern, deck.steps[pattern]);
}

// What the tree check has met so far. Its faults are held here rather than put in the caller's
// list, so that they can be counted and cut down first.
struct TreeCheck {
    bool leaf_seen[HUFF_SYMBOLS] = {};
    bool entry_seen[TREE_ENTRIES] = {};
    DeckFaults faults;
};

// Checks one child word against those before it. A whole tree uses its 510 child words exactly
// once each: 254 for the entries other than the root and 256 for the leaves.
void reader_check_child(TreeCheck &tc, size_t entry, uint16_t word, uint32_t at) {
    if (word == 255 || word > 511) {
        reader_fault(tc.faults, at, reader_format("code tree: entry %zu has child word %u, which "
                                                  "is neither an entry (0-254) nor a leaf "
                                                  "(256-511)", entry, word));
    } else if (word < 255) {
        // A child must have a higher number than its parent, which rules out loops: entry 10 may
        // name 11 but not 10 or 3. Every walk down the tree relies on this to come to an end.
        if (word <= entry)
            reader_fault(tc.faults, at, reader_format("code tree: entry %zu names entry %u, which "
                                                      "is not below it", entry, word));
        else if (tc.entry_seen[word])
            reader_fault(tc.faults, at, reader_format("code tree: entry %u has two parents", word));
        else
            tc.entry_seen[word] = true;
    } else if (tc.leaf_seen[word - 256]) {
        // Leaf words carry the byte value plus 256, so word 321 is the leaf of byte 0x41.
        reader_fault(tc.faults, at, reader_format("code tree: the leaf of byte 0x%02X appears twice",
                                                  word - 256));
    } else {
        tc.leaf_seen[word - 256] = true;
    }
}

// Appends up to `take` bytes of a block's payload to the record's data.
void reader_take(DeckRecord &record, const uint8_t *payload, uint32_t file_position, size_t take) {
    // No segment is made for zero bytes, so every segment covers at least one data byte.
    if (take == 0) return;
    // The segment must be added before the bytes are, because the present data size is the offset
    // at which they will start.
    record.segments.push_back(RecordSegment{static_cast<uint32_t>(record.data.size()),
                                            file_position, static_cast<uint32_t>(take)});
    record.data.insert(record.data.end(), payload, payload + take);
}

// Reads one block of a chain; a fault and false when it cannot be used.
bool reader_block(DeckFile &deck, uint32_t p, const std::string &what, StoreBlock &block,
                  uint32_t &next, int32_t &payload, DeckFaults &faults) {
    // The position is tested before anything is read or claimed, so a wild next pointer costs no
    // transfer and leaves no owner behind.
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
    // With claim_blocks set, each block start belongs to the first record that reaches it, and a
    // second use is refused. That also holds for reading one record twice, so a caller that comes
    // back to records must have it off.
    if (deck.claim_blocks) {
        auto owner = deck.block_owner.find(p);
        if (owner != deck.block_owner.end()) {
            reader_fault(faults, p, reader_format("%s: block at %u is also part of %s", what.c_str(),
                                                  p, owner->second.c_str()));
            return false;
        }
        // Claimed before the read, so a block that turns out to be unusable still has an owner.
        deck.block_owner.emplace(p, what);
    }
    payload = deck_read_block(deck.file, p, next, block);
    // The fault points at p + 1, the sync byte itself. This code is returned only after at least
    // two bytes were read, so block[1] can be shown.
    if (payload == RC_NO_SYNC) {
        reader_fault(faults, p + 1, reader_format("%s: block at %u has 0x%02X where its sync byte "
                                                  "0xFD belongs", what.c_str(), p, block[1]));
    } else if (payload == RC_IO) {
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
    // Each negative payload has been given its fault by one of the branches above.
    if (payload < 0) return false;
    // Summed in 64 bits, so a position near the top of the 32-bit range does not wrap. A full
    // block at 1184 ends at 1440.
    uint64_t end = static_cast<uint64_t>(p) + block[0] + 1;
    // Only noted: the block was read whole, so its payload is still used.
    if (end > deck.store_header.data_end)
        reader_fault(faults, p, reader_format("%s: block at %u ends at %llu, beyond data_end %u",
                                              what.c_str(), p, static_cast<unsigned long long>(end),
                                              deck.store_header.data_end));
    return true;
}

}  // namespace

bool reader_check_tree(const uint8_t *bytes, HuffTree &tree, DeckFaults &faults) {
    // Expects all 1022 bytes of the tree area at `bytes`. A wrong count word ends the check at
    // once, before any entry is read.
    uint16_t count = get_u16(bytes);
    if (count != CODE_TREE_COUNT) {
        reader_fault(faults, CODE_TREE_POS, reader_format("code tree: count word is %u, not 1020",
                                                          count));
        return false;
    }
    TreeCheck tc;
    // No child word may name entry 0, so without this the root would be reported below as not
    // reached.
    tc.entry_seen[0] = true;  // the root
    for (size_t e = 0; e < TREE_ENTRIES; ++e) {
        for (int side = 0; side < 2; ++side) {
            // Past the count word come 4 bytes for each entry, 2 for each side: entry 2, side 1
            // lies at 2 + 8 + 2 = 12, which is file position 172.
            const size_t offset = 2 + e * 4 + static_cast<size_t>(side) * 2;
            const uint32_t at = static_cast<uint32_t>(CODE_TREE_POS + offset);
            uint16_t word = get_u16(bytes + offset);
            // Stored before it is checked, so the tree is fit for decoding only when this function
            // returns true.
            tree.child[e][side] = word;
            reader_check_child(tc, e, word, at);
        }
    }
    // These two passes can run only after all the entries, since a child may be named by any entry
    // before it.
    for (size_t e = 0; e < TREE_ENTRIES; ++e)
        if (!tc.entry_seen[e])
            reader_fault(tc.faults, CODE_TREE_POS, reader_format("code tree: entry %zu is not "
                                                                 "reached from the root", e));
    for (int b = 0; b < HUFF_SYMBOLS; ++b)
        if (!tc.leaf_seen[b])
            reader_fault(tc.faults, CODE_TREE_POS,
                         reader_format("code tree: byte 0x%02X has no leaf", b));
    // A tree of random bytes is wrong everywhere; the first faults say enough.
    size_t shown = std::min(tc.faults.size(), TREE_FAULTS_SHOWN);
    faults.insert(faults.end(), tc.faults.begin(), tc.faults.begin() + static_cast<long>(shown));
    // With 20 faults the list receives the first 8 and then one line saying that 12 more were
    // found.
    if (tc.faults.size() > shown)
        reader_fault(faults, CODE_TREE_POS,
                     reader_format("code tree: %zu more faults", tc.faults.size() - shown));
    // Judged by the tree's own faults, so faults already in the caller's list do not matter.
    return tc.faults.empty();
}

int16_t reader_open(DeckFile &deck, const std::string &path) {
    struct stat st {};
    // Anything but a regular file is refused before it is opened. stat follows a symbolic link, so
    // a link to a regular file passes.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return RC_OPEN;
    uf_init(deck.file, 1);
    if (uf_open(deck.file, path, OPEN_READONLY) != RC_OK) return RC_OPEN;
    deck.file_size = static_cast<uint64_t>(st.st_size);
    int32_t n = uf_transfer(deck.file, UF_READ, deck.fixed, DECK_DATA_START, 0);
    if (n < 0) {
        // The unit is open by now, so this failure has to close it; after any result but RC_OK the
        // caller has nothing to close.
        reader_close(deck);
        return RC_IO;
    }
    // A short file is no error here. The count is kept so that reader_check_fixed can say where
    // the file ended.
    deck.fixed_read = static_cast<size_t>(n);
    // Parsed even after a short read; reader_fixed_whole tells whether the fields and the tree
    // were wholly in the file.
    deck_get_store_header(deck.fixed, deck.store_header);
    deck_get_header(deck.fixed + DECK_HEADER_POS, deck.deck_header);
    return RC_OK;
}

void reader_close(DeckFile &deck) { uf_close(deck.file); }

bool reader_fixed_whole(const DeckFile &deck) {
    // 160 + 1022 = 1182 bytes are enough: the two bytes before the record area hold nothing that
    // is read.
    return deck.fixed_read >= CODE_TREE_POS + CODE_TREE_SIZE;
}

void reader_check_fixed(DeckFile &deck, DeckFaults &faults) {
    // Cleared first, so that after the early return below the line readers find no usable tree and
    // refuse.
    deck.tree_ok = false;
    if (!reader_fixed_whole(deck)) {
        reader_fault(faults, static_cast<uint32_t>(deck.fixed_read),
                     reader_format("the file ends at %zu, inside %s: it is not a deck or it is "
                                   "truncated", deck.fixed_read, reader_fixed_area(deck.fixed_read)));
        return;
    }
    reader_check_store_header(deck, faults);
    reader_check_deck_header(deck, faults);
    deck.tree_ok = reader_check_tree(deck.fixed + CODE_TREE_POS, deck.tree, faults);
    if (deck.tree_ok) reader_build_steps(deck);
}

// Maps an offset in a record's data to its place in the file, across the blocks. With a first
// block at 1184, data byte 0 lies at 1184 + 6 + 2 = 1192. A full first block holds 248 data bytes,
// so byte 248 is the first payload byte of the second block. An offset that no segment covers,
// such as one past the end, gives the record's own position.
uint32_t reader_data_position(const DeckRecord &record, size_t offset) {
    for (const RecordSegment &s : record.segments)
        if (offset >= s.data_offset && offset < s.data_offset + s.count)
            return s.file_position + static_cast<uint32_t>(offset - s.data_offset);
    return record.position;
}

bool reader_read_record(DeckFile &deck, uint32_t position, const std::string &what,
                        DeckRecord &record, DeckFaults &faults) {
    // Follows the chain to its last block and joins the payloads. On false the record may be
    // partly filled, with `complete` still unset.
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
        // The length word is taken from one block and is not put together from two. A block with
        // under two payload bytes gets a fault, and the word is then looked for in the next block.
        if (!have_length && size >= LENGTH_WORD) {
            record.stored_length = get_u16(data);
            have_length = true;
            data += LENGTH_WORD;
            size -= LENGTH_WORD;
            // Moves along with the data pointer, so that the segment's file position is that of
            // its first data byte.
            at += LENGTH_WORD;
        } else if (!have_length) {
            reader_fault(faults, p, reader_format("%s: block at %u has no room for the record's "
                                                  "length word", what.c_str(), p));
        }
        // Each block gives at most what the record still lacks, so the subtraction cannot go below
        // zero. A length of 300 takes 248 bytes from a full first block and 52 from the second;
        // what follows is ignored.
        if (have_length)
            reader_take(record, data, at,
                        std::min(size, record.stored_length - record.data.size()));
        // The walk goes on to the end of the chain even when the data is complete, so surplus
        // blocks are checked, counted and claimed too.
        if (next == 0) break;
        // Tested before the block is read again: with claim_blocks set, reader_block would
        // otherwise report the loop as a shared block. The fault points at p + 2, the next field
        // that closes the loop.
        if (visited.count(next) != 0) {
            reader_fault(faults, p + 2, reader_format("%s: block at %u links back to block %u: the "
                                                      "chain loops", what.c_str(), p, next));
            return false;
        }
        p = next;
    }
    // No fault is added, because each block without room for the length word already had one.
    if (!have_length) return false;
    // Only 65534 and 65535 can get here, as the length is 16 bits wide. The record is still used
    // when its chain holds that much.
    if (record.stored_length > MAX_RECORD_DATA)
        reader_fault(faults, position + BLOCK_HEADER_SIZE,
                     reader_format("%s: data length %u is over the 65533 bytes a record holds",
                                   what.c_str(), record.stored_length));
    if (record.data.size() < record.stored_length) {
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

// Counts bytes of text, display texts of links included; file data and targets are left out.
size_t reader_line_visible(const DeckLine &line) {
    size_t n = 0;
    for (const LineItem &i : line.items) n += i.text.size();
    return n;
}

namespace {

// Forces the short steps taken for each code into their callers; the macro is dropped again after
// TextLine.
#define TEXT_INLINE inline __attribute__((always_inline))

// The bits of a record's data from a line's first byte, most significant
// first, held in a 64-bit word refilled a byte at a time, and decoded through
// the deck's step table: the codes that end within the next DECK_TEXT_BITS
// bits in one look-up, a longer code walked on from the tree entry the table
// gives. The tree was checked, so every step of a walk goes to a higher entry
// and a walk ends within 255 steps.
struct TextBits {
    // The table, the tree and the data are borrowed, so the deck and the record's bytes must
    // outlive the reader and stay unchanged.
    const DeckTextStep *steps;
    const HuffTree &tree;
    const uint8_t *data;
    size_t size;
    size_t next;        // the next byte to load
    uint64_t word = 0;  // the bits not taken yet, from the top
    int held = 0;       // how many of them there are

    TextBits(const DeckFile &deck, const std::vector<uint8_t> &bytes, size_t from)
        : steps(deck.steps), tree(deck.tree), data(bytes.data()), size(bytes.size()), next(from) {}

    // The data bit the next code starts at.
    size_t bit() const { return next * 8 - static_cast<size_t>(held); }

    TEXT_INLINE void fill() {
        // Above 56 held bits there is no room for a whole byte.
        if (held > 56) return;
        if (next + 8 <= size) {
            // Eight bytes at once, most significant first; as many whole
            // bytes of them as the word has room for are kept.
            uint64_t bytes;
            // memcpy allows any alignment. The swap puts the first data byte on top, which holds
            // on a little-endian host.
            std::memcpy(&bytes, data + next, sizeof bytes);
            // This may also bring in bits of a byte that is not counted in `held`. They do no
            // harm: a later fill starts at that same byte and sets the same bits in the same
            // place.
            word |= __builtin_bswap64(bytes) >> held;
            // With 0 bits held, 7 bytes are counted; with 50 held, (63 - 50) >> 3 = 1. After this,
            // `held` lies between 56 and 63.
            const int whole = (63 - held) >> 3;
            next += static_cast<size_t>(whole);
            held += whole * 8;
            return;
        }
        // The last few bytes go in one at a time, each just below the bits held, so nothing past
        // the end of the data is read.
        while (held <= 56 && next < size) {
            word |= static_cast<uint64_t>(data[next++]) << (56 - held);
            held += 8;
        }
    }
    TEXT_INLINE void take(int n) {
        word <<= n;
        held -= n;
    }
    // The data ends inside a code: the bits left are no code, and all of
    // them are taken.
    int ends() {
        // With all bytes loaded and none held, bit() gives the end of the data, so the line's
        // offset moves there too.
        next = size;
        word = 0;
        held = 0;
        return -1;
    }
    // The rest of a code longer than the table's bits, from its entry.
    int longer(unsigned entry) {
        // The table already walked these bits to reach the entry, and the caller has made sure
        // that many are held. From here one bit is taken for each level of the tree.
        take(DECK_TEXT_BITS);
        for (;;) {
            fill();
            if (held == 0) return -1;
            uint16_t w = tree.child[entry][word >> 63];
            take(1);
            if (w >= 256) return w - 256;
            entry = w;
        }
    }
    // The next byte, or -1 when the data ends before its code does.
    TEXT_INLINE int one() {
        fill();
        const DeckTextStep &step = steps[word >> (64 - DECK_TEXT_BITS)];
        // Near the end of the data the look-up is filled up with zero bits, which can seem to
        // finish a code. Comparing the bits used with `held` here and on the next line tells a
        // real code from such filler.
        if (step.count == 0) return step.bits > held ? ends() : longer(step.entry);
        if (step.first_bits > held) return ends();
        take(step.first_bits);
        return step.bytes[0];
    }
};

// One line's visible text: the same reading of a line as reader_decode_line's,
// without the items and the faults (a link's target bytes and file data are
// passed over, its display text kept), the text appended to `out`.
struct TextLine : TextBits {
    std::string &out;   // the text, written at `cur`; `end` is the end of the room
    char *cur;
    char *end;

    // `cur` and `end` point into the text's own buffer, so nothing else may resize it while this
    // object is in use. `at` must not exceed the text's size.
    TextLine(const DeckFile &deck, const std::vector<uint8_t> &bytes, size_t from, std::string &text,
             size_t at)
        : TextBits(deck, bytes, from), out(text), cur(text.data() + at), end(text.data() + text.size()) {}

    size_t written() const { return static_cast<size_t>(cur - out.data()); }

    __attribute__((noinline)) void grow() {
        // Resizing may move the buffer, so the write position is kept as an offset and both
        // pointers are set anew.
        const size_t at = written();
        out.resize(out.size() * 2 + 64);
        cur = out.data() + at;
        end = out.data() + out.size();
    }
    // Room for a run of bytes and the line feed after it.
    TEXT_INLINE void room() {
        if (end - cur < DECK_TEXT_RUN + 1) grow();
    }
    TEXT_INLINE void put(int c) {
        room();
        *cur++ = static_cast<char>(c);
    }
    // The next bytes of a run of text: all but the last are appended, the last
    // (which may steer) is returned; -1 when the data ends.
    TEXT_INLINE int run() {
        fill();
        const DeckTextStep &step = steps[word >> (64 - DECK_TEXT_BITS)];
        // A step of one code gains nothing from a run. When the step reaches past the bits held,
        // some of its codes may be filler, so the data's last codes are read singly.
        if (step.count <= 1 || step.bits > held) return one();
        take(step.bits);
        room();
        // These bytes can be appended unseen, because a step ends at the first byte that steers.
        for (int i = 0; i + 1 < step.count; ++i) *cur++ = static_cast<char>(step.bytes[i]);
        return step.bytes[step.count - 1];
    }
    // A link after its 0x01 byte: 1 when it ends with its 0x03 byte, 0 when the
    // line ends inside it (its line feed read), -1 when the data runs out.
    int link() {
        // Target bytes are read singly with one(), since any value may occur in them: card 1 is
        // the bytes 01 00, and that 01 starts no link.
        int t0 = one();
        int t1 = t0 < 0 ? -1 : one();
        if (t1 < 0) return -1;
        int c = 0;
        // The target is put together low byte first, so FF FF is -1. File data is passed over up
        // to its 0x80 byte; a 0x03 in it does not end the link.
        if (deck_target_has_file(static_cast<int16_t>(t0 | (t1 << 8)))) {
            do c = one();
            while (c >= 0 && c != LINK_TEXT_COMPILED && c != LINE_END);
        } else {
            // Without file data the 0x80 byte should come at once. Any other byte that does not
            // end the link is kept as display text, as reader_link does.
            c = one();
            if (c >= 0 && c != LINK_TEXT_COMPILED && c != LINE_END && c != LINK_END) put(c);
        }
        // The byte in hand is judged before another is read, so a link or line that ended in place
        // of the 0x80 byte is noticed here.
        for (;;) {
            if (c < 0) return -1;
            if (c == LINE_END) return 0;
            if (c == LINK_END) return 1;
            c = run();
            // A 0x01 or 0x80 byte inside the display text is kept as text and starts nothing new.
            if (c >= 0 && c != LINE_END && c != LINK_END) put(c);
        }
    }
    // The whole line: whether it reached its line feed.
    bool line() {
        for (;;) {
            // By the time this returns, the bytes of the run before `c` are already in the text,
            // so only `c` is left to deal with.
            int c = run();
            if (c < 0) return false;
            if (c == LINE_END) return true;
            if (c != LINK_START) {
                put(c);
                continue;
            }
            int l = link();
            if (l < 0) return false;
            // The link took the line feed, so the line is complete though its link was not.
            if (l == 0) return true;
        }
    }
};

#undef TEXT_INLINE
// One line's visible text from data byte `offset`, which moves past the line,
// written into `out` at `at`, which moves past its line feed; false when the
// data ends before the line's line feed.
bool reader_text_line(const DeckFile &deck, const std::vector<uint8_t> &data, size_t &offset,
                      std::string &out, size_t &at) {
    TextLine line(deck, data, offset, out, at);
    bool complete = line.line();
    // A line starts on a whole byte, so the bits left in its last byte are skipped: ending at bit
    // 21 gives (21 + 7) / 8 = byte 3.
    offset = (line.bit() + 7) / 8;
    // Written even when the data ran out; the caller then throws the text away.
    line.put('\n');
    at = line.written();
    return complete;
}

// One line's decoding with its items and faults.
struct LineDecoder {
    // Apart from the bit reader and a few values, this holds references to the caller's objects,
    // so it lives no longer than the decoding of one line.
    const DeckRecord &record;
    uint16_t card_count;
    const std::string &what;
    DeckFaults &faults;
    TextBits bits;
    bool ended = false;  // the data ran out

    int next() {
        int s = bits.one();
        // Remembered here so that reader_decode_line can report the shortage once, however deep in
        // a link it occurred.
        if (s < 0) ended = true;
        return s;
    }
    // The data byte the next symbol starts in; its file position is looked
    // up only for a fault or an item that needs it (the lookup walks the
    // record's segments).
    size_t here() const { return bits.bit() / 8; }
    uint32_t position(size_t byte) const { return reader_data_position(record, byte); }
    void fault(uint32_t at, const std::string &text) {
        reader_fault(faults, at, what + ": " + text);
    }
};

// Reads the file data of a link up to its 0x80 byte: the last symbol read.
// Every other byte, 0x81 to 0xFF included, is file data.
int reader_file_data(LineDecoder &d, LineItem &link) {
    bool too_long = false;
    for (;;) {
        // Taken before the symbol is read, since reading moves the bit position on.
        size_t at = d.here();
        int c = d.next();
        if (c < 0 || c == LINK_TEXT_COMPILED || c == LINE_END) return c;
        // Tested before the byte is added, so the 80th byte sets off the fault, once for the link.
        // The bytes are still collected in full.
        if (link.file_data.size() == LINK_FILE_DATA_MAX && !too_long) {
            d.fault(d.position(at), "link file data is longer than 79 bytes");
            too_long = true;
        }
        link.file_data.push_back(static_cast<char>(c));
    }
}

// Reads the display text of a link up to its 0x03 byte: the last symbol read.
int reader_link_text(LineDecoder &d, LineItem &link) {
    for (;;) {
        size_t at = d.here();
        int c = d.next();
        if (c < 0 || c == LINK_END || c == LINE_END) return c;
        // Only reported: links do not nest here, and the byte stays in the display text.
        if (c == LINK_START) d.fault(d.position(at), "a link starts inside the display text of a link");
        link.text.push_back(static_cast<char>(c));
    }
}

void reader_check_target(LineDecoder &d, const LineItem &link) {
    // With 10 cards, targets 0 to 9 pass and 10 does not; among the special ones -11 passes and
    // -12 does not.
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
    int t1 = t0 < 0 ? -1 : d.next();
    // With no whole target there is nothing to keep, so no item is added.
    if (t1 < 0) return false;
    link.target = static_cast<int16_t>(t0 | (t1 << 8));
    // For a target with file data this is where that data starts, otherwise where the 0x80 byte
    // belongs.
    size_t at = d.here();
    int c = deck_target_has_file(link.target) ? reader_file_data(d, link) : d.next();
    // A negative symbol gets no fault here, since reader_decode_line reports the missing data for
    // the whole line.
    if (c >= 0 && c != LINK_TEXT_COMPILED) {
        d.fault(d.position(at), reader_format("link has 0x%02X where its 0x80 byte belongs", c));
        // The stray byte becomes the first of the display text, so it is not lost from what is
        // shown.
        if (c != LINE_END && c != LINK_END) link.text.push_back(static_cast<char>(c));
    }
    if (c >= 0 && c != LINE_END && c != LINK_END) c = reader_link_text(d, link);
    if (c == LINE_END) d.fault(start, "the line ends inside a link (no 0x03 byte)");
    reader_check_target(d, link);
    // Added even when the link was cut short, so that the target and the text read so far stay
    // visible.
    line.items.push_back(link);
    // The line feed was read, so the line counts as complete, although false is returned to stop
    // the caller's loop.
    if (c == LINE_END) line.complete = true;
    return c == LINK_END;
}

}  // namespace

bool reader_decode_line(const DeckFile &deck, const DeckRecord &record, size_t &offset,
                        uint16_t card_count, const std::string &what, DeckLine &line,
                        DeckFaults &faults) {
    line = DeckLine{};
    // Kept for the fault at the end, which points at the start of the line that ran out.
    uint32_t start = reader_data_position(record, offset);
    LineDecoder d{record, card_count, what, faults, TextBits(deck, record.data, offset)};
    LineItem text;
    // Ends the run of text in hand. Empty runs are dropped, so two links side by side have no item
    // between them.
    auto flush_text = [&] {
        if (!text.text.empty()) line.items.push_back(text);
        text = LineItem{};
    };
    for (;;) {
        size_t at = d.here();
        int c = d.next();
        if (c < 0) break;
        if (c == LINE_END) {
            line.complete = true;
            break;
        }
        if (c == LINK_START) {
            // The text before a link must go into the list first, or the items would be out of
            // order.
            flush_text();
            if (!reader_link(d, line, d.position(at))) break;
            continue;
        }
        // Set for the first byte of a run only, because finding a file position walks the record's
        // segments.
        if (text.text.empty()) text.position = d.position(at);
        text.text.push_back(static_cast<char>(c));
    }
    // Also reached when the data ran out, so the text decoded up to there is kept.
    flush_text();
    if (d.ended) {
        d.fault(start, "the line runs out of data before its line feed");
        line.complete = false;
    }
    // The same rounding as in reader_text_line, so both readings find the next line at the same
    // byte.
    offset = (d.bits.bit() + 7) / 8;
    return line.complete;
}

// ---- card index ----------------------------------------------------------

bool reader_read_index_page(DeckFile &deck, uint32_t position, const std::string &what,
                            std::vector<uint32_t> &entries, DeckFaults &faults) {
    // Reads one page of the card index as a list of record positions. It serves the top page,
    // whose entries are leaf pages, and the leaf pages, whose entries are cards.
    entries.clear();
    DeckRecord record;
    if (!reader_read_record(deck, position, what, record, faults)) return false;
    size_t length = record.data.size();
    // Only noted; the odd bytes at the end are ignored. A length of 10 gives two entries and
    // leaves 2 bytes.
    if (length % INDEX_ENTRY_SIZE != 0)
        reader_fault(faults, position, reader_format("%s: data length %zu is not a multiple of 4",
                                                     what.c_str(), length));
    // Refused rather than cut, so no caller sees more than 64 entries.
    if (length > INDEX_PAGE_MAX) {
        reader_fault(faults, position, reader_format("%s: %zu entries, over the 64 a page holds",
                                                     what.c_str(), length / INDEX_ENTRY_SIZE));
        return false;
    }
    for (size_t i = 0; i + INDEX_ENTRY_SIZE <= length; i += INDEX_ENTRY_SIZE)
        entries.push_back(get_u32(record.data.data() + i));
    return true;
}

// Finds a card through the two index levels; 0 stands for no position. Both pages are read afresh
// on each call, so with claim_blocks set a second call would be refused the blocks of the top
// page.
uint32_t reader_card_position(DeckFile &deck, uint16_t card, DeckFaults &faults) {
    uint16_t card_count = deck.deck_header.card_count;
    if (card >= card_count) {
        reader_fault(faults, deck_header_at(DH_OFF_CARD_COUNT),
                     reader_format("card %u: the deck has %u cards", card, card_count));
        return 0;
    }
    uint32_t root = deck.store_header.index_root;
    if (root == 0) {
        reader_fault(faults, SH_OFF_INDEX_ROOT,
                     reader_format("card %u: index_root is 0: the deck has no card index", card));
        return 0;
    }
    std::vector<uint32_t> top;
    if (!reader_read_index_page(deck, root, "card index top page", top, faults)) return 0;
    // Card 130 is on leaf page 130 / 64 = 2, as entry 130 % 64 = 2.
    size_t leaf = card / INDEX_PAGE_ENTRIES;
    // card_count may promise more cards than the index holds, so both levels test the entry before
    // using it.
    if (leaf >= top.size()) {
        reader_fault(faults, root, reader_format("card index top page: %zu leaf pages; card %u is "
                                                 "on leaf page %zu", top.size(), card, leaf));
        return 0;
    }
    std::string what = reader_format("card index leaf page %zu", leaf);
    std::vector<uint32_t> entries;
    if (!reader_read_index_page(deck, top[leaf], what, entries, faults)) return 0;
    size_t entry = card % INDEX_PAGE_ENTRIES;
    if (entry >= entries.size()) {
        reader_fault(faults, top[leaf], reader_format("%s: %zu entries; card %u is entry %zu",
                                                      what.c_str(), entries.size(), card, entry));
        return 0;
    }
    return entries[entry];
}

// ---- cards ---------------------------------------------------------------

bool reader_read_card_head(DeckFile &deck, DeckCard &card, DeckRecord &record,
                           DeckFaults &faults) {
    // Expects number and position to be set by the caller. Fills in the fields before the lines
    // and hands back the record, from which reader_read_card_lines goes on.
    std::string what = reader_format("card %u", card.number);
    if (!reader_read_record(deck, card.position, what, record, faults)) return false;
    const std::vector<uint8_t> &data = record.data;
    card.record_length = static_cast<uint32_t>(data.size());
    // deck_get_card_header takes its fields from fixed offsets, so a shorter record must be turned
    // away first.
    if (data.size() < CARD_HEADER_SIZE) {
        reader_fault(faults, card.position, reader_format("%s: record of %zu bytes is shorter than "
                                                          "its 6-byte header", what.c_str(),
                                                          data.size()));
        return false;
    }
    if (data.size() > CARD_RECORD_MAX)
        reader_fault(faults, card.position, reader_format("%s: record of %zu bytes, over the 4096 "
                                                          "a card may take", what.c_str(),
                                                          data.size()));
    CardHeader header;
    deck_get_card_header(data.data(), header);
    card.default_link = header.default_link;
    card.reserved = header.reserved;
    card.width = header.width;
    card.line_count = header.line_count;
    if (card.reserved != 0)
        reader_fault(faults, reader_data_position(record, CARD_OFF_RESERVED),
                     reader_format("%s: reserved byte is 0x%02X, not 0", what.c_str(), card.reserved));
    if (card.line_count > CARD_LINES_MAX)
        reader_fault(faults, reader_data_position(record, CARD_OFF_LINE_COUNT),
                     reader_format("%s: line count %u is over 256", what.c_str(), card.line_count));
    // The lines start right after this NUL, so without it neither the name nor the first line can
    // be placed, and the card is refused.
    auto nul = std::find(data.begin() + CARD_OFF_NAME, data.end(), 0);
    if (nul == data.end()) {
        reader_fault(faults, reader_data_position(record, CARD_OFF_NAME),
                     what + ": the card name has no terminating NUL");
        return false;
    }
    card.name.assign(data.begin() + CARD_OFF_NAME, nul);
    if (card.name.empty())
        reader_fault(faults, reader_data_position(record, CARD_OFF_NAME), what + ": empty name");
    // Set last, so that reader_read_card_lines decodes only a card whose header and name were
    // found.
    card.read = true;
    return true;
}

bool reader_read_card_lines(const DeckFile &deck, const DeckRecord &record, uint16_t card_count,
                            DeckCard &card, DeckFaults &faults, DecodeBudget &budget) {
    card.lines.clear();
    // Returns without a fault of its own. A spent budget was reported when it ran out, and later
    // cards sharing that budget are skipped here.
    if (!card.read || !deck.tree_ok || budget.spent) return false;
    std::string what = reader_format("card %u", card.number) + " \"" + card.name + "\"";
    // Past the name and its NUL: a name of 4 characters puts the first line at CARD_OFF_NAME + 5.
    size_t offset = CARD_OFF_NAME + card.name.size() + 1;
    for (uint16_t i = 0; i < card.line_count; ++i) {
        if (offset >= record.data.size()) {
            // Points at the last data byte, as an offset past the end would fall back to the start
            // of the record. The data is not empty here, since the name's NUL was found in it.
            reader_fault(faults, reader_data_position(record, record.data.size() - 1),
                         reader_format("%s: the record ends after %u of its %u lines", what.c_str(),
                                       i, card.line_count));
            return false;
        }
        DeckLine line;
        std::string line_what = reader_format("%s line %u", what.c_str(), i + 1);
        bool ok = reader_decode_line(deck, record, offset, card_count, line_what, line, faults);
        // Counts items, not lines. Handing one budget to many cards limits what they can take up
        // together.
        budget.used += line.items.size();
        // Stored before the result is tested, so the part of a broken line that was decoded is
        // kept.
        card.lines.push_back(std::move(line));
        if (!ok) return false;
        // Tested after the line is stored, so the line that crosses the limit is still there, and
        // a total equal to the limit passes.
        if (budget.used > budget.limit) {
            reader_fault(faults, card.position,
                         reader_format("%s: the deck holds more than %zu text runs and links; "
                                       "lines from here on are not decoded", what.c_str(),
                                       budget.limit));
            budget.spent = true;
            return false;
        }
    }
    // Surplus bytes are a fault, but the lines asked for were all decoded, so the result is still
    // true.
    if (offset < record.data.size())
        reader_fault(faults, reader_data_position(record, offset),
                     reader_format("%s: %zu bytes after its last line (line count %u)", what.c_str(),
                                   record.data.size() - offset, card.line_count));
    return true;
}

bool reader_load_card(DeckFile &deck, uint16_t number, DeckCard &card, DeckFaults &faults) {
    // Loads one card from scratch through the index. On false the card may be partly filled: with
    // an unusable tree, for instance, name and sizes are set but no lines.
    card = DeckCard{};
    card.number = number;
    card.position = reader_card_position(deck, number, faults);
    if (card.position == 0) return false;
    DeckRecord record;
    if (!reader_read_card_head(deck, card, record, faults)) return false;
    if (!deck.tree_ok) {
        reader_fault(faults, CODE_TREE_POS, reader_format("card %u: the code tree cannot decode "
                                                          "its lines", number));
        return false;
    }
    // A fresh budget for each call, so cards loaded singly do not use up one another's share.
    DecodeBudget budget;
    return reader_read_card_lines(deck, record, deck.deck_header.card_count, card, faults, budget);
}

// ---- card names and text for a reader that visits many cards --------------

bool reader_card_name(DeckFile &deck, uint32_t position, std::string &name) {
    // Reads just the blocks needed to reach the end of the name and drops the faults. True
    // therefore says nothing about the rest of the chain. With claim_blocks set, the blocks read
    // are claimed like those of any record.
    name.clear();
    std::vector<uint8_t> data;  // the record's data bytes read so far
    std::set<uint32_t> visited;
    DeckFaults ignored;
    StoreBlock block;
    bool have_length = false;
    size_t length = 0;
    for (uint32_t p = position;;) {
        uint32_t next = 0;
        int32_t payload = 0;
        if (!reader_block(deck, p, "card", block, next, payload, ignored)) return false;
        visited.insert(p);
        const uint8_t *bytes = block.data() + BLOCK_HEADER_SIZE;
        size_t size = static_cast<size_t>(payload);
        if (!have_length && size >= LENGTH_WORD) {
            length = get_u16(bytes);
            have_length = true;
            bytes += LENGTH_WORD;
            size -= LENGTH_WORD;
        }
        if (have_length) data.insert(data.end(), bytes, bytes + std::min(size, length - data.size()));
        if (data.size() > CARD_OFF_NAME) {
            // The search starts over from the first character after each block, so a name that
            // runs across blocks is found whole.
            auto nul = std::find(data.begin() + CARD_OFF_NAME, data.end(), 0);
            if (nul != data.end()) {
                name.assign(data.begin() + CARD_OFF_NAME, nul);
                return true;
            }
        }
        // Gives up at the end of the chain, at a loop, or once all the data has been seen without
        // a NUL.
        if (next == 0 || visited.count(next) != 0 || (have_length && data.size() >= length)) return false;
        p = next;
    }
}


namespace {

// The bytes of the file at `p`, up to a block's length, through the window
// (read again from `p` when it does not hold them): how many there are, as a
// read of the block would give them.
size_t reader_window_bytes(DeckFile &deck, DeckTextReader &r, uint32_t p, const uint8_t *&bytes) {
    // Held in 64 bits, so the end of a window near the top of the 32-bit range does not wrap.
    const uint64_t end = static_cast<uint64_t>(r.window_at) + r.window.size();
    const bool inside = p >= r.window_at && p < end;
    // A window with less than a block left is read again from `p`, unless the file ends there and
    // more cannot come. If it holds 5000 to 5999, then 5700 is served from it, while 5800 has only
    // 200 bytes left and causes a read.
    if (!inside || (end - p < BLOCK_SIZE && !r.window_ends_file)) {
        r.window.resize(DECK_TEXT_WINDOW);
        int32_t n = p > static_cast<uint32_t>(INT32_MAX)
                        ? -1
                        : uf_transfer(deck.file, UF_READ, r.window.data(), DECK_TEXT_WINDOW,
                                      static_cast<int32_t>(p));
        // A failed read leaves an empty window, so the count returned is 0 and the caller refuses
        // the block.
        r.window.resize(n < 0 ? 0 : static_cast<size_t>(n));
        r.window_at = p;
        r.window_ends_file = r.window.size() < DECK_TEXT_WINDOW;
    }
    // Points into the window, so it holds only until the next call, which may load other bytes.
    bytes = r.window.data() + (p - r.window_at);
    return std::min<uint64_t>(BLOCK_SIZE, static_cast<uint64_t>(r.window_at) + r.window.size() - p);
}

// A record's data through the window, walked as reader_read_record walks its
// chain (every block to the last, the same refusals); false when that read
// would not be whole.
bool reader_window_record(DeckFile &deck, DeckTextReader &r, uint32_t position, std::vector<uint8_t> &data) {
    data.clear();
    // Gives no reasons and claims no blocks. Its tests must stay in step with reader_block and
    // deck_read_block, or a card's text and its decoded lines could disagree on which records are
    // readable.
    std::vector<uint32_t> visited;
    bool have_length = false;
    size_t length = 0;
    for (uint32_t p = position;;) {
        if (p < DECK_DATA_START || p >= deck.file_size) return false;
        const uint8_t *block = nullptr;
        const size_t n = reader_window_bytes(deck, r, p, block);
        // Two bytes are needed before the length and the sync byte can be looked at.
        if (n < 2 || block[1] != SYNC_BYTE) return false;
        const size_t whole = static_cast<size_t>(block[0]) + 1;
        if (n < whole || whole < BLOCK_HEADER_SIZE) return false;
        const uint32_t next = get_u32(block + 2);
        visited.push_back(p);
        const uint8_t *payload = block + BLOCK_HEADER_SIZE;
        size_t size = whole - BLOCK_HEADER_SIZE;
        if (!have_length && size >= LENGTH_WORD) {
            length = get_u16(payload);
            have_length = true;
            payload += LENGTH_WORD;
            size -= LENGTH_WORD;
        }
        // Capped at what the record still lacks, so `data` does not outgrow `length` and the
        // subtraction stays at zero or above.
        if (have_length) data.insert(data.end(), payload, payload + std::min(size, length - data.size()));
        if (next == 0) break;
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) return false;
        p = next;
    }
    // A chain that ended early is refused whole, as reader_read_record refuses it.
    return have_length && data.size() >= length;
}

}  // namespace

bool reader_card_text(DeckFile &deck, uint32_t position, DeckTextReader &reader, std::string &text) {
    // Gives the card's visible text with a line feed after each line. The reader's window carries
    // over between calls, so cards lying close together in the file share reads.
    text.clear();
    std::vector<uint8_t> data;
    if (!deck.tree_ok || !reader_window_record(deck, reader, position, data)) return false;
    if (data.size() < CARD_HEADER_SIZE) return false;
    auto nul = std::find(data.begin() + CARD_OFF_NAME, data.end(), 0);
    if (nul == data.end()) return false;
    CardHeader header;
    deck_get_card_header(data.data(), header);
    size_t offset = static_cast<size_t>(nul - data.begin()) + 1;
    // Room for about twice the coded bytes; a line that needs more grows it.
    text.resize(data.size() * 2 + 64);
    size_t at = 0;
    for (uint16_t i = 0; i < header.line_count; ++i) {
        // All or nothing: one line that is missing or cut short empties the text of the whole
        // card. A card with no lines gives an empty text and true.
        if (offset >= data.size() || !reader_text_line(deck, data, offset, text, at)) {
            text.clear();
            return false;
        }
    }
    // The text was sized with room to spare, so it is cut back to the bytes really written.
    text.resize(at);
    return true;
}

// ---- global menu ---------------------------------------------------------

bool reader_read_menu(DeckFile &deck, uint16_t card_count, DeckMenu &menu, DeckFaults &faults) {
    menu = DeckMenu{};
    menu.position = deck.deck_header.menu_pos;
    // No fault here, as reader_check_deck_header reports a menu_pos of 0.
    if (menu.position == 0) return false;
    DeckRecord record;
    if (!reader_read_record(deck, menu.position, "menu record", record, faults)) return false;
    const std::vector<uint8_t> &data = record.data;
    menu.record_length = static_cast<uint32_t>(data.size());
    if (data.empty()) {
        reader_fault(faults, menu.position, "menu record: no data (an empty menu is the byte 0)");
        return false;
    }
    menu.link_count = data[MENU_OFF_LINK_COUNT];
    // Says that the record and its link count were read; the hot keys and the line may still fail
    // below.
    menu.read = true;
    // A single byte 0 is a whole, empty menu. Any other single byte promises links that no line
    // holds.
    if (data.size() == 1) {
        if (menu.link_count == 0) return true;
        reader_fault(faults, menu.position, reader_format("menu record: %u links but no line",
                                                          menu.link_count));
        return false;
    }
    // One hot key byte for each link comes before the line: 3 links put it at MENU_OFF_HOT_KEYS +
    // 3.
    size_t offset = MENU_OFF_HOT_KEYS + menu.link_count;
    if (offset >= data.size()) {
        reader_fault(faults, menu.position, reader_format("menu record of %zu bytes has no room for "
                                                          "%u hot keys and its line", data.size(),
                                                          menu.link_count));
        return false;
    }
    menu.hot_keys.assign(data.begin() + MENU_OFF_HOT_KEYS, data.begin() + static_cast<long>(offset));
    // The file positions are worked out now, because the record with its segments is gone when
    // this function returns.
    for (size_t i = 0; i < menu.hot_keys.size(); ++i)
        menu.hot_key_positions.push_back(reader_data_position(record, MENU_OFF_HOT_KEYS + i));
    // Without a usable tree the hot keys are still delivered, with has_line unset.
    if (!deck.tree_ok) return false;
    menu.has_line = true;
    // The offset is compared only after the decoding has moved it past the line; bytes left over
    // are noted without failing the menu.
    if (reader_decode_line(deck, record, offset, card_count, "menu record line", menu.line, faults) &&
        offset < data.size())
        reader_fault(faults, reader_data_position(record, offset),
                     reader_format("menu record: %zu bytes after its line", data.size() - offset));
    return menu.line.complete;
}

// ---- keyword pages -------------------------------------------------------

namespace {

// Reads entry i of a page whose text area starts at `texts`: false (with a
// fault) when its text cannot be found.
bool reader_keyword_entry(const DeckRecord &record, size_t i, size_t texts, bool root,
                          const std::string &what, uint16_t card_count, DeckKeyword &k,
                          DeckFaults &faults) {
    const std::vector<uint8_t> &data = record.data;
    KeywordPageEntry e;
    // Relies on reader_read_keyword_page having checked that all the entries fit in the data.
    deck_get_keyword_entry(data.data() + deck_keyword_entry_at(i), e);
    k.position = reader_data_position(record, deck_keyword_entry_at(i));
    k.card = e.card;
    k.child = e.child;
    // Text offsets count from the start of the text area, not of the page. An offset can point
    // past the data, so it is tested before it is used for a search.
    size_t at = texts + e.text_offset;
    auto nul = at < data.size() ? std::find(data.begin() + static_cast<long>(at), data.end(), 0)
                                : data.end();
    if (nul == data.end()) {
        reader_fault(faults, k.position, reader_format("%s: entry %zu: text offset %u %s",
                                                       what.c_str(), i, e.text_offset,
                                                       at < data.size() ? "starts a text with no NUL"
                                                                        : "points past the page"));
        return false;
    }
    k.text.assign(data.begin() + static_cast<long>(at), nul);
    if (k.card >= card_count)
        reader_fault(faults, k.position + KW_OFF_CARD,
                     reader_format("%s: keyword \"%s\" names card %u; the deck has %u cards",
                                   what.c_str(), k.text.c_str(), k.card, card_count));
    // Noted, and the entry is kept with its child. reader_walk_keywords follows the children of
    // root entries only, so a third level is not entered.
    if (!root && k.child != 0)
        reader_fault(faults, k.position + KW_OFF_CHILD,
                     reader_format("%s: keyword \"%s\" names a page below it (%u), a third level",
                                   what.c_str(), k.text.c_str(), k.child));
    return true;
}

// Enters a page read by reader_read_keyword_page into a walk's lists.
void reader_walk_add(const DeckKeywordPage &page, std::vector<DeckKeyword> &entries,
                     std::vector<DeckKeywordPage> &pages) {
    // A page that could not be read takes no number, so the page numbers in the entries match
    // places in `pages`.
    if (!page.read) return;
    // Must come before the page is added, as the present size is the index it will get.
    for (DeckKeyword &k : entries) k.page = pages.size();
    pages.push_back(page);
}

}  // namespace

bool reader_read_keyword_page(DeckFile &deck, uint32_t position, bool root,
                              const std::string &what, uint16_t card_count, DeckKeywordPage &page,
                              std::vector<DeckKeyword> &entries, DeckFaults &faults) {
    page = DeckKeywordPage{};
    page.position = position;
    page.root = root;
    entries.clear();
    DeckRecord record;
    if (!reader_read_record(deck, position, what, record, faults)) return false;
    const std::vector<uint8_t> &data = record.data;
    // Set as soon as the record is whole, so a page whose count is wrong still appears in a walk,
    // with no entries.
    page.read = true;
    page.record_length = static_cast<uint32_t>(data.size());
    if (data.size() > KEYWORD_PAGE_MAX)
        reader_fault(faults, position, reader_format("%s: %zu bytes, over the 1024 a page may take",
                                                     what.c_str(), data.size()));
    if (data.size() < KEYWORD_COUNT_SIZE) {
        reader_fault(faults, position, what + ": no entry count");
        return false;
    }
    size_t n = get_u16(data.data());
    // The texts follow the last entry, so the page must reach at least this far for its entries to
    // be readable.
    size_t texts = deck_keyword_texts_at(n);
    if (texts > data.size()) {
        reader_fault(faults, reader_data_position(record, 0),
                     reader_format("%s: %zu entries need %zu bytes, the page has %zu", what.c_str(),
                                   n, texts, data.size()));
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        DeckKeyword k;
        // An entry without a text is left out with a fault and the rest go on, so an index into
        // `entries` can be lower than the entry's number on the page.
        if (reader_keyword_entry(record, i, texts, root, what, card_count, k, faults))
            entries.push_back(std::move(k));
    }
    // The number of entries kept, which can be below the count word.
    page.entries = entries.size();
    return true;
}

bool reader_keyword_root(DeckFile &deck, uint16_t card_count, DeckKeywordPage &page,
                         std::vector<DeckKeyword> &entries, DeckFaults &faults) {
    page = DeckKeywordPage{};
    entries.clear();
    uint32_t root = deck.store_header.keyword_root;
    // A deck without keywords is no fault, so false with no new fault means that there is no
    // table.
    if (root == 0) return false;
    return reader_read_keyword_page(deck, root, true, "keyword root page", card_count, page,
                                    entries, faults);
}

bool reader_keyword_child(DeckFile &deck, const DeckKeyword &separator, uint16_t card_count,
                          DeckKeywordPage &page, std::vector<DeckKeyword> &entries,
                          DeckFaults &faults) {
    page = DeckKeywordPage{};
    entries.clear();
    // The same silent false for a root entry with no page below it.
    if (separator.child == 0) return false;
    return reader_read_keyword_page(deck, separator.child, false,
                                    "keyword page of \"" + separator.text + "\"", card_count, page,
                                    entries, faults);
}

void reader_walk_keywords(DeckFile &deck, uint16_t card_count, std::vector<DeckKeywordPage> &pages,
                          std::vector<DeckKeyword> &keywords, DeckFaults &faults) {
    // Lists all keywords in order, each root entry ahead of the page below it: root entries G and
    // P with H and K below G give G, H, K, P.
    pages.clear();
    keywords.clear();
    DeckKeywordPage page;
    std::vector<DeckKeyword> root_entries;
    bool ok = reader_keyword_root(deck, card_count, page, root_entries, faults);
    // Numbers the root entries before they are copied into `keywords` below; done later, the
    // copies would lack their page.
    reader_walk_add(page, root_entries, pages);
    if (!ok) return;
    for (const DeckKeyword &separator : root_entries) {
        keywords.push_back(separator);
        std::vector<DeckKeyword> below;
        // The result is not needed: a page that fails leaves `below` empty and its faults noted,
        // and the walk goes on with the next root entry.
        reader_keyword_child(deck, separator, card_count, page, below, faults);
        reader_walk_add(page, below, pages);
        keywords.insert(keywords.end(), below.begin(), below.end());
    }
}

bool reader_find_keyword(const std::vector<DeckKeyword> &root, const DeckKeywordPageOf &page_below,
                         const std::string &text, bool prefix, size_t &group, size_t &item) {
    // Finds the first keyword not before the text, then tests whether it matches. Root and pages
    // must be in deck_keyword_compare's order. At most one page below the root is asked for.
    size_t before = root.size();  // the last root entry before the text
    for (size_t g = 0; g < root.size(); ++g) {
        if (deck_keyword_compare(root[g].text, text) >= 0) break;
        before = g;
    }
    size_t g = 0, i = 0;  // the first keyword not before the text
    const DeckKeyword *candidate = root.empty() ? nullptr : &root[0];
    // Keywords after root entry `before` and ahead of the next one are on its page. If no root
    // entry lies before the text, the first root entry is the candidate.
    if (before < root.size()) {
        const std::vector<DeckKeyword> &page = page_below(before);
        size_t k = 0;
        while (k < page.size() && deck_keyword_compare(page[k].text, text) < 0) ++k;
        if (k < page.size()) {
            g = before;
            // Item 0 is the root entry itself, so page entries count from 1. With root entries G
            // and P, and H and K below G, the text K gives group 0, item 2.
            i = k + 1;
            candidate = &page[k];
        } else {
            // The whole page lies before the text, so the next root entry is the candidate: P is
            // found as group 1, item 0. After the last root entry there is none.
            g = before + 1;
            candidate = g < root.size() ? &root[g] : nullptr;
        }
    }
    if (candidate == nullptr) return false;
    // One test is enough for a prefix too: in sorted order, keywords that begin with the text
    // follow directly from the place where the text itself would stand.
    const bool match = prefix ? deck_keyword_begins(candidate->text, text)
                              : deck_keyword_compare(candidate->text, text) == 0;
    if (!match) return false;
    // Set only on a match, so on false the caller's values stay as they were.
    group = g;
    item = i;
    return true;
}
