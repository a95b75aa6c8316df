// Card compiler and link compiler of mkdeck's second pass (see card_compiler.h).
// Calls: the source reader, the command parsers, the Huffman coder, the record
// store, the card index and the diagnostics reporter.
#include "compiler/card_compiler.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "compiler/commands.h"
#include "compiler/driver.h"
#include "compiler/source_reader.h"
#include "decklib/card_index.h"
#include "decklib/huff.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "decklib/store.h"

ReservedLink reserved_links[RESERVED_LINK_COUNT] = {
    {"$LAST", 0},   {"$FWIN", -1}, {"$HOME", -2}, {"$PREV", -3},  {"$NEXT", -4},  {"$SRCH", -5},
    {"$QUIT", -6},  {"$PGUP", -7}, {"$PGDN", -8}, {"$FILE", -9}, {"$EXEC", -10}, {"$EXPT", -11},
};

namespace {

unsigned char cc_fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

std::string cc_folded(const char *text, size_t length) {
    std::string key(text, length);
    for (char &c : key) c = static_cast<char>(cc_fold(static_cast<unsigned char>(c)));
    return key;
}

// Card names by their case-folded text; the first card of equal names keeps
// its number, as a walk in card order would find it.
std::unordered_map<std::string, int> link_names;

// The record being built and the coded form of one line, reused for every card.
std::vector<uint8_t> card_record;
std::vector<uint8_t> coded_line;
std::string compiled_line;
const std::string shift_spaces(256, ' ');
int last_record_length = 0;

bool is_file_target(int target) { return target <= -9 && target >= -11; }

// Codes `shift` spaces and the compiled line as one bit string into coded_line,
// at most `room` bytes of it; returns the string's full byte length, which is
// above `room` when it did not fit.
uint32_t cc_code_line(int shift, const std::string &line, uint32_t room) {
    if (coded_line.size() < room) coded_line.resize(room);
    huff_encode(coded_line.data(), room, nullptr, 0, 0, 0);
    if (shift > 0)
        huff_encode(nullptr, 0, reinterpret_cast<const uint8_t *>(shift_spaces.data()),
                    static_cast<uint32_t>(shift), 1, 0);
    return huff_encode(nullptr, 0, reinterpret_cast<const uint8_t *>(line.data()),
                       static_cast<uint32_t>(line.size()), 1, 1);
}

}  // namespace

void bind_link_targets(const char *const *names, int count) {
    link_names.clear();
    link_names.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const char *name = names[i] ? names[i] : "";
        link_names.emplace(cc_folded(name, std::char_traits<char>::length(name)), i);
    }
    reserved_links[0].code = static_cast<int16_t>(count - 1);
}

int resolve_link_target(const char *target, size_t length) {
    auto it = link_names.find(cc_folded(target, length));
    if (it != link_names.end()) return it->second;
    if (length >= 5) {
        for (const ReservedLink &r : reserved_links) {
            bool same = true;
            for (int k = 0; k < 5 && same; ++k)
                same = cc_fold(static_cast<unsigned char>(target[k])) ==
                       cc_fold(static_cast<unsigned char>(r.name[k]));
            if (same) return r.code;
        }
    }
    return LINK_UNKNOWN;
}

int compile_links(const char *line, std::string &out) {
    out.clear();
    const size_t length = std::char_traits<char>::length(line);
    for (size_t i = 0; i < length;) {
        if (line[i] != LINK_START) {
            out.push_back(line[i++]);
            continue;
        }
        size_t target_at = i + 1, target_end = target_at;
        while (target_end < length && line[target_end] != LINK_TEXT) ++target_end;
        if (target_end >= length) return -static_cast<int>(length);
        size_t text_at = target_end + 1, text_end = text_at;
        while (text_end < length && line[text_end] != LINK_END) ++text_end;
        if (text_end >= length) return -static_cast<int>(length);

        size_t t_at = target_at, t_len = target_end - target_at;
        if (t_len == 0) {  // an empty target links to the card the text names
            t_at = text_at;
            t_len = text_end - text_at;
        }
        std::string target(line + t_at, t_len);
        int code = resolve_link_target(target.data(), target.size());
        if (code == LINK_UNKNOWN) {
            report_warning("Unknown link '%s', '$HOME' substituted ...\n", target.c_str());
            code = 0;
        }
        out.push_back(LINK_START);
        uint8_t word[2];
        put_u16(word, static_cast<uint16_t>(code));
        out.append(reinterpret_cast<const char *>(word), 2);
        if (is_file_target(code) && target.size() > 6) {
            // The first five characters name the link, the sixth separates.
            std::string data = target.substr(6);
            if (data.size() > LINK_FILE_DATA_MAX) {
                report_warning("File data '%s' too large, truncated to 80 bytes\n", data.c_str());
                data.resize(LINK_FILE_DATA_MAX);
            }
            out += data;
        }
        out.push_back(static_cast<char>(LINK_TEXT_COMPILED));
        out.append(line + text_at, text_end - text_at);
        out.push_back(LINK_END);
        ++link_count;
        i = text_end + 1;
    }
    return static_cast<int>(out.size());
}

int add_card_record(const uint8_t *record, size_t length) {
    total_card_bytes += static_cast<uint32_t>(length);
    int32_t pos = store_add(deck_store, record, static_cast<uint32_t>(length));
    if (pos < 0) {
        report_error("%s; when adding card\n", rc_text(static_cast<int>(pos)));
        return static_cast<int>(pos);
    }
    int32_t r = index_add(card_index, static_cast<uint32_t>(pos));
    if (r > 0) {
        deck_store.header.index_root = static_cast<uint32_t>(r);
        report_error("Card index full (4096 cards)\n");
    }
    return 0;
}

namespace {

// State of the card being compiled.
struct CardRun {
    const char *name;
    int width;         // W: widest plain line
    int lines;         // N: lines to store
    int center_width;  // C: widest centred line
    int seen = 0;
    int default_link = 0;
    bool default_given = false;
};

// Compiles, codes and appends one text line with the given shift.
void cc_store_line(CardRun &run, int shift) {
    int n = compile_links(converted_line, compiled_line);
    if (n < 0) {
        report_error("Missing '!' on line %d, col %d\n", line_number, -n);
        return;
    }
    shift = std::clamp(shift, 0, 256);
    const uint32_t room = static_cast<uint32_t>(CARD_RECORD_MAX - card_record.size());
    uint32_t k = cc_code_line(shift, compiled_line, room);
    if (k > room) {
        report_warning("Card %s is too big. Only %d of %d lines stored.\n", run.name, run.seen - 1,
                       run.lines);
        run.lines = run.seen - 1;
        return;
    }
    card_record.insert(card_record.end(), coded_line.begin(), coded_line.begin() + k);
}

void cc_text_line(CardRun &run, int shift) {
    ++run.seen;
    if (run.seen > run.lines) return;
    cc_store_line(run, shift);
}

// Reads the card's lines up to the line that ends it.
void cc_read_lines(CardRun &run) {
    const int wide = std::max(run.width, run.center_width);
    const int plain_shift = run.center_width > run.width ? (run.center_width - run.width) / 2 : 0;
    int visible;
    while ((visible = read_card_line(converted_line, READ_LIMIT)) >= 0) {
        int code = classify_line(converted_line);
        ++line_number;
        if (code == CMD_CENTER_LINE) {
            visible = read_card_line(converted_line, READ_LIMIT);
            if (visible < 0) return;
            ++line_number;
            if (classify_line(converted_line) & 0x80) continue;  // pass 1 has warned
            cc_text_line(run, (wide - visible) / 2);
        } else if (code == CMD_TEXT) {
            cc_text_line(run, plain_shift);
        } else if (code == CMD_DEFAULT_CARD_LINK) {
            int r = parse_default_card_link(converted_line);
            if (r >= 0) {
                run.default_link = r;
                run.default_given = true;
            }
        } else {
            if (code != CMD_END && !old_style) {
                if (code == CMD_UNKNOWN)
                    report_warning("Unrecognized command on line %d, ending card prematurely.\n", line_number);
                else
                    report_warning("Command on line %d out of place, ending card prematurely.\n", line_number);
            }
            return;
        }
    }
}

int cc_resolve_default(const CardRun &run, int links) {
    int d = run.default_given ? run.default_link : default_global_link;
    if (d == LAST_LINK) d = links > 0 ? links - 1 : 0;
    if (d < 0 || (links > 0 && d != 0 && d >= links)) {
        report_warning("Default card link for card %s\nis out of range <%d - %d>: %d\n", run.name, 1, links,
                       d + 1);
        d = 0;
    }
    return d;
}

}  // namespace

int compile_card(int card, const char *name, int width, int line_count, int center_width) {
    (void)card;
    card_record.clear();
    last_record_length = 0;
    if (source_at_end()) {
        report_error("Unexpected end of file\n");
        return -1;
    }
    const uint32_t links_before = link_count;
    CardRun run{name ? name : "", width, line_count, center_width};

    card_record.resize(CARD_HEADER_SIZE, 0);
    card_record.insert(card_record.end(), run.name, run.name + std::char_traits<char>::length(run.name) + 1);
    cc_read_lines(run);

    int links = static_cast<int>(link_count - links_before);
    int d = cc_resolve_default(run, links);
    card_record[0] = static_cast<uint8_t>(d);
    card_record[1] = 0;
    int card_width = std::max(run.width, run.center_width);
    put_u16(card_record.data() + 2, static_cast<uint16_t>(card_width));
    put_u16(card_record.data() + 4, static_cast<uint16_t>(run.lines));

    last_record_length = static_cast<int>(card_record.size());
    if (add_card_record(card_record.data(), card_record.size()) < 0) return -1;
    max_card_size = static_cast<uint16_t>(std::max<int>(max_card_size, last_record_length));
    biggest_card_width = static_cast<uint16_t>(std::max<int>(biggest_card_width, card_width));
    biggest_card_lines = static_cast<uint16_t>(std::max<int>(biggest_card_lines, run.lines));
    return 0;
}

int last_card_record_length() { return last_record_length; }
