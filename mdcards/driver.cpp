// mdcards' driver (see driver.h).
#include "mdcards/driver.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "deckpath/path.h"
#include "helpkit_version.h"
#include "mdcards/cards.h"
#include "mdcards/deck_out.h"
#include "mdcards/markdown.h"

namespace {

const char USAGE[] = "Usage: mdcards [options] FILE.md...\n";

// Goes to standard output for --help, while USAGE goes to standard error with a usage mistake. The
// ranges and defaults are plain text here: the ranges must be kept equal to the bounds
// read_options passes to read_number.
const char HELP[] =
    "Usage: mdcards [options] FILE.md...\n"
    "Converts Markdown files into one card source (UTF-8, for mkdeck --utf8), or\n"
    "compiles it into a deck. Links between the files' headings become card links.\n"
    "Options:\n"
    "  --deck OUT.dck     Compile the cards into the deck OUT.dck (\".dck\" assumed)\n"
    "  -o FILE            Write the card source into FILE (default: standard output)\n"
    "  --split-level N    Headings of level 1 to N start a card (1 to 6; default 2)\n"
    "  --width N          Wrap the text to N columns (20 to 78; default 76)\n"
    "  --title TEXT       The deck's title (default: the first level-1 heading)\n"
    "  --help             Prints this text\n"
    "  --version          Prints the version\n"
    "Exit status: 0 done, 1 usage, files or too many cards, 2 deck not completed\n";

// What one command line asks for. An empty source_out or deck means the option was not given, and
// with both empty the card source goes to standard output.
struct Options {
    MdOptions md;
    CardsOptions cards;
    std::string source_out;
    std::string deck;
    std::vector<std::string> files;
};

// Takes the text only if the whole of it is one decimal number from low to high: "12x", an empty
// text and, for 1 to 6, "7" all fail. On failure out keeps its value.
bool read_number(const char *text, int low, int high, int &out) {
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise count against a good number.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

// -1 to go on, else the exit status.
int read_options(int argc, char **argv, Options &o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        // Acts as soon as it is met: a mistake before it is reported first, and arguments after it
        // are not looked at.
        if (a == "--help") {
            std::fputs(HELP, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("mdcards (helpkit) %s\n", HELPKIT_VERSION);
            return 0;
        }
        const bool takes = a == "-o" || a == "--deck" || a == "--split-level" || a == "--width" || a == "--title";
        if (takes) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "mdcards: %s needs a value\n%s", a.c_str(), USAGE);
                return 1;
            }
            // The next argument is the value whatever it looks like, so "-o --deck" names a file
            // called "--deck".
            const char *value = argv[++i];
            int number = 0;
            if (a == "-o") o.source_out = value;
            else if (a == "--deck") o.deck = value;
            else if (a == "--title") o.cards.title = value;
            else if (a == "--split-level" && read_number(value, 1, 6, number)) o.md.split_level = number;
            else if (a == "--width" && read_number(value, 20, 78, number)) o.md.width = o.cards.width = number;
            else {
                std::fprintf(stderr, "mdcards: %s %s: out of range\n%s", a.c_str(), value, USAGE);
                return 1;
            }
            // Empty stands for "not given" in Options, and deck_path_of calls back() on the deck's
            // name, which needs at least one character.
            if ((a == "-o" || a == "--deck") && *value == '\0') {
                std::fprintf(stderr, "mdcards: %s needs a value\n%s", a.c_str(), USAGE);
                return 1;
            }
            continue;
        }
        // A lone "-" is not an option but the name of a file, since read_file has no case for
        // standard input.
        if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "mdcards: unknown option %s\n%s", a.c_str(), USAGE);
            return 1;
        }
        o.files.push_back(a);
    }
    if (o.files.empty()) {
        std::fputs(USAGE, stderr);
        return 1;
    }
    return -1;
}

// Sets text on success and reason on failure, leaving the other as it was.
bool read_file(const std::string &path, std::string &text, std::string &reason) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // On Linux a directory can be opened for reading and fails only at the read, and a FIFO would
    // hold the open until a writer comes.
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    // An empty file sets the fail state of bytes, as no character is inserted. That state is not
    // looked at, so the file counts as read, with an empty text.
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

// Replaces what the file held. After a failure the file may be empty or cut short.
bool write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the last buffered bytes, so a full disk may show only here; the stream's
    // state is therefore tested afterwards.
    out.close();
    return static_cast<bool>(out);
}

// Whether two names lead to one file (through links, or as hard links).
bool same_file(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    // An output that does not exist yet ends here with false, so a new file is no clash.
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers are unique only within one device, so both must agree.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The deck --deck names (".dck" assumed, as the compiler assumes it): a
// directory (one that exists, or a name ending in "/") takes the deck of the
// first Markdown file's name.
std::string deck_path_of(const std::string &deck, const std::string &first_file) {
    struct stat st;
    // deck must not be empty. A name such as "out" that is no directory goes to path_default_ext,
    // while "out/" skips the stat and counts as a directory even if there is none.
    if (deck.back() != '/' && (::stat(deck.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        std::string named = deck;
        return path_default_ext(named, ".dck");
    }
    // With deck "out/" and first file "docs/guide.md", base becomes "guide.md", then "guide", and
    // the result is "out/guide.dck". Only the last extension goes, and a leading dot is no
    // extension: ".notes" gives ".notes.dck".
    std::string base = first_file.substr(first_file.rfind('/') == std::string::npos ? 0 : first_file.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return deck + (deck.back() == '/' ? "" : "/") + base + ".dck";
}

}  // namespace

// Both outputs are opened only after the options, every Markdown file and the number of cards have
// passed, so a failure before that leaves existing outputs as they were.
int mdcards_main(int argc, char **argv) {
    Options o;
    const int early = read_options(argc, argv, o);
    if (early >= 0) return early;
    MdSet set;
    md_reserve_name(set, CARDS_CONTENTS);
    md_reserve_name(set, CARDS_INDEX);
    // An output must not take the place of a Markdown file it is made from.
    for (const std::string *out : {&o.source_out, &o.deck}) {
        if (out->empty()) continue;
        // For --deck the comparison needs the file that will be written, not the option's text,
        // which may name a directory.
        const std::string path = out == &o.deck ? deck_path_of(o.deck, o.files[0]) : *out;
        for (const std::string &file : o.files)
            if (same_file(path, file)) {
                std::fprintf(stderr, "mdcards: %s %s would replace the Markdown file %s\n",
                             out == &o.deck ? "--deck" : "-o", out->c_str(), file.c_str());
                return 1;
            }
    }
    for (const std::string &path : o.files) {
        std::string text, reason;
        if (!read_file(path, text, reason)) {
            std::fprintf(stderr, "mdcards: cannot read %s: %s\n", path.c_str(), reason.c_str());
            return 1;
        }
        // The whole set is added before the one md_convert call, because links may lead from one
        // file to headings of another.
        md_add_file(set, path, text);
    }
    md_convert(set, o.md);
    for (const std::string &w : set.warnings) std::fprintf(stderr, "%s\n", w.c_str());
    DeckPlan plan = cards_plan(set, o.cards);
    if (plan.cards.size() > cards_deck_limit()) {
        // The level suggested is one below the present one, 1 for the default 2, and stays at 1
        // when it is 1 already.
        std::fprintf(stderr,
                     "mdcards: error: the documentation makes %zu cards; a deck holds at most %zu. "
                     "Start cards at fewer heading levels (--split-level %d) or make one deck per file.\n",
                     plan.cards.size(), cards_deck_limit(), o.md.split_level > 1 ? o.md.split_level - 1 : 1);
        return 1;
    }
    const CardSource source = cards_write(set, plan);
    // With both -o and --deck the source is written first, and a failure here means no deck is
    // compiled.
    if (!o.source_out.empty() && !write_file(o.source_out, source.text)) {
        std::fprintf(stderr, "mdcards: cannot write %s: %s\n", o.source_out.c_str(), std::strerror(errno));
        return 1;
    }
    if (o.deck.empty()) {
        if (o.source_out.empty()) std::fwrite(source.text.data(), 1, source.text.size(), stdout);
        return 0;
    }
    std::vector<std::string> messages;
    std::fflush(stdout);
    // The compiler's status becomes the exit status, and its messages are printed whether or not
    // the deck was completed.
    const int status = deckout_compile(set, source, deck_path_of(o.deck, o.files[0]), messages);
    for (const std::string &m : messages) std::fprintf(stderr, "%s\n", m.c_str());
    return status;
}
