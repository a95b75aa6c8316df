// Card compiler and link compiler of mkdeck's second pass (see card_compiler.h).
// Calls: the source reader, the command parsers, the Huffman coder, the record
// store, the card index and the diagnostics reporter.
#include "compiler/card_compiler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compiler/commands.h"
#include "compiler/compilation.h"
#include "compiler/source_reader.h"
#include "deckwrite/card_index.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"


namespace {

unsigned char card_compiler_fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

uint32_t card_compiler_hash(const char *text, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ card_compiler_fold(static_cast<unsigned char>(text[i]))) * 16777619u;
    return h;
}

bool card_compiler_same(const char *a, const char *b, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (card_compiler_fold(static_cast<unsigned char>(a[i])) !=
            card_compiler_fold(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The slot that holds a name equal to the text (whose card_compiler_hash is `hash`), or
// the empty slot where it would go.
size_t card_compiler_slot(const LinkTargets &t, const char *text, size_t length, uint32_t hash) {
    const size_t mask = t.slots.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const LinkSlot &slot = t.slots[s];
        if (slot.card < 0) return s;
        if (slot.hash == hash && t.name_length[slot.card] == length &&
            card_compiler_same(t.name_of[slot.card], text, length))
            return s;
    }
}

const std::string shift_spaces(256, ' ');

// Codes `shift` spaces and the compiled line as one bit string to `to`, at
// most `room` bytes of it; returns the string's full byte length, which is
// above `room` when it did not fit.
uint32_t card_compiler_code_to(uint8_t *to, uint32_t room, int shift, const char *line, size_t length) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(line);
    if (shift == 0) return huff_encode(to, room, bytes, static_cast<uint32_t>(length), 0, 1);
    huff_encode(to, room, reinterpret_cast<const uint8_t *>(shift_spaces.data()),
                static_cast<uint32_t>(shift), 0, 0);
    return huff_encode(nullptr, 0, bytes, static_cast<uint32_t>(length), 1, 1);
}

// Codes a line at the end of the record, given `room` bytes there.
uint32_t card_compiler_code_line(CardBuilder &b, int shift, const char *line, size_t length, uint32_t room) {
    return card_compiler_code_to(b.record.data() + b.record_size, room, shift, line, length);
}

// Appends a link's file data (the target text after the reserved name and its
// separator). In the deck the file data ends at the first byte 80h, the mark
// before the display text: data holding one is cut there, so that the display
// text does not start inside it. Bytes 81h to FFh are file data like any other.
void card_compiler_append_file_data(Diagnostics &diag, int32_t line_number, const char *data, size_t length,
                                    std::string &out) {
    const std::string text(data, length);
    if (const void *mark = std::memchr(data, LINK_TEXT_COMPILED, length)) {
        diagnostics_warning(diag, line_number, "File data '%s' holds byte 80h; cut there\n", text.c_str());
        length = static_cast<size_t>(static_cast<const char *>(mark) - data);
    }
    if (length > LINK_FILE_DATA_MAX) {
        diagnostics_warning(diag, line_number, "File data '%s' too large, truncated to 80 bytes\n",
                            std::string(data, length).c_str());
        length = LINK_FILE_DATA_MAX;
    }
    out.append(data, length);
}

}  // namespace

// A name is entered only when no equal one is there, so the first card of
// equal names keeps its number, as a walk in card order would find it.
void card_compiler_bind_targets(LinkTargets &t, const char *const *names, int count) {
    count = std::max(count, 0);
    t.name_of.assign(static_cast<size_t>(count), "");
    t.name_length.assign(static_cast<size_t>(count), 0);
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(count)) slots *= 2;
    t.slots.assign(slots, LinkSlot{0, -1});
    for (int i = 0; i < count; ++i) {
        const char *name = names[i] ? names[i] : "";
        t.name_of[i] = name;
        t.name_length[i] = std::char_traits<char>::length(name);
        const uint32_t hash = card_compiler_hash(name, t.name_length[i]);
        size_t s = card_compiler_slot(t, name, t.name_length[i], hash);
        if (t.slots[s].card < 0) t.slots[s] = LinkSlot{hash, i};
    }
    t.reserved_links[0].code = static_cast<int16_t>(count - 1);
}

int card_compiler_resolve_target(const LinkTargets &t, const char *target, size_t length) {
    if (!t.slots.empty()) {
        int card = t.slots[card_compiler_slot(t, target, length, card_compiler_hash(target, length))].card;
        if (card >= 0) return card;
    }
    if (length >= 5) {
        for (const ReservedLink &r : t.reserved_links)
            if (card_compiler_same(target, r.name, 5)) return r.code;
    }
    return LINK_UNKNOWN;
}

int card_compiler_links(LinkTargets &targets, Diagnostics &diag, int32_t line_number, const char *line,
                        std::string &out) {
    out.clear();
    const size_t length = std::char_traits<char>::length(line);
    for (size_t i = 0; i < length;) {
        const char *start = static_cast<const char *>(std::memchr(line + i, LINK_START, length - i));
        const size_t at = start ? static_cast<size_t>(start - line) : length;
        out.append(line + i, at - i);  // plain text up to the next link
        if (at >= length) break;

        const char *target = line + at + 1;
        const char *target_end = static_cast<const char *>(std::memchr(target, LINK_TEXT, length - at - 1));
        if (!target_end) return -static_cast<int>(length);
        const char *text = target_end + 1;
        const char *text_end = static_cast<const char *>(std::memchr(text, LINK_END, line + length - text));
        if (!text_end) return -static_cast<int>(length);

        size_t target_len = static_cast<size_t>(target_end - target);
        const size_t text_len = static_cast<size_t>(text_end - text);
        if (target_len == 0) {  // an empty target links to the card the text names
            target = text;
            target_len = text_len;
        }
        int code = card_compiler_resolve_target(targets, target, target_len);
        if (code == LINK_UNKNOWN) {
            diagnostics_warning(diag, line_number, "Unknown link '%s', '$HOME' substituted ...\n",
                                std::string(target, target_len).c_str());
            code = 0;
        }
        out.push_back(LINK_START);
        uint8_t word[2];
        put_u16(word, static_cast<uint16_t>(code));
        out.append(reinterpret_cast<const char *>(word), 2);
        if (deck_target_has_file(static_cast<int16_t>(code)) && target_len > 6)
            card_compiler_append_file_data(diag, line_number, target + 6, target_len - 6, out);
        out.push_back(static_cast<char>(LINK_TEXT_COMPILED));
        out.append(text, text_len);
        out.push_back(LINK_END);
        ++targets.link_count;
        i = static_cast<size_t>(text_end - line) + 1;
    }
    return static_cast<int>(out.size());
}

int card_compiler_add_record(DeckBuild &deck, Diagnostics &diag, int32_t card_line, const uint8_t *record,
                             size_t length) {
    deck.total_card_bytes += static_cast<uint32_t>(length);
    int32_t pos = store_add(deck.store, record, static_cast<uint32_t>(length));
    if (pos < 0) {
        deck_build_store_error(deck, diag, card_line, pos, "adding card");
        return static_cast<int>(pos);
    }
    int32_t r = index_add(deck.card_index, static_cast<uint32_t>(pos));
    if (r < 0) {
        // A leaf page that could not be written would leave its cards out of
        // the deck's index.
        deck_build_store_error(deck, diag, card_line, r, "writing card index");
        return static_cast<int>(r);
    }
    if (r > 0) {
        deck.store.header.index_root = static_cast<uint32_t>(r);
        diagnostics_error(diag, card_line, "Card index full (4096 cards)\n");
    }
    return 0;
}

namespace {

// State of the card being compiled.
struct CardRun {
    Compilation &c;
    const char *name;
    int32_t card_line;  // the line of its card command
    int width;         // W: widest plain line
    int lines;         // N: lines to store
    int center_width;  // C: widest centred line
    int seen = 0;
    int default_link = 0;
    bool default_given = false;
};

// Compiles, codes and appends one text line with the given shift.
// No line after the first `stored` ones goes into the record.
void card_compiler_too_big(CardRun &run, int stored) {
    diagnostics_warning(run.c.diag, run.card_line, "Card %s is too big. Only %d of %d lines stored.\n", run.name,
                        stored, run.lines);
    run.lines = stored;
}

// Codes a compiled line (its line feed included) with the given shift and
// appends it to the record, or finds the card too big.
void card_compiler_store_compiled(CardRun &run, int shift, const char *line, size_t length) {
    CardBuilder &b = run.c.builder;
    shift = std::clamp(shift, 0, 256);
    const uint32_t room = static_cast<uint32_t>(CARD_RECORD_MAX - b.record_size);
    uint32_t k = card_compiler_code_line(b, shift, line, length, room);
    if (k > room) {
        card_compiler_too_big(run, run.seen - 1);
        return;
    }
    b.record_size += k;
}

void card_compiler_store_line(CardRun &run, int shift) {
    // A line without links compiles to itself; the line feed is part of it.
    Compilation &c = run.c;
    const char *line = c.reader.converted_line;
    size_t length = source_line_length(c.reader) + 1;
    if (source_line_may_hold_link_codes(c.reader) && std::memchr(line, LINK_START, length)) {
        const int32_t line_number = c.reader.line_number;
        int n = card_compiler_links(c.links, c.diag, line_number, line, c.builder.compiled_line);
        if (n < 0) {
            diagnostics_error(c.diag, line_number, "Missing '!' on %s, col %d\n",
                              diagnostics_line(c.diag, line_number).c_str(), -n);
            return;
        }
        line = c.builder.compiled_line.data();
        length = static_cast<size_t>(n);
    }
    card_compiler_store_compiled(run, shift, line, length);
}

void card_compiler_text_line(CardRun &run, int shift) {
    ++run.seen;
    if (run.seen > run.lines) return;
    card_compiler_store_line(run, shift);
}

// A text line as source_plain_line gives it: it compiles to itself.
void card_compiler_plain_line(CardRun &run, int shift, const char *line, size_t length) {
    ++run.seen;
    if (run.seen > run.lines) return;
    card_compiler_store_compiled(run, shift, line, length);
}

// Reads the card's lines up to the line that ends it.
void card_compiler_read_lines(CardRun &run) {
    Compilation &c = run.c;
    SourceReader &reader = c.reader;
    char *const line = reader.converted_line;
    const int wide = std::max(run.width, run.center_width);
    const int plain_shift = run.center_width > run.width ? (run.center_width - run.width) / 2 : 0;
    int visible;
    for (;;) {
        // The common text lines are coded straight from the read buffer.
        size_t length;
        while (const char *plain = source_plain_line(reader, length))
            card_compiler_plain_line(run, plain_shift, plain, length);
        if ((visible = source_read_line(reader, line, READ_LIMIT)) < 0) break;
        int code = source_classify_line(line, reader.command_char);
        if (code == CMD_CENTER_LINE) {
            visible = source_read_line(reader, line, READ_LIMIT);
            if (visible < 0) return;
            if (source_classify_line(line, reader.command_char) & 0x80) continue;  // pass 1 has warned
            card_compiler_text_line(run, (wide - visible) / 2);
        } else if (code == CMD_TEXT) {
            card_compiler_text_line(run, plain_shift);
        } else if (code == CMD_DEFAULT_CARD_LINK) {
            int r = commands_parse_default_card_link(c.diag, reader.line_number, line);
            if (r >= 0) {
                run.default_link = r;
                run.default_given = true;
            }
        } else {
            if (code != CMD_END && !c.options.old_style) {
                if (code == CMD_UNKNOWN)
                    diagnostics_warning(c.diag, reader.line_number,
                                        "Unrecognized command on %s, ending card prematurely.\n",
                                        diagnostics_line(c.diag, reader.line_number).c_str());
                else
                    diagnostics_warning(c.diag, reader.line_number,
                                        "Command on %s out of place, ending card prematurely.\n",
                                        diagnostics_line(c.diag, reader.line_number).c_str());
            }
            return;
        }
    }
}

int card_compiler_resolve_default(const CardRun &run, int links) {
    int d = run.default_given ? run.default_link : run.c.default_global_link;
    if (d == LAST_LINK) d = links > 0 ? links - 1 : 0;
    if (d < 0 || (links > 0 && d != 0 && d >= links)) {
        diagnostics_warning(run.c.diag, run.card_line, "Default card link for card %s\nis out of range <%d - %d>: %d\n",
                            run.name, 1, links, d + 1);
        d = 0;
    }
    return d;
}

}  // namespace

int card_compiler_compile(Compilation &c, int card, const char *name, int width, int line_count, int center_width) {
    (void)card;
    CardBuilder &b = c.builder;
    DeckBuild &deck = c.deck;
    b.record_size = 0;
    b.last_record_length = 0;
    b.last_lines_read = 0;
    if (source_at_end(c.reader)) {
        diagnostics_error(c.diag, NO_LINE, "Unexpected end of file\n");
        return -1;
    }
    const uint32_t links_before = c.links.link_count;
    // The card line is the reader's current line.
    CardRun run{c, name ? name : "", c.reader.line_number, width, line_count, center_width};

    // A name that leaves the header and itself no room in a record (tabs in a
    // link target make long names) is cut to what fits, and the card is too
    // big for any line: the record stays within CARD_RECORD_MAX.
    size_t name_length = std::char_traits<char>::length(run.name);
    const size_t name_room = CARD_RECORD_MAX - CARD_HEADER_SIZE - 1;
    const bool name_too_long = name_length > name_room;
    if (name_too_long) name_length = name_room;
    b.record_size = CARD_HEADER_SIZE + name_length + 1;
    b.record.resize(CARD_RECORD_MAX);
    std::fill(b.record.begin(), b.record.begin() + CARD_HEADER_SIZE, 0);
    std::memcpy(b.record.data() + CARD_HEADER_SIZE, run.name, name_length);
    b.record[CARD_HEADER_SIZE + name_length] = 0;
    if (name_too_long) card_compiler_too_big(run, 0);
    card_compiler_read_lines(run);
    b.last_lines_read = run.seen;

    int links = static_cast<int>(c.links.link_count - links_before);
    int d = card_compiler_resolve_default(run, links);
    int card_width = std::max(run.width, run.center_width);
    CardHeader header;
    header.default_link = static_cast<uint8_t>(d);
    header.width = static_cast<uint16_t>(card_width);
    header.line_count = static_cast<uint16_t>(run.lines);
    deck_put_card_header(header, b.record.data());

    b.last_record_length = static_cast<int>(b.record_size);
    if (card_compiler_add_record(deck, c.diag, run.card_line, b.record.data(), b.record_size) < 0) return -1;
    deck.max_card_size = static_cast<uint16_t>(std::max<int>(deck.max_card_size, b.last_record_length));
    deck.biggest_card_width = static_cast<uint16_t>(std::max<int>(deck.biggest_card_width, card_width));
    deck.biggest_card_lines = static_cast<uint16_t>(std::max<int>(deck.biggest_card_lines, run.lines));
    return 0;
}

int card_compiler_last_record_length(const CardBuilder &builder) { return builder.last_record_length; }

int card_compiler_last_lines_read(const CardBuilder &builder) { return builder.last_lines_read; }
