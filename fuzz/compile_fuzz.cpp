// Fuzz target: the whole compile of a card source, as mkdeck runs it.
//
// Input: the first byte chooses the options, the rest is the card file.
//   bit 0 -os, bit 1 -st, bits 2-4 the tab size (8 0 1 2 3 4 7 80),
//   bit 5 "-cc @", bit 6 "-lm ^", bit 7 --utf8.
// Each input is compiled from a card file in a private directory (under
// $TMPDIR), the deck going to that directory, and the run must leave: exit status 0 or 2; a deck exactly when the status is 0 and
// nothing else beside the card file; standard output made of labelled messages
// whose numbers agree with the printed totals, ending "Compilation complete"
// exactly on success; and a deck whose header, menu, every card line and
// keyword page the library's read side takes back, in which deckdump's checker
// finds no fault.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/driver.h"
#include "deckdump/deck_check.h"
#include "deckwrite/card_index.h"
#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "deckwrite/store.h"
#include "screen/video.h"
#include "tests/support/line_oracle.h"

namespace {

std::string base_dir;   // private directory of this fuzzing process
std::string run_dir;    // the card file's directory and the compile's output directory
std::string out_path;   // standard output of one compile

[[noreturn]] void fault(const char *what, const std::string &detail = "") {
    std::fprintf(stderr, "compile_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void write_file(const std::string &path, const uint8_t *data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fault("cannot write the card file");
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) fault("cannot write the card file");
        data += n;
        size -= static_cast<size_t>(n);
    }
    ::close(fd);
}

std::string read_file(const std::string &path) {
    std::string bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

std::vector<std::string> list_dir(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d) fault("cannot list the run directory");
    while (dirent *e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    ::closedir(d);
    return names;
}

void clear_dir(const std::string &dir) {
    for (const std::string &name : list_dir(dir)) ::unlink((dir + "/" + name).c_str());
}

void remove_base_dir() {
    clear_dir(run_dir);
    ::rmdir(run_dir.c_str());
    ::unlink(out_path.c_str());
    ::rmdir(base_dir.c_str());
}

// Runs mkdeck with the arguments, standard output going to out_path.
int run_mkdeck(std::vector<std::string> args, std::string &out) {
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    int saved = ::dup(STDOUT_FILENO);
    int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || fd < 0) fault("cannot capture standard output");
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    CompileOptions defaults;
    defaults.output_dir = run_dir;
    int status = mkdeck_main(static_cast<int>(argv.size()) - 1, argv.data(), defaults);
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    out = read_file(out_path);
    return status;
}

// Lines of standard output that start with the label, and the number the
// totals print after the caption (-1 when the caption is missing).
long count_labelled(const std::string &out, const std::string &label) {
    long n = 0;
    for (size_t at = 0; at < out.size();) {
        if (out.compare(at, label.size(), label) == 0) n++;
        size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return n;
}

long printed_total(const std::string &out, const std::string &caption) {
    size_t at = out.rfind("\n" + caption);
    if (at == std::string::npos) return -1;
    return std::strtol(out.c_str() + at + 1 + caption.size(), nullptr, 10);
}

// Decodes `count` coded lines from the data; they must take it exactly.
// A compiled line: text and links, one line feed at its end. A link is 01h,
// the 16-bit target (a card or a reserved code), the file data of $FILE,
// $EXEC and $EXPT (at most 79 bytes), 80h, the displayed text, 03h.
void check_line(const std::vector<uint8_t> &line, uint16_t cards, const char *what) {
    const size_t n = line.size();
    if (n == 0 || line[n - 1] != LINE_END) fault("a decoded line does not end with its line feed", what);
    for (size_t i = 0; i + 1 < n; i++) {
        if (line[i] == LINE_END) fault("a line feed inside a compiled line", what);
        if (line[i] != LINK_START) continue;
        if (i + LINK_TARGET_SIZE + 1 >= n) fault("a link cut short by the line's end", what);
        int16_t target = static_cast<int16_t>(get_u16(line.data() + i + LINK_OFF_TARGET));
        if (target >= static_cast<int32_t>(cards) || target < TARGET_LOWEST)
            fault("a link target out of range", what);
        i += LINK_OFF_TARGET + LINK_TARGET_SIZE;
        if (deck_target_has_file(target)) {
            size_t data = 0;
            while (i < n && line[i] != LINK_TEXT_COMPILED && data <= LINK_FILE_DATA_MAX) i++, data++;
            if (data > LINK_FILE_DATA_MAX) fault("file data of a link longer than 79 bytes", what);
        }
        if (i >= n || line[i] != LINK_TEXT_COMPILED) fault("a link without its displayed text", what);
        while (i < n && line[i] != LINK_END) i++;
        if (i + 1 >= n) fault("a link without its end", what);
    }
}

void decode_all(const HuffTree &tree, const std::vector<uint8_t> &data, size_t at, long count, uint16_t cards,
                const char *what) {
    std::vector<uint8_t> line;
    for (long i = 0; i < count; i++) {
        size_t used = 0;
        if (at >= data.size() || oracle_decode_line(tree, data.data() + at, data.size() - at, line, used) < 0)
            fault("a coded line of the deck does not decode", what);
        check_line(line, cards, what);
        at += used;
    }
    if (at != data.size())
        fault("bytes left behind the coded lines of a record",
              std::string(what) + ": " + std::to_string(count) + " lines end at " + std::to_string(at) + " of " +
                  std::to_string(data.size()));
}

// A keyword page and its children: entries within the page, texts inside it,
// cards in range.
void check_keyword_page(RecordStore &store, uint32_t pos, uint16_t cards, int depth) {
    std::vector<uint8_t> page;
    if (store_read_record(store, pos, page) != 0) fault("a keyword page cannot be read");
    if (page.size() < KEYWORD_COUNT_SIZE || page.size() > KEYWORD_PAGE_MAX) fault("keyword page size");
    uint16_t n = get_u16(page.data());
    size_t text = deck_keyword_texts_at(n);
    if (n == 0 || text > page.size()) fault("keyword page entry count");
    for (uint16_t i = 0; i < n; i++) {
        KeywordPageEntry e;
        deck_get_keyword_entry(page.data() + deck_keyword_entry_at(i), e);
        size_t offset = text + e.text_offset;
        if (offset >= page.size() || !std::memchr(page.data() + offset, 0, page.size() - offset))
            fault("keyword text outside its page");
        if (e.card >= cards) fault("keyword names a card beyond the last");
        if (e.child != 0) {
            if (depth > 0) fault("keyword table deeper than two levels");
            check_keyword_page(store, e.child, cards, depth + 1);
        }
    }
}

void check_deck(const std::string &path) {
    RecordStore store;
    store_init(store, DECK_DATA_START, 0);
    if (store_open(store, path, OPEN_READONLY) != 0) fault("the deck cannot be opened");
    if (store.header.format_version != FORMAT_VERSION || store.header.format_mark != FORMAT_MARK)
        fault("format words of a completed deck");
    DeckHeader header;
    HuffTree tree;
    if (deck_read_header(store.file, header) != 0) fault("deck header cannot be read");
    if (oracle_read_tree(store.file, tree) != 0) fault("code tree cannot be read");
    if (header.card_count == 0 || header.card_count > INDEX_MAX_CARDS) fault("card count of a completed deck");
    if (header.win_width > 78 || header.win_height > 23) fault("window size beyond the screen");

    std::vector<uint8_t> menu;
    if (header.menu_pos != DECK_DATA_START || store_read_record(store, header.menu_pos, menu) != 0 || menu.empty())
        fault("menu record");
    if (menu.size() > 1 || menu[MENU_OFF_LINK_COUNT] != 0) {
        size_t line_at = MENU_OFF_HOT_KEYS + menu[MENU_OFF_LINK_COUNT];
        if (line_at >= menu.size()) fault("menu record shorter than its hot keys");
        decode_all(tree, menu, line_at, 1, header.card_count, "menu");
    }

    CardIndex index;
    index_init(index, store);
    if (page_load(index.top, store.header.index_root) != 0) fault("index top page");
    for (uint16_t n = 0; n < header.card_count; n++) {
        int32_t pos = index_lookup(index, n);
        std::vector<uint8_t> card;
        if (pos <= 0 || store_read_record(store, static_cast<uint32_t>(pos), card) != 0)
            fault("a card of the index cannot be read");
        if (card.size() > CARD_RECORD_MAX || card.size() <= CARD_HEADER_SIZE) fault("card record size");
        const uint8_t *name = card.data() + CARD_OFF_NAME;
        const uint8_t *name_end = static_cast<const uint8_t *>(std::memchr(name, 0, card.size() - CARD_OFF_NAME));
        if (!name_end) fault("card name without its NUL");
        CardHeader card_header;
        deck_get_card_header(card.data(), card_header);
        decode_all(tree, card, static_cast<size_t>(name_end - card.data()) + 1, card_header.line_count,
                   header.card_count,
                   ("card " + std::to_string(n) + " " + reinterpret_cast<const char *>(name)).c_str());
    }
    if (index_lookup(index, header.card_count) >= 0) fault("index holds more cards than the header");
    if (store.header.keyword_root != 0) check_keyword_page(store, store.header.keyword_root, header.card_count, 0);
    store_close(store);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/deck_fuzz_compileXXXXXX";
    if (!::mkdtemp(pattern.data())) fault("cannot make a private directory");
    base_dir = pattern;
    run_dir = base_dir + "/run";
    out_path = base_dir + "/stdout";
    if (::mkdir(run_dir.c_str(), 0755) != 0) fault("cannot make the run directory");
    std::atexit(remove_base_dir);
    video_init(nullptr, 0);  // the emulated page: mkdeck never sees a terminal here
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const char *const tab_sizes[] = {"8", "0", "1", "2", "3", "4", "7", "80"};
    const uint8_t options = data[0];
    std::vector<std::string> args{"mkdeck"};
    if (options & 0x01) args.push_back("-os");
    if (options & 0x02) args.push_back("-st");
    args.push_back("-ts");
    args.push_back(tab_sizes[(options >> 2) & 7]);
    if (options & 0x20) args.insert(args.end(), {"-cc", "@"});
    if (options & 0x40) args.insert(args.end(), {"-lm", "^"});
    if (options & 0x80) args.push_back("--utf8");
    args.push_back(run_dir + "/card");

    clear_dir(run_dir);
    write_file(run_dir + "/card.txt", data + 1, size - 1);
    std::string out;
    int status = run_mkdeck(args, out);

    if (status != 0 && status != 2) fault("exit status other than 0 or 2", std::to_string(status));
    std::vector<std::string> left = list_dir(run_dir);
    std::vector<std::string> expected{"card.txt"};
    if (status == 0) expected.push_back("card.dck");
    std::sort(left.begin(), left.end());
    std::sort(expected.begin(), expected.end());
    if (left != expected) fault(status == 0 ? "files after a complete compilation" : "files left behind by a failed compilation");

    const std::string complete = "Compilation complete\n";
    bool says_complete = out.size() >= complete.size() && out.compare(out.size() - complete.size(), complete.size(), complete) == 0;
    if (says_complete != (status == 0)) fault("\"Compilation complete\" and the exit status disagree", out.substr(0, 4000));
    long warnings = printed_total(out, "Warnings       : ");
    long errors = printed_total(out, "Errors         : ");
    if (warnings != count_labelled(out, "WARNING: ") || errors != count_labelled(out, "ERROR: "))
        fault("totals disagree with the messages printed", out.substr(0, 4000));
    if ((errors == 0) != (status == 0)) fault("errors counted but the deck kept, or none and it was deleted");

    if (status == 0) {
        check_deck(run_dir + "/card.dck");
        // deckdump --check finds nothing in a deck the compiler completed.
        auto deck = std::make_unique<Deck>();
        if (deck_load(run_dir + "/card.dck", *deck) != 0) fault("deckdump cannot read a completed deck");
        // One kind is let pass, known and open: a menu cut to 78 characters
        // loses bytes, not visible characters, so a menu whose links hide bytes
        // stays wider than the min_width it gives.
        const bool menu_cut = out.find("WARNING: Menu too long -- truncated from ") != std::string::npos;
        std::string found;
        for (const DeckFault &f : deck->faults)
            if (!(menu_cut && f.text.find("deck header: min_width is") != std::string::npos))
                found += f.text + "\n";
        if (!found.empty()) fault("deckdump finds faults in a completed deck", found);
    }
    return 0;
}
