// Tag files: the entries, the two formats and their writes (see tag_file.h).
#include "compiler/tag_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/compilation.h"
#include "screen/cp437.h"

namespace {

// Only a-z is mapped, and the result is unsigned, so bytes from 80h up sort after all of ASCII
// instead of turning negative.
uint8_t tag_fold(char ch) {
    uint8_t b = static_cast<uint8_t>(ch);
    return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b;
}

// True when `name` compares equal to a card name.
bool tag_names_card(const std::vector<std::string> &sorted_cards, const std::string &name) {
    // The search must use the very comparison that keeps `sorted_cards` in order; with another one
    // it could miss names that are there.
    auto less = [](const std::string &a, const std::string &b) { return tag_file_compare(a, b) < 0; };
    return std::binary_search(sorted_cards.begin(), sorted_cards.end(), name, less);
}

// The start of each line of `bytes` (line n, 1-based, starts at [n - 1]).
std::vector<size_t> tag_line_starts(const std::string &bytes) {
    // Text that ends in a line feed gets one more start, equal to its size: "ab\ncd\n" gives 0, 3
    // and 6, the last being an empty line.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < bytes.size(); i++)
        if (bytes[i] == '\n') starts.push_back(i + 1);
    return starts;
}

// Line `line` of `bytes` without its line feed and carriage return.
std::string tag_line_text(const std::string &bytes, const std::vector<size_t> &starts, int32_t line) {
    if (line < 1 || static_cast<size_t>(line) > starts.size()) return "";
    size_t begin = starts[static_cast<size_t>(line - 1)];
    size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) end = bytes.size();
    // The test against `begin` keeps an empty line from looking at a byte before its own start.
    if (end > begin && bytes[end - 1] == '\r') end--;
    return bytes.substr(begin, end - begin);
}

// A directory resolved through symlinks, "" when it cannot be.
std::string tag_real_dir(const std::string &dir) {
    // With a null buffer realpath allocates the result, which has to be freed here after the copy.
    char *real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// Splits a path at its slashes and drops empty parts: "/a//b/" gives "a" and "b", and "/" gives
// nothing.
std::vector<std::string> tag_components(const std::string &path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) parts.push_back(path.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// "deck" gives ".", "/deck" gives "/" and "a/b/deck" gives "a/b", so the result is never empty for
// a path without a doubled leading slash.
std::string tag_dir_of(const std::string &path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name of the compilation's source as the tag files hold it: the source's
// own bytes, or for a --utf8 source the UTF-8 of its code page 437 bytes.
std::string tag_source_text(const std::string &cp437, bool utf8) {
    if (!utf8) return cp437;
    std::string out;
    for (char ch : cp437) {
        uint8_t b = static_cast<uint8_t>(ch);
        // Bytes below 80h stay as they are; each higher byte is looked up and may grow to several
        // bytes.
        if (b < 0x80) out += ch;
        else out += cp437_to_utf8(b);
    }
    return out;
}

}  // namespace

int tag_file_compare(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++) {
        // Both bytes widen to int before the subtraction, so the sign of the difference is right
        // for all 256 values.
        int d = tag_fold(a[i]) - tag_fold(b[i]);
        if (d != 0) return d;
    }
    // When one name is the beginning of the other, the shorter comes first: "Card" before "Cards".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::vector<TagEntry> tag_file_entries(const std::vector<std::string> &names, const std::vector<int32_t> &lines,
                                       const std::vector<TagKeyword> &keywords) {
    std::vector<TagEntry> entries;
    std::vector<std::string> sorted_cards;
    for (size_t i = 0; i < names.size() && i < lines.size(); i++) {
        if (tag_names_card(sorted_cards, names[i])) continue;  // links go to the first card of a name
        entries.push_back({names[i], lines[i], false});
        // Inserting at the upper bound keeps the list sorted after every card, which the binary
        // search for the next name relies on.
        auto at = std::upper_bound(sorted_cards.begin(), sorted_cards.end(), names[i],
                                   [](const std::string &a, const std::string &b) { return tag_file_compare(a, b) < 0; });
        sorted_cards.insert(at, names[i]);
    }
    for (const TagKeyword &k : keywords) {
        // Keywords are looked at only after all cards are in, so one that names a later card is
        // left out too. `card` indexes `lines`, hence the range check.
        if (k.card < 0 || static_cast<size_t>(k.card) >= lines.size() || tag_names_card(sorted_cards, k.text)) continue;
        entries.push_back({k.text, lines[static_cast<size_t>(k.card)], true});
    }
    // The sort is stable, so keywords equal in name and line keep the order they were given in,
    // and the first spelling is the one kept below.
    std::stable_sort(entries.begin(), entries.end(), [](const TagEntry &a, const TagEntry &b) {
        int d = tag_file_compare(a.name, b.name);
        return d != 0 ? d < 0 : a.line < b.line;
    });
    // A keyword written twice on one card line ("Index index") is one tag.
    auto same = [](const TagEntry &a, const TagEntry &b) {
        return a.keyword && b.keyword && a.line == b.line && tag_file_compare(a.name, b.name) == 0;
    };
    // std::unique compares neighbours only; the sort by name and line has brought such repeats
    // together.
    entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
    return entries;
}

std::string tag_file_vim_text(const std::vector<TagEntry> &entries, const std::string &source, bool utf8) {
    std::string out =
        "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
        "!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/\n";
    if (utf8) out += "!_TAG_FILE_ENCODING\tutf-8\t//\n";
    out += "!_TAG_PROGRAM_NAME\tmkdeck\t//\n";
    for (const TagEntry &e : entries)
        out += e.name + "\t" + source + "\t" + std::to_string(e.line) + ";\"\t" + (e.keyword ? "k" : "c") + "\n";
    return out;
}

std::string tag_file_emacs_text(const std::vector<TagEntry> &entries, const std::string &source,
                                const std::string &source_bytes) {
    std::vector<size_t> starts = tag_line_starts(source_bytes);
    std::string body;
    for (const TagEntry &e : entries) {
        // A line number outside the source gives offset 0, matching the empty text tag_line_text
        // returns for it.
        size_t offset = e.line >= 1 && static_cast<size_t>(e.line) <= starts.size()
                            ? starts[static_cast<size_t>(e.line - 1)] : 0;
        body += tag_line_text(source_bytes, starts, e.line) + "\x7f" + e.name + "\x01" + std::to_string(e.line) + "," +
                std::to_string(offset) + "\n";
    }
    // The section header states the size of the body in bytes, so the body has to be complete
    // first.
    return "\f\n" + source + "," + std::to_string(body.size()) + "\n" + body;
}

std::string tag_file_source_name(const std::string &tags_dir, const std::string &card_path) {
    std::string from = tag_real_dir(tags_dir);
    std::string card_dir = tag_real_dir(tag_dir_of(card_path));
    if (from.empty() || card_dir.empty()) return card_path;
    std::vector<std::string> a = tag_components(from), b = tag_components(card_dir);
    // From "/home/a/decks" to a card file in "/home/a/src" two parts are common, which gives
    // "../src/" before the file name.
    size_t common = 0;
    while (common < a.size() && common < b.size() && a[common] == b[common]) common++;
    std::string out;
    for (size_t i = common; i < a.size(); i++) out += "../";
    for (size_t i = common; i < b.size(); i++) out += b[i] + "/";
    size_t slash = card_path.rfind('/');
    return out + (slash == std::string::npos ? card_path : card_path.substr(slash + 1));
}

bool tag_file_write(const std::string &path, const std::string &text) {
    // The temporary file lies in the target's directory because rename cannot cross file systems.
    // For a path without a slash rfind gives npos, and adding 1 wraps to 0, taking the whole name.
    std::string temp = tag_dir_of(path) + "/." + path.substr(path.rfind('/') + 1) + "-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The umask can be read only by setting it, so it is put back at once. mkstemp makes the file
    // 0600; with a umask of 022 it becomes 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    // A write may take only part of the bytes, so the loop goes on from `done`.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<size_t>(n);
    }
    // close stands first in the expression so that the descriptor is closed even after a failed
    // write; its own failure also prevents the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

void tag_file_write_for(Compilation &c, bool vim, bool emacs) {
    if (!vim && !emacs) return;
    const bool utf8 = c.options.utf8;
    std::vector<std::string> names;
    std::vector<int32_t> lines;
    // Names and lines are gathered in card number order, because a keyword refers to its card by
    // that index.
    for (int i = 0; i < card_table_total(c.cards); i++) {
        names.push_back(tag_source_text(card_table_name(c.cards, i), utf8));
        lines.push_back(card_table_line(c.cards, i));
    }
    std::vector<TagKeyword> keywords;
    for (const KeywordEntry &k : c.keywords.entries)
        if (k.text_offset < c.keywords.pool.size())
            keywords.push_back({tag_source_text(c.keywords.pool.c_str() + k.text_offset, utf8), k.card});
    std::vector<TagEntry> entries = tag_file_entries(names, lines, keywords);
    // Beside the deck: "tags" when the deck is in the current directory.
    const bool here = c.deck_name.find('/') == std::string::npos;
    const std::string dir = tag_dir_of(c.deck_name);
    const std::string prefix = here ? "" : dir + "/";
    const std::string source = tag_file_source_name(dir, c.card_path);
    if (vim) {
        std::string path = prefix + "tags";
        if (!tag_file_write(path, tag_file_vim_text(entries, source, utf8)))
            diagnostics_error(c.diag, NO_LINE, "Unable to create file %s\n", path.c_str());
    }
    if (emacs) {
        std::string bytes;
        char buffer[65536];
        // pread takes explicit offsets from 0, so it does not matter where the passes left the
        // descriptor. The bytes stay unconverted, as the offsets in "TAGS" count bytes of the file
        // itself.
        for (off_t at = 0;;) {
            ssize_t n = ::pread(c.card_file, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            bytes.append(buffer, static_cast<size_t>(n));
            at += n;
        }
        std::string path = prefix + "TAGS";
        if (!tag_file_write(path, tag_file_emacs_text(entries, source, bytes)))
            diagnostics_error(c.diag, NO_LINE, "Unable to create file %s\n", path.c_str());
    }
}
