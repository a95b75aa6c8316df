// The start card and the per-deck state file.
// Calls: the reading of a regular file, the C library and POSIX.
#include "cardview/start_card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cardview/regular_file.h"
#include "viewerconf/config_record.h"

namespace {

// Lines of the file: "<card> <deck path>", the card followed by "f" when
// the deck's window filled the terminal ("12f /home/a/guide.dck").
struct StateLine {
    uint16_t card;
    std::string deck;
    bool full = false;
};

// A line of the file; false for one that does not parse.
bool start_state_parse(const std::string &line, StateLine &out) {
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits == 0 || digits > 5) return false;
    size_t at = digits;
    out.full = at < line.size() && line[at] == 'f';
    if (out.full) ++at;
    if (at + 1 >= line.size() || line[at] != ' ') return false;
    const unsigned long card = std::strtoul(line.substr(0, digits).c_str(), nullptr, 10);
    if (card > 0xFFFF) return false;
    out.card = static_cast<uint16_t>(card);
    out.deck = line.substr(at + 1);
    return true;
}

// The lines of the file that parse, the first START_STATE_DECKS of them. Only
// a regular file is read, and only its first START_STATE_BYTES bytes (a line
// those cut is not taken); anything else reads as no lines.
std::vector<StateLine> start_state_lines(const std::string &path) {
    std::vector<StateLine> lines;
    std::string bytes, error;
    bool cut = false;
    if (regular_file_read(path, START_STATE_BYTES, bytes, cut, error) != RegularRead::READ) return lines;
    size_t at = 0;
    while (lines.size() < START_STATE_DECKS && at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos && cut) break;
        const std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        StateLine parsed{};
        if (start_state_parse(line, parsed)) lines.push_back(parsed);
    }
    return lines;
}

// Makes the directories of the file's path (mode 0700, as a state directory).
bool start_state_dirs(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string start_state_path(const char *xdg_state_home, const char *home) {
    if (xdg_state_home && xdg_state_home[0] == '/') return std::string(xdg_state_home) + "/cardview/last-cards";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/cardview/last-cards";
    return "";
}

std::string start_state_path() { return start_state_path(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

bool start_state_read(const std::string &state_path, const std::string &deck, uint16_t &card, bool *full) {
    if (state_path.empty()) return false;
    for (const StateLine &line : start_state_lines(state_path)) {
        if (line.deck != deck) continue;
        card = line.card;
        if (full) *full = line.full;
        return true;
    }
    return false;
}

bool start_state_write(const std::string &state_path, const std::string &deck, uint16_t card, bool full) {
    if (state_path.empty() || deck.empty() || deck.find('\n') != std::string::npos) return false;
    std::vector<StateLine> lines = start_state_lines(state_path);
    if (!start_state_dirs(state_path)) return false;
    // A new file of its own (never one a link leads to), renamed over the old.
    const std::string temp = state_path + ".new" + std::to_string(getpid());
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, 0600);
    // One left by a run that died is removed (a link there: the link itself).
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = ::open(temp.c_str(), flags, 0600);
    FILE *out = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!out) {
        if (fd >= 0) {
            ::close(fd);
            std::remove(temp.c_str());
        }
        return false;
    }
    bool ok = std::fprintf(out, "%u%s %s\n", card, full ? "f" : "", deck.c_str()) > 0;
    size_t kept = 1;
    for (const StateLine &line : lines) {
        if (line.deck == deck || kept >= START_STATE_DECKS) continue;
        ok = ok && std::fprintf(out, "%u%s %s\n", line.card, line.full ? "f" : "", line.deck.c_str()) > 0;
        ++kept;
    }
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temp.c_str(), state_path.c_str()) == 0) return true;
    std::remove(temp.c_str());
    return false;
}

uint16_t start_card(int16_t card_number, uint16_t card_count, const std::string &state_path,
                    const std::string &deck) {
    if (card_count == 0) return 0;
    if (card_number == CARD_LAST) return static_cast<uint16_t>(card_count - 1);
    if (card_number == CARD_PREVIOUS) {
        uint16_t card = 0;
        if (start_state_read(state_path, deck, card) && card < card_count) return card;
        return 0;
    }
    if (card_number < 0 || card_number >= card_count) return 0;
    return static_cast<uint16_t>(card_number);
}
