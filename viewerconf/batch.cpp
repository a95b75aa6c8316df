// The batch option line: writing a record as a viewer command line and reading a
// command line back into a record, option by option.
#include "viewerconf/batch.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---- writing ----------------------------------------------------------------

// What the DOS command interpreter acts on, and what a POSIX shell acts on when
// the batch file is run by sh: either would run something else than the viewer
// with these words.
static const char BATCH_UNSAFE[] = "&|<>^\"%;`$()'\\*?[]~#!{}";

static const char UNSAFE_TEXT[] =
    " holds white space, a control character or one of & | < > ^ \" % ; ` $ ( ) ' \\ * ? [ ] ~ # ! { }";

bool batch_char_unsafe(uint8_t c) { return c <= 0x20 || c == 0x7F || std::strchr(BATCH_UNSAFE, c); }

// True when the word would change what the command interpreter runs or would not
// come back as one word.
static bool batch_word_unsafe(const std::string &word) {
    for (char c : word)
        if (batch_char_unsafe(static_cast<uint8_t>(c))) return true;
    return false;
}

// A text field of the record up to its NUL, never past the field: a block read
// from an executable need not hold the NUL.
static std::string batch_field(const char *field) {
    return std::string(field, strnlen(field, CONFIG_TEXT_SIZE));
}

// Why one word of the line cannot be written, or an empty string. `option_like`:
// a word beginning with "-" would read as an option (the deck and the program
// word; the context is the value of "-c" and is read as such whatever it is).
static std::string batch_word_refusal(const char *what, const std::string &word, bool option_like) {
    std::string reason = std::string("Batch output file not written: the ") + what;
    if (word.empty()) return reason + " is empty";
    if (batch_word_unsafe(word)) return reason + UNSAFE_TEXT;
    if (option_like && word[0] == '-') return reason + " begins with \"-\" and would read as an option";
    return "";
}

// As batch_word_refusal for a text field of the record; a field without its NUL
// would not read back (the reader takes at most CONFIG_TEXT_SIZE - 1 characters).
static std::string batch_field_refusal(const char *what, const char *field, bool option_like) {
    std::string word = batch_field(field);
    if (word.size() >= CONFIG_TEXT_SIZE)
        return std::string("Batch output file not written: the ") + what +
               " is longer than 79 characters";
    return batch_word_refusal(what, word, option_like);
}

std::string batch_fixed_refusal(const ConfigRecord &record, const std::string &viewer) {
    std::string reason = batch_word_refusal("viewer name", viewer, true);
    if (reason.empty() && record.deck_name[0] != '\0')
        reason = batch_field_refusal("deck name", record.deck_name, true);
    return reason;
}

std::string batch_words_refusal(const ConfigRecord &record, const std::string &viewer) {
    std::string reason = batch_fixed_refusal(record, viewer);
    if (reason.empty() && record.context_mode == CONTEXT_STRING)
        reason = batch_field_refusal("context", record.context, false);
    return reason;
}

std::string batch_refusal(const ConfigRecord &record, const std::string &viewer) {
    std::string reason = batch_words_refusal(record, viewer);
    if (reason.empty() && batch_line(record, viewer).size() > BATCH_LINE_MAX)
        reason = "Batch output file not written: the line would be longer than 126 characters";
    return reason;
}

static std::string batch_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
static std::string batch_format(const char *format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

static std::string batch_colors(const ConfigRecord &r) {
    std::string s = batch_format(" -a %u", static_cast<unsigned>(r.style & 0xE8FF));
    for (int i = 0; i < CONFIG_COLOR_COUNT; ++i) s += batch_format(" %d", r.colors[i]);
    return s;
}

static std::string batch_start(const ConfigRecord &r) {
    switch (r.context_mode) {
    case CONTEXT_CARD:
        return batch_format(" -n %u", static_cast<unsigned>(static_cast<uint16_t>(r.card_number)));
    case CONTEXT_SCREEN:
        return batch_format(" -r -d %d", r.card_number);
    case CONTEXT_STRING:
        return " -c " + batch_field(r.context) + batch_format(" -d %d", r.card_number);
    default:
        return "";
    }
}

std::string batch_line(const ConfigRecord &r, const std::string &viewer) {
    std::string line = viewer;
    if (r.color_mode == 1) line += batch_colors(r);
    if (r.color_mode == 2) line += " -m";
    if (r.color_mode == 3) line += " -m" + batch_colors(r);
    if (r.mouse_mode == MOUSE_OFF) line += " -nm";
    if (r.mouse_mode == MOUSE_ASSUME_ON) line += " -ma";
    if (r.mouse_mode == MOUSE_TURN_ON) line += " -mi";
    line += r.snow_mode != 0 ? " -s" : " -ns";
    // The mask is a word printed as a signed number, as the viewer's own
    // command line reader expects it.
    line += batch_format(" -k %d %d", r.hotkey_scan, static_cast<int16_t>(r.hotkey_mask));
    line += batch_format(" -h %d", r.history);
    line += batch_start(r);
    line += r.deck_name[0] != '\0' ? " " + batch_field(r.deck_name) : std::string(" %1");
    return line;
}

// The file's bytes after its first line break (the batch file's other
// commands), read from the file open for update; false when it cannot be
// read. A file without a line break is all first line.
static bool batch_rest(FILE *file, std::string &rest) {
    rest.clear();
    const int fd = fileno(file);
    struct stat st;
    if (fd < 0 || std::fflush(file) != 0 || ::fstat(fd, &st) != 0) return false;
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    const size_t end = bytes.find('\n');
    if (end != std::string::npos) rest = bytes.substr(end + 1);
    return true;
}

RecordResult batch_write(FILE *file, const ConfigRecord &record, const std::string &viewer) {
    std::string reason = batch_refusal(record, viewer);
    if (!reason.empty()) return {false, reason + "\n"};
    // A DOS batch file: the line ends with carriage return and line feed. It
    // takes the first line's place; the lines after it are the user's other
    // commands and stay as they are, byte for byte.
    std::string rest;
    if (!batch_rest(file, rest)) return {false, "Error writing batch output file\n"};
    const std::string bytes = batch_line(record, viewer) + "\r\n" + rest;
    if (record_write_in_place(file, 0, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), true) !=
        WRITE_DONE)
        return {false, "Error writing batch output file\n"};
    return {true, ""};
}

// ---- reading ----------------------------------------------------------------

static bool batch_white(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first line as far as it is read: its first BATCH_LINE_MAX characters,
// and whether a word goes on past them. The line break ends the line, and a
// carriage return before it is white space like any other.
struct BatchLine {
    std::string text;
    bool beyond = false;   // a word has characters past the limit
    bool cut_word = false; // that word is the last of text, cut at the limit
};

static BatchLine batch_first_line(FILE *file) {
    BatchLine line;
    int c = EOF;
    while (line.text.size() < BATCH_LINE_MAX && (c = std::getc(file)) != EOF && c != '\n')
        line.text += static_cast<char>(c);
    if (line.text.size() < BATCH_LINE_MAX) return line;
    c = std::getc(file);
    line.cut_word = c != EOF && c != '\n' && !batch_white(c) &&
                    !batch_white(static_cast<unsigned char>(line.text.back()));
    // White space up to the line's end loses nothing.
    while (c != EOF && c != '\n' && batch_white(c)) c = std::getc(file);
    line.beyond = c != EOF && c != '\n';
    return line;
}

static std::vector<std::string> batch_words(const std::string &line) {
    static const char white[] = " \t\n\v\f\r";
    std::vector<std::string> words;
    size_t at = line.find_first_not_of(white);
    while (at != std::string::npos) {
        size_t end = line.find_first_of(white, at);
        words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(white, end);
    }
    return words;
}

// A decimal number as the viewer reads it, cut to a 16-bit word.
static uint16_t batch_number(const std::string &word) {
    return static_cast<uint16_t>(static_cast<unsigned long>(std::strtol(word.c_str(), nullptr, 10)));
}

// Copies a word into a NUL-terminated field; false when it does not fit.
static bool batch_copy(char *field, const std::string &word) {
    if (word.size() >= CONFIG_TEXT_SIZE) return false;
    std::memset(field, 0, CONFIG_TEXT_SIZE);
    std::memcpy(field, word.data(), word.size());
    return true;
}

// The options, in the order they are tested; the first that matches wins.
enum BatchOption { OPT_S, OPT_NS, OPT_MI, OPT_MA, OPT_NM, OPT_C, OPT_R, OPT_N, OPT_D,
                   OPT_M, OPT_K, OPT_A, OPT_H, OPT_UNKNOWN };

static BatchOption batch_option(const char *name) {
    if (name[0] == 's') return OPT_S;
    if (strcasecmp(name, "ns") == 0) return OPT_NS;
    if (strcasecmp(name, "mi") == 0) return OPT_MI;
    if (strncasecmp(name, "ma", 2) == 0) return OPT_MA;
    if (strncasecmp(name, "nm", 2) == 0) return OPT_NM;
    if (name[0] == 'c') return OPT_C;
    if (name[0] == 'r') return OPT_R;
    if (name[0] == 'n') return OPT_N;
    if (name[0] == 'd') return OPT_D;
    if (name[0] == 'm') return OPT_M;
    if (name[0] == 'k') return OPT_K;
    if (name[0] == 'a') return OPT_A;
    if (name[0] == 'h') return OPT_H;
    return OPT_UNKNOWN;
}

static int batch_value_count(BatchOption option) {
    switch (option) {
    case OPT_C: case OPT_N: case OPT_D: case OPT_H: return 1;
    case OPT_K: return 2;
    case OPT_A: return 8;
    default: return 0;
    }
}

// Applies one option with its value words v; false when a value is refused.
static bool batch_apply(BatchOption option, const std::string *v, ConfigRecord &r) {
    switch (option) {
    case OPT_S: r.snow_mode = 1; break;
    case OPT_NS: r.snow_mode = 0; break;
    case OPT_MI: r.mouse_mode = MOUSE_TURN_ON; break;
    case OPT_MA: r.mouse_mode = MOUSE_ASSUME_ON; break;
    case OPT_NM: r.mouse_mode = MOUSE_OFF; break;
    case OPT_C:
        if (!batch_copy(r.context, v[0])) return false;
        r.context_mode = CONTEXT_STRING;
        break;
    case OPT_R: r.context_mode = CONTEXT_SCREEN; break;
    case OPT_N:
        r.card_number = static_cast<int16_t>(batch_number(v[0]));
        r.context_mode = CONTEXT_CARD;
        break;
    case OPT_D: r.card_number = static_cast<int16_t>(batch_number(v[0])); break;
    case OPT_M: r.color_mode |= COLOR_MODE_MONO; break;
    case OPT_K:
        r.hotkey_scan = static_cast<int16_t>(batch_number(v[0]));
        r.hotkey_mask = batch_number(v[1]);
        break;
    case OPT_A:
        r.style = batch_number(v[0]) | STYLE_FIXED;
        for (int i = 0; i < CONFIG_COLOR_COUNT; ++i)
            r.colors[i] = static_cast<uint8_t>(batch_number(v[1 + i]));
        r.color_mode |= COLOR_MODE_GIVEN;
        break;
    case OPT_H: {
        int16_t depth = static_cast<int16_t>(batch_number(v[0]));
        r.history = depth < 2 || depth > 100 ? 25 : depth;
        break;
    }
    case OPT_UNKNOWN: return false;
    }
    return true;
}

int batch_take_option(const std::vector<std::string> &words, size_t at, ConfigRecord &record,
                      size_t &bad) {
    bad = at;
    if (at >= words.size() || words[at].empty() || words[at][0] != '-') return 0;
    BatchOption option = batch_option(words[at].c_str() + 1);
    const size_t values = static_cast<size_t>(batch_value_count(option));
    if (option == OPT_UNKNOWN || at + values >= words.size()) return 0;
    // A refused value is reported at its own word (the context is the only one).
    if (!batch_apply(option, words.data() + at + 1, record)) {
        bad = at + 1;
        return 0;
    }
    return static_cast<int>(1 + values);
}

bool batch_take_deck(const std::string &word, ConfigRecord &record) {
    if (word == "%1") {
        std::memset(record.deck_name, 0, CONFIG_TEXT_SIZE);
        return true;
    }
    return batch_copy(record.deck_name, word);
}

BatchLineWords batch_read_line(FILE *file) {
    const BatchLine line = batch_first_line(file);
    BatchLineWords result;
    result.words = batch_words(line.text);
    const size_t count = result.words.size();
    if (line.beyond) result.limit = line.cut_word ? count - 1 : count;
    if (count > BATCH_WORD_MAX && result.limit > BATCH_WORD_MAX) result.limit = BATCH_WORD_MAX;
    return result;
}

std::vector<std::string> batch_read_words(FILE *file) {
    BatchLineWords line = batch_read_line(file);
    if (line.limit < line.words.size()) line.words.resize(line.limit);
    return line.words;
}

int batch_apply_words(const std::vector<std::string> &all, ConfigRecord &record, size_t limit) {
    const bool cut = limit != BATCH_NO_LIMIT;
    const std::vector<std::string> words(all.begin(), limit < all.size() ? all.begin() + static_cast<long>(limit) : all.end());
    const size_t count = words.size();
    for (size_t i = 1; i < count; ++i) {
        const std::string &word = words[i];
        if (word[0] != '-') {
            if (!batch_take_deck(word, record)) return static_cast<int>(i);
            continue;
        }
        size_t bad = 0;
        int used = batch_take_option(words, i, record, bad);
        if (used == 0) {
            // A known option refused at its own word lacks value words: those
            // beyond the limits are refused where the limit lies.
            if (cut && bad == i && batch_option(word.c_str() + 1) != OPT_UNKNOWN) return static_cast<int>(limit);
            return static_cast<int>(bad);
        }
        i += static_cast<size_t>(used) - 1;
    }
    return cut ? static_cast<int>(limit) : 0;
}

std::string batch_read_message(int bad) {
    return "Invalid batch file format at argument " + std::to_string(bad == BATCH_BAD_PROGRAM ? 0 : bad);
}

int batch_read(FILE *file, ConfigRecord &record, std::string &viewer) {
    record = default_record;
    const BatchLineWords line = batch_read_line(file);
    if (line.limit == 0) return BATCH_BAD_PROGRAM;
    if (!line.words.empty() && line.words[0][0] != '-') viewer = line.words[0];
    return batch_apply_words(line.words, record, line.limit);
}
