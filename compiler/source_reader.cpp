// Card source reader: line sources (the card file through a large read buffer,
// or a text in memory), the line conversion with tab expansion, link codes and
// the 256-character cut, character counting for the Huffman model, and the
// command classification.
#include "compiler/source_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/byte_scan.h"
#include "compiler/diagnostics.h"
#include "compiler/plain_form.h"
#include "deckwrite/huff.h"
#include "decklib/result_code.h"

namespace {

constexpr char CTRL_Z = 0x1A;
static_assert(SOURCE_BUFFER_PADDING >= SCAN_PLAIN_PADDING && SOURCE_BUFFER_PADDING >= SCAN_MARKERS_PADDING,
              "the read buffer's padding covers the scans' whole blocks");
constexpr size_t RUN_PAIRS = 256 * 256;

// A failed read ends the source like the end of the file, but the bytes
// after it are missing: an error, so no deck is kept.
void source_read_failed(SourceReader &r) {
    diagnostics_error(*r.diag, NO_LINE, "%s; when reading card file\n", rc_text(RC_IO));
}

// With --utf8: the file's bytes are read into the conversion's input and
// converted into the buffer, until some bytes are added or the file is done.
void source_fill_utf8(SourceReader &r) {
    for (;;) {
        const size_t made = utf8_convert(r.utf8, r.buffer + r.filled, SOURCE_BUFFER_SIZE - r.filled);
        r.filled += made;
        r.file_done = utf8_input_done(r.utf8);
        // A fill comes with at most a line's bytes undelivered: the room
        // always takes the longest form.
        if (made > 0 || r.file_done || SOURCE_BUFFER_SIZE - r.filled < PLAIN_FORM_MAX) return;
        size_t room;
        char *to = utf8_input(r.utf8, room);
        ssize_t got = ::read(r.fd, to, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) source_read_failed(r);
            utf8_input_end(r.utf8);
            continue;
        }
        utf8_input_read(r.utf8, static_cast<size_t>(got));
    }
}

// Refills the file buffer with what follows the undelivered bytes.
void source_fill(SourceReader &r) {
    if (r.start > 0) {
        std::memmove(r.buffer, r.buffer + r.start, r.filled - r.start);
        r.filled -= r.start;
        r.start = 0;
    }
    if (r.utf8.on) {
        source_fill_utf8(r);
        return;
    }
    while (!r.file_done && r.filled < SOURCE_BUFFER_SIZE) {
        ssize_t got = ::read(r.fd, r.buffer + r.filled, SOURCE_BUFFER_SIZE - r.filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) source_read_failed(r);
            r.file_done = true;
            break;
        }
        r.filled += static_cast<size_t>(got);
        break;
    }
}

// One more line delivered: its number, and with --utf8 the conversion's
// notes of the lines up to it.
void source_next_line(SourceReader &r) {
    r.line_number++;
    if (!r.utf8.notes.empty()) utf8_report_notes(r.utf8, *r.diag, r.line_number, r.report_conversion);
}

// Next piece of the card file: up to and including a line feed, at most
// limit - 1 bytes. Returns its length; 0 when the file is exhausted.
size_t source_piece_from_file(SourceReader &r, size_t room) {
    for (;;) {
        size_t have = r.filled - r.start;
        const char *from = r.buffer + r.start;
        size_t look = have < room ? have : room;
        const void *lf = std::memchr(from, '\n', look);
        if (lf || have >= room || r.file_done) {
            size_t n = lf ? static_cast<size_t>(static_cast<const char *>(lf) - from) + 1 : look;
            r.raw_line = from;
            r.start += n;
            return n;
        }
        source_fill(r);
    }
}

// Next line of the text in memory, up to and including its line feed; 0 when
// no line feed is left.
size_t source_piece_from_text(SourceReader &r, size_t room) {
    const char *lf = std::strchr(r.text, '\n');
    if (!lf) return 0;
    size_t n = static_cast<size_t>(lf - r.text) + 1;
    if (n > room) n = room;
    r.raw_line = r.text;
    r.text += n;
    return n;
}

// Puts the end line (the command character and "end\n") into the buffer.
int source_end_line(const SourceReader &r, char *buffer) {
    buffer[0] = r.command_char;
    std::memcpy(buffer + 1, "end\n", 5);
    return 5;
}

// Counts a run of bytes two at a time: each pair of bytes adds one to its
// slot in run_pairs, which halves the increments a run costs. A run of odd
// length counts its last byte alone. source_count_characters(false) adds
// both tables into the coder's counts.
void source_count_run(SourceReader &r, const uint8_t *bytes, size_t length) {
    uint32_t *const pairs = r.run_pairs;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        // Which byte of a pair lands in the slot's high half does not matter:
        // a pair counts for both of its bytes.
        uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        pairs[eight & 0xFFFF]++;
        pairs[(eight >> 16) & 0xFFFF]++;
        pairs[(eight >> 32) & 0xFFFF]++;
        pairs[eight >> 48]++;
    }
    for (; i + 2 <= length; i += 2) pairs[bytes[i + 1] << 8 | bytes[i]]++;
    if (i < length) r.run_counts[bytes[i]]++;
}

void source_flush_run_counts(SourceReader &r) {
    for (size_t pair = 0; pair < RUN_PAIRS; pair++) {
        if (r.run_pairs[pair] == 0) continue;
        huff_weights[pair & 0xFF].count += r.run_pairs[pair];
        huff_weights[pair >> 8].count += r.run_pairs[pair];
        r.run_pairs[pair] = 0;
    }
    for (int b = 0; b < 256; b++) {
        huff_weights[b].count += r.run_counts[b];
        r.run_counts[b] = 0;
    }
}

// Bytes 00h to 03h: the zero byte that ends a line's text, and the values of
// the link codes, which an author's byte must not pass for.
bool source_is_low_byte(char c) { return static_cast<unsigned char>(c) <= 3; }

struct Conversion {
    size_t out = 0;        // output position
    int state = 0;         // 0 outside a link, 1 in the target, 2 in the displayed text
    long column = 0;       // characters written outside link targets, for tab stops
    size_t visible = 0;    // visible bytes written
    bool counting = false;
    bool blank_codes = false;  // author's bytes 01h to 03h are written as blanks
    bool all_visible = false;  // no link in the line: visible_flag is not kept
};

void source_put_byte(SourceReader &r, Conversion &cv, char *buffer, char c, bool visible) {
    buffer[cv.out] = c;
    r.visible_flag[cv.out] = visible;
    cv.out++;
    if (visible) cv.visible++;
}

void source_convert_tab(SourceReader &r, Conversion &cv, char *buffer) {
    const long tab_size = r.tab_size;
    long spaces = tab_size > 0 ? tab_size - cv.column % tab_size : 1;
    bool in_target = cv.state == 1;
    std::memset(buffer + cv.out, ' ', static_cast<size_t>(spaces));
    std::memset(r.visible_flag + cv.out, in_target ? 0 : 1, static_cast<size_t>(spaces));
    cv.out += static_cast<size_t>(spaces);
    if (in_target) return;  // spaces of a target belong to it: invisible, not counted
    cv.visible += static_cast<size_t>(spaces);
    cv.column += spaces;
    if (cv.counting) huff_weights[uint8_t{' '}].count += static_cast<uint32_t>(spaces);
}

void source_convert_marker(SourceReader &r, Conversion &cv, char *buffer) {
    cv.state++;
    source_put_byte(r, cv, buffer, static_cast<char>(cv.state), false);
    if (cv.counting) huff_count(static_cast<uint8_t>(cv.state));
    if (cv.state == 3) cv.state = 0;
}

// The backslash in front of an escaped marker is taken back from the output,
// the visible length and the column; it stays counted for the code.
void source_take_back_backslash(const SourceReader &r, Conversion &cv) {
    cv.out--;
    if (r.visible_flag[cv.out]) {
        cv.visible--;
        cv.column--;
    }
}

void source_convert_plain(SourceReader &r, Conversion &cv, char *buffer, char c) {
    bool visible = cv.state != 1;
    source_put_byte(r, cv, buffer, c, visible);
    if (!visible) return;
    cv.column++;
    if (cv.counting) huff_count(static_cast<uint8_t>(c));
}

// Copies a run of plain bytes (no tab, no marker): visible unless it is in a
// link target, and then counted and moving the column.
void source_convert_run(SourceReader &r, Conversion &cv, char *buffer, const char *run, size_t length) {
    const bool visible = cv.state != 1;
    std::memcpy(buffer + cv.out, run, length);
    std::memset(r.visible_flag + cv.out, visible ? 1 : 0, length);
    cv.out += length;
    if (!visible) return;
    cv.visible += length;
    cv.column += static_cast<long>(length);
    if (cv.counting) source_count_run(r, reinterpret_cast<const uint8_t *>(run), length);
}

// A byte 01h to 03h of the source, as text: in a line that is coded (a text
// line, the menu) a blank, so that no reader takes it for a link code.
char source_plain_of(const Conversion &cv, char c) { return cv.blank_codes && source_is_low_byte(c) ? ' ' : c; }

// Walks the raw piece into the buffer: runs of plain bytes copied whole, the
// tabs, markers and bytes 01h to 03h between them one at a time. The piece
// holds no zero byte.
Conversion source_convert_piece(SourceReader &r, char *buffer, size_t length, bool counting, bool blank_codes) {
    const char *const raw_line = r.raw_line;
    const char link_marker = r.link_marker;
    Conversion cv;
    cv.counting = counting;
    cv.blank_codes = blank_codes;
    size_t i = 0;
    while (i < length) {
        const size_t at = i + scan_special(raw_line + i, length - i, link_marker);
        source_convert_run(r, cv, buffer, raw_line + i, at - i);
        if (at == length) break;
        // A backslash written as text just before a marker escapes it.
        const bool after_backslash = at > i && raw_line[at - 1] == '\\';
        const char c = raw_line[at];
        if (c == '\t') {
            source_convert_tab(r, cv, buffer);
        } else if (c != link_marker) {
            source_convert_plain(r, cv, buffer, source_plain_of(cv, c));
        } else if (!after_backslash) {
            source_convert_marker(r, cv, buffer);
        } else {
            source_take_back_backslash(r, cv);
            source_convert_plain(r, cv, buffer, source_plain_of(cv, c));
        }
        i = at + 1;
    }
    return cv;
}

// A piece without tabs and link markers is copied as it is: every byte is
// visible and counted.
Conversion source_convert_plain_piece(SourceReader &r, char *buffer, size_t length, bool counting) {
    std::memcpy(buffer, r.raw_line, length);
    if (counting) source_count_run(r, reinterpret_cast<const uint8_t *>(r.raw_line), length);
    Conversion cv;
    cv.out = cv.visible = length;
    cv.all_visible = true;
    return cv;
}

// The common line with links: its only special bytes are link markers, none
// of them escaped, in whole links, and it is short enough that no cut can
// reach it. It is converted as source_convert_piece would, but without a visible
// flag per byte: it ends outside any link, so its trailing blanks are
// visible ones. Returns false, having changed nothing, for any other piece.
// The marker scan may read past the piece: only for the file buffer.
bool source_convert_link_piece(SourceReader &r, char *buffer, size_t length, bool counting, Conversion &cv) {
    const char *const raw_line = r.raw_line;
    // Where the markers are; a line with more of them takes the general way.
    constexpr size_t MARKERS_MAX = 48;
    size_t marker_at[MARKERS_MAX];
    const int found = scan_link_markers(raw_line, length, r.link_marker, marker_at, MARKERS_MAX);
    if (found < 0) return false;
    const size_t markers = static_cast<size_t>(found);
    if (markers % 3 != 0 || length - markers > LINE_VISIBLE_MAX) return false;
    size_t out = 0;
    size_t visible = 0;
    int state = 0;
    for (size_t i = 0, k = 0;; k++) {
        const bool found = k < markers;
        const size_t at = found ? marker_at[k] : length;
        std::memcpy(buffer + out, raw_line + i, at - i);
        out += at - i;
        if (state != 1) {  // a target is neither seen nor counted
            visible += at - i;
            if (counting) source_count_run(r, reinterpret_cast<const uint8_t *>(raw_line + i), at - i);
        }
        if (!found) break;
        state++;
        buffer[out++] = static_cast<char>(state);
        if (counting) huff_count(static_cast<uint8_t>(state));
        if (state == 3) state = 0;
        i = at + 1;
    }
    while (out > 0 && source_is_blank(buffer[out - 1])) {
        out--;
        visible--;
    }
    cv = Conversion{};
    cv.out = out;
    cv.visible = visible;
    cv.all_visible = true;  // nothing is left to trim or cut
    return true;
}

// Ends the piece at a zero byte (as its text ends there); tells whether it
// holds a tab, a link marker or a byte 01h to 03h.
bool source_scan_piece(const SourceReader &r, size_t &length) {
    const char *const raw_line = r.raw_line;
    const size_t first = scan_special(raw_line, length, r.link_marker);
    if (first == length) return false;
    const void *zero = std::memchr(raw_line + first, '\0', length - first);
    if (zero) length = static_cast<size_t>(static_cast<const char *>(zero) - raw_line);
    return first < length;
}

// Command code of the raw piece, as source_classify_line gives it for the piece as a
// string: only its first bytes can matter, as every command word is shorter
// than the copy.
int source_classify_piece(const SourceReader &r, size_t length) {
    if (length == 0 || r.raw_line[0] != r.command_char) return CMD_TEXT;
    char head[32];
    const size_t n = length < sizeof head - 1 ? length : sizeof head - 1;
    std::memcpy(head, r.raw_line, n);
    head[n] = '\0';
    return source_classify_line(head, r.command_char);
}

// Removes trailing white space (the line feed and a carriage return with it).
void source_trim_output(const SourceReader &r, Conversion &cv, const char *buffer) {
    while (cv.out > 0 && source_is_blank(buffer[cv.out - 1])) {
        cv.out--;
        if (cv.all_visible || r.visible_flag[cv.out]) cv.visible--;
    }
}

// Cuts the output just after its LINE_VISIBLE_MAX-th visible byte.
void source_cut_output(const SourceReader &r, Conversion &cv) {
    if (cv.all_visible) {
        cv.out = cv.visible = LINE_VISIBLE_MAX;
        return;
    }
    size_t seen = 0;
    for (size_t i = 0; i < cv.out; i++) {
        seen += r.visible_flag[i];
        if (seen == LINE_VISIBLE_MAX) {
            cv.out = i + 1;
            break;
        }
    }
    cv.visible = LINE_VISIBLE_MAX;
}

// The part of a line past its first piece (a line longer than the read
// limit), passed over up to its line feed. Its text is measured as the
// conversion would go on over it, without writing anything: the visible
// length the whole line would have, for the truncation warning.
struct LineRest {
    // The conversion's walk, carried on from the end of the first piece.
    int state = 0;
    long column = 0;
    size_t visible = 0;  // before trailing blanks are removed
    size_t kept = 0;     // visible bytes up to the last byte that is not blank
    char prev = 0;       // the raw byte before, for an escaped marker
    long tab_size = 8;
    char marker = '!';
    bool blank_codes = false;
    // The line's bytes before its line feed, the last of them, and whether a
    // line feed ended it (not the end of the source); where a zero byte ended
    // the line's text.
    size_t bytes = 0;
    char last = 0;
    bool line_feed = false;
    bool text_ended = false;
    size_t text_bytes = 0;
    // The rest's bytes, kept for a card line (its keywords past the cut).
    std::string *kept_bytes = nullptr;
};

// A tab, a marker or a byte 01h to 03h of the rest, as source_convert_piece takes it.
void source_measure_special(LineRest &m, char c) {
    const bool escaped = m.prev == '\\';
    m.prev = c;
    if (c == '\t') {
        // Spaces: blanks, visible outside a target.
        const long spaces = m.tab_size > 0 ? m.tab_size - m.column % m.tab_size : 1;
        if (m.state == 1) return;
        m.visible += static_cast<size_t>(spaces);
        m.column += spaces;
        return;
    }
    if (c == m.marker && !escaped) {
        m.state = m.state == 2 ? 0 : m.state + 1;
        m.kept = m.visible;  // a link code is not blank
        return;
    }
    if (c == m.marker && m.state != 1) {  // the backslash written before is taken back
        m.visible--;
        m.column--;
    }
    if (m.state != 1) {
        m.visible++;
        m.column++;
    }
    if (!(m.blank_codes && source_is_low_byte(c))) m.kept = m.visible;
}

// Measures `length` bytes of the rest (none of them a line feed) up to a zero
// byte, which ends the line's text.
void source_measure_rest(LineRest &m, const char *bytes, size_t length) {
    for (size_t i = 0; i < length && !m.text_ended;) {
        const size_t at = i + scan_special(bytes + i, length - i, m.marker);
        // A run of plain bytes: its last one that is not blank keeps the
        // visible bytes up to it.
        size_t end = at;
        while (end > i && source_is_blank(bytes[end - 1])) end--;
        if (m.state != 1) {
            m.visible += at - i;
            m.column += static_cast<long>(at - i);
        }
        if (end > i) m.kept = m.state != 1 ? m.visible - (at - end) : m.visible;
        if (at > i) m.prev = bytes[at - 1];
        if (at == length) break;
        if (bytes[at] == '\0') {
            m.text_ended = true;
            m.text_bytes = m.bytes + at;
            break;
        }
        source_measure_special(m, bytes[at]);
        i = at + 1;
    }
    if (length > 0) m.last = bytes[length - 1];
    m.bytes += length;
}

// Passes over the rest of the card file's line, its line feed included.
void source_rest_from_file(SourceReader &r, LineRest &m) {
    for (;;) {
        const size_t have = r.filled - r.start;
        const char *from = r.buffer + r.start;
        const void *lf = std::memchr(from, '\n', have);
        const size_t n = lf ? static_cast<size_t>(static_cast<const char *>(lf) - from) : have;
        if (m.kept_bytes) m.kept_bytes->append(from, n);
        source_measure_rest(m, from, n);
        r.start += lf ? n + 1 : n;
        m.line_feed = lf != nullptr;
        if (lf || r.file_done) return;
        source_fill(r);
    }
}

// Passes over the rest of the text's line, its line feed included (a line
// of the text always has one).
void source_rest_from_text(SourceReader &r, LineRest &m) {
    const char *lf = std::strchr(r.text, '\n');
    const size_t n = lf ? static_cast<size_t>(lf - r.text) : std::strlen(r.text);
    if (m.kept_bytes) m.kept_bytes->append(r.text, n);
    source_measure_rest(m, r.text, n);
    r.text += lf ? n + 1 : n;
    m.line_feed = lf != nullptr;
}

bool source_keyword_matches(const char *text, const char *keyword) {
    for (; *keyword; text++, keyword++) {
        char c = *text;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        char k = *keyword;
        if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
        if (c != k) return false;
    }
    return true;
}

struct CommandWord {
    const char *word;
    int code;
};

// In this order: "size to biggest" must be tried before "size".
constexpr CommandWord COMMAND_WORDS[] = {
    {"center line", CMD_CENTER_LINE},
    {"center text", CMD_CENTER_TEXT},
    {"card", CMD_CARD},
    {"deck title", CMD_DECK_TITLE},
    {"menu", CMD_MENU},
    {"size to biggest", CMD_SIZE_TO_BIGGEST},
    {"size", CMD_SIZE},
    {"location", CMD_LOCATION},
    {"default menu link", CMD_DEFAULT_MENU_LINK},
    {"default card link", CMD_DEFAULT_CARD_LINK},
    {"default global card link", CMD_DEFAULT_GLOBAL_LINK},
    {"end", CMD_END},
    {"rem", CMD_COMMENT},
    {"comment", CMD_COMMENT},
};

}  // namespace

SourceReader::~SourceReader() { std::free(run_pairs); }

void source_from_file(SourceReader &r, int fd) {
    // The buffer starts empty: a descriptor number says nothing about which
    // file it holds, and the next file may well get the last one's number.
    r.start = r.filled = 0;
    r.file_done = false;
    r.fd = fd;
    r.text = nullptr;
    r.at_end = false;
    r.special_line = nullptr;
    r.line_number = 0;
    utf8_restart(r.utf8);
}

bool source_rewind(SourceReader &r) {
    r.start = r.filled = 0;
    r.file_done = false;
    r.at_end = false;
    r.special_line = nullptr;
    r.line_number = 0;
    utf8_restart(r.utf8);
    return r.fd >= 0 && ::lseek(r.fd, 0, SEEK_SET) == 0;
}

void source_from_text(SourceReader &r, const char *text) {
    r.fd = -1;
    r.text = text;
    r.at_end = false;
    r.line_number = 0;
}

bool source_at_end(const SourceReader &r) { return r.at_end; }

void source_report_truncation(SourceReader &r, bool on) { r.report_truncation = on; }

void source_report_conversion(SourceReader &r, bool on) { r.report_conversion = on; }

void source_count_characters(SourceReader &r, bool on) {
    if (on && !r.run_pairs) {
        // Zeroed pages: only the pairs that occur are ever touched.
        r.run_pairs = static_cast<uint32_t *>(std::calloc(RUN_PAIRS, sizeof(uint32_t)));
        if (!r.run_pairs) std::abort();  // some hundred kilobytes, once a run
    }
    if (r.count_characters && !on) source_flush_run_counts(r);
    r.count_characters = on;
}

namespace {

// Where the keywords of a card line end: white space and the link codes.
bool source_word_stop(char c) { return source_is_blank(c) || source_is_low_byte(c); }

// A card line cut at the limit: the word the cut falls into is dropped, if
// it is a keyword (a fragment is no keyword), and the keywords past the cut
// are counted and the first three named for the truncation warning (its
// tail, empty when none is lost). `full` is the line as it would be whole:
// its first cv.out bytes are what is kept.
std::string source_cut_card_line(const SourceReader &r, Conversion &cv, const std::string &full) {
    const size_t kept = cv.out;
    // The name, as source_first_word takes it: a link's target, or a word.
    size_t at = 1 + 4;
    while (at < full.size() && source_is_blank(full[at])) at++;
    if (at < full.size() && full[at] == LINK_START) {
        while (at < full.size() && full[at] != LINK_TEXT && full[at] != '\n') at++;
    } else {
        while (at < full.size() && !source_is_blank(full[at])) at++;
    }
    std::vector<std::string> lost;
    size_t cut_back = kept;
    for (size_t i = at; i < full.size();) {
        while (i < full.size() && source_word_stop(full[i])) i++;
        const size_t start = i;
        while (i < full.size() && !source_word_stop(full[i])) i++;
        if (i > start && i > kept) {
            lost.push_back(full.substr(start, i - start));
            if (start < kept) cut_back = start;
        }
    }
    if (cut_back < kept) {  // the fragment goes, and the blanks before it
        while (cut_back > 0 && source_is_blank(full[cut_back - 1])) cut_back--;
        size_t dropped = 0;
        for (size_t i = cut_back; i < kept; i++) dropped += cv.all_visible || r.visible_flag[i];
        cv.out = cut_back;
        cv.visible -= dropped;
    }
    if (lost.empty()) return std::string();
    std::string named;
    for (size_t i = 0; i < lost.size() && i < 3; i++) named += (i ? ", " : "") + lost[i];
    if (lost.size() > 3) named += " and " + std::to_string(lost.size() - 3) + " more";
    return "; " + std::to_string(lost.size()) + (lost.size() == 1 ? " keyword" : " keywords") + " lost: " + named;
}

// Whether the converted line of `out` bytes is a card line: its command
// word lies within them.
bool source_is_card_line(const SourceReader &r, const char *buffer, size_t out) {
    return out > 32 && source_classify_line(buffer, r.command_char) == CMD_CARD;
}

// Appends the line feed and zero byte to the converted line; returns its
// visible length.
int source_end_output(SourceReader &r, const Conversion &cv, char *buffer) {
    buffer[cv.out] = '\n';
    buffer[cv.out + 1] = '\0';
    r.line_length = cv.out;
    return static_cast<int>(cv.visible);
}

// The end of every line, its trailing white space removed: the cut at
// LINE_VISIBLE_MAX visible characters, the line feed and zero byte.
int source_finish_line(SourceReader &r, Conversion &cv, char *buffer) {
    source_next_line(r);
    if (cv.visible > LINE_VISIBLE_MAX) {
        size_t before = cv.visible;
        const size_t whole = cv.out;
        source_cut_output(r, cv);
        std::string lost;
        if (source_is_card_line(r, buffer, whole)) lost = source_cut_card_line(r, cv, std::string(buffer, whole));
        if (r.report_truncation)
            diagnostics_warning(*r.diag, r.line_number, "%s was truncated: %zu -> %d characters%s\n",
                                diagnostics_line(*r.diag, r.line_number).c_str(), before, LINE_VISIBLE_MAX,
                                lost.c_str());
    }
    return source_end_output(r, cv, buffer);
}

// The end of a line that lost bytes: its text ended at a zero byte within
// the piece (`text` bytes of `piece`), or the piece is only the first part of
// a longer line, whose rest is passed over here. Each loss is reported with
// the line's true measures: its bytes before the line end, and the visible
// length its whole text would have.
int source_finish_cut_line(SourceReader &r, Conversion &cv, char *buffer, size_t piece, size_t text, bool continues) {
    LineRest m;
    m.state = cv.state;
    m.column = cv.column;
    m.visible = cv.visible;
    m.tab_size = r.tab_size;
    m.marker = r.link_marker;
    m.blank_codes = cv.blank_codes;
    m.text_ended = text < piece;
    m.text_bytes = text;
    m.prev = r.raw_line[piece - 1];
    m.line_feed = m.prev == '\n';
    m.bytes = m.line_feed ? piece - 1 : piece;
    m.last = m.bytes > 0 ? r.raw_line[m.bytes - 1] : 0;
    // A card line keeps its words past the cut for the warning: the piece as
    // converted, its blanks too, and the rest as read.
    const bool card = !m.text_ended && source_is_card_line(r, buffer, cv.out);
    std::string full;
    if (card) full.assign(buffer, cv.out);
    source_trim_output(r, cv, buffer);
    m.kept = cv.visible;
    if (card) m.kept_bytes = &full;
    if (continues) {
        if (r.fd >= 0)
            source_rest_from_file(r, m);
        else
            source_rest_from_text(r, m);
    }
    source_next_line(r);
    // The line end is a line feed, with a carriage return before it.
    const size_t bytes = m.bytes - (m.line_feed && m.last == '\r' ? 1 : 0);
    if (r.report_truncation && m.text_ended)
        diagnostics_warning(*r.diag, r.line_number, "%s was truncated at a zero byte: %zu -> %zu bytes\n",
                            diagnostics_line(*r.diag, r.line_number).c_str(), bytes, m.text_bytes);
    if (cv.visible > LINE_VISIBLE_MAX) source_cut_output(r, cv);
    if (m.kept > cv.visible) {
        const size_t limit = cv.visible;
        std::string lost;
        if (card) lost = source_cut_card_line(r, cv, full);
        if (r.report_truncation)
            diagnostics_warning(*r.diag, r.line_number, "%s was truncated: %zu -> %zu characters%s\n",
                                diagnostics_line(*r.diag, r.line_number).c_str(), m.kept, limit, lost.c_str());
    }
    return source_end_output(r, cv, buffer);
}

// A common line of the card file straight from the read buffer: it ends with
// a line feed within the room and holds no tab, link marker or byte 00h to
// 03h before it (see scan_plain_line); -2 when the line is not one, which
// then takes the general way.
int source_read_plain_file_line(SourceReader &r, char *buffer, size_t room) {
    const size_t have = r.filled - r.start;
    const char *from = r.buffer + r.start;
    const size_t length = scan_plain_line(from, have < room ? have : room, room, r.link_marker);
    if (length == 0 || length == SCAN_NOT_PLAIN || from[0] == CTRL_Z) return -2;
    r.start += length;
    r.raw_line = from;
    if (r.count_characters && !source_is_command(source_classify_piece(r, length)))
        source_count_run(r, reinterpret_cast<const uint8_t *>(from), length);
    size_t kept = length;
    while (kept > 0 && source_is_blank(from[kept - 1])) kept--;
    std::memcpy(buffer, from, kept);
    Conversion cv;
    cv.out = cv.visible = kept;
    cv.all_visible = true;
    r.line_link_codes = false;
    return source_finish_line(r, cv, buffer);
}

}  // namespace

int source_read_line(SourceReader &r, char *buffer, int limit) {
    if (r.at_end) return -1;
    size_t room = limit > 1 ? static_cast<size_t>(limit - 1) : 1;
    if (room > READ_LIMIT - 1) room = READ_LIMIT - 1;
    if (r.fd >= 0 && r.buffer + r.start != r.special_line) {
        int visible = source_read_plain_file_line(r, buffer, room);
        if (visible != -2) return visible;
    }
    size_t length = r.fd >= 0 ? source_piece_from_file(r, room) : r.text ? source_piece_from_text(r, room) : 0;
    r.line_link_codes = true;
    if (length == 0 || r.raw_line[0] == CTRL_Z) {
        r.at_end = true;
        r.line_length = 4;
        source_next_line(r);
        return source_end_line(r, buffer);
    }
    // A piece that fills the room without a line feed is the first part of
    // a longer line: it takes the general way, whose walk the rest goes on.
    const bool continues = length == room && r.raw_line[length - 1] != '\n';
    Conversion cv;
    // A piece that source_convert_link_piece takes holds no zero byte, so nothing
    // of it is cut and its command code is the one it has.
    if (r.fd >= 0 && !continues &&
        source_convert_link_piece(r, buffer, length,
                                  r.count_characters && !source_is_command(source_classify_piece(r, length)), cv))
        return source_finish_line(r, cv, buffer);
    const size_t piece = length;
    bool special = source_scan_piece(r, length);
    const int code = source_classify_piece(r, length);
    bool counting = r.count_characters && !source_is_command(code);
    // The lines whose text is coded: text lines and the menu line.
    bool blank_codes = code == CMD_TEXT || code == CMD_MENU;
    cv = special || continues ? source_convert_piece(r, buffer, length, counting, blank_codes)
                              : source_convert_plain_piece(r, buffer, length, counting);
    if (continues || length < piece) return source_finish_cut_line(r, cv, buffer, piece, length, continues);
    source_trim_output(r, cv, buffer);
    return source_finish_line(r, cv, buffer);
}

const char *source_plain_line(SourceReader &r, size_t &length) {
    if (r.fd < 0 || r.at_end) return nullptr;
    const size_t have = r.filled - r.start;
    const char *from = r.buffer + r.start;
    const size_t n =
        scan_plain_line(from, have < READ_LIMIT - 1 ? have : READ_LIMIT - 1, LINE_VISIBLE_MAX, r.link_marker);
    // Not taken here: a line with trailing white space, one that starts with
    // the command character (its converted form starts with a line feed when
    // it is empty) or with Ctrl-Z.
    if (n == SCAN_NOT_PLAIN) {
        r.special_line = from;  // source_read_plain_file_line would refuse it too
        return nullptr;
    }
    if (n == 0 || from[0] == CTRL_Z) return nullptr;
    if ((n > 1 ? from[0] : '\n') == r.command_char || (n > 1 && source_is_blank(from[n - 2]))) return nullptr;
    r.start += n;
    if (r.count_characters) source_count_run(r, reinterpret_cast<const uint8_t *>(from), n);
    r.line_length = n - 1;
    r.line_link_codes = false;
    source_next_line(r);
    length = n;
    return from;
}

size_t source_line_length(const SourceReader &r) { return r.line_length; }

bool source_line_may_hold_link_codes(const SourceReader &r) { return r.line_link_codes; }

int source_classify_line(const char *text, char command_char) {
    if (text[0] != command_char) return CMD_TEXT;
    const char *rest = text + 1;
    // Only words with the line's first letter can match: the others are
    // passed over without a compare of their letters.
    char first = rest[0];
    if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
    for (const CommandWord &command : COMMAND_WORDS)
        if (command.word[0] == first && source_keyword_matches(rest, command.word)) return command.code;
    if (rest[0] == command_char || rest[0] == '-') return CMD_COMMENT;
    if (source_keyword_matches(rest, "command character")) return CMD_COMMAND_CHAR;
    if (source_keyword_matches(rest, "link marker")) return CMD_LINK_MARKER;
    return CMD_UNKNOWN;
}

char *source_first_word(char *text) {
    while (source_is_blank(*text)) text++;
    char *word = text;
    if (*text == LINK_START) {
        word = ++text;
        while (*text && *text != LINK_TEXT && *text != '\n') text++;
    } else {
        while (*text && !source_is_blank(*text)) text++;
    }
    *text = '\0';
    return word;
}

char *source_trim_blanks(char *text) {
    while (source_is_blank(*text)) text++;
    if (*text) {
        char *end = text + std::strlen(text);
        while (end > text && source_is_blank(end[-1])) end--;
        *end = '\0';
    }
    return text;
}
