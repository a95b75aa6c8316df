// The start card and the per-deck state file.
// Calls: the C library and POSIX only.
#include "cardview/start_card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "viewerconf/config_record.h"

namespace {

// Lines of the file: "<card> <deck path>", the card followed by "f" when
// the deck's window filled the terminal ("12f /home/a/guide.dck").
struct StateLine {
    uint16_t card;
    std::string deck;
    bool full = false;
};

// The file's text: only a regular file, opened without waiting (a FIFO or a
// device in its place gives nothing), at most START_STATE_BYTES of it.
std::string start_state_text(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return "";
    std::string text;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[4096];
        ssize_t got = 0;
        while (text.size() < START_STATE_BYTES && (got = read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        if (text.size() > START_STATE_BYTES) text.resize(START_STATE_BYTES);
    }
    close(fd);
    return text;
}

std::vector<StateLine> start_state_lines(const std::string &path) {
    std::vector<StateLine> lines;
    std::istringstream in(start_state_text(path));
    std::string line;
    while (lines.size() < START_STATE_DECKS && std::getline(in, line)) {
        size_t blank = line.find(' ');
        if (blank == std::string::npos || blank == 0 || blank > 6) continue;
        char *end = nullptr;
        unsigned long card = std::strtoul(line.c_str(), &end, 10);
        const bool full = end == line.c_str() + blank - 1 && *end == 'f';
        if (!full && end != line.c_str() + blank) continue;
        if (card > 0xFFFF || end == line.c_str()) continue;
        lines.push_back({static_cast<uint16_t>(card), line.substr(blank + 1), full});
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
    const std::string temp = state_path + ".new" + std::to_string(getpid());
    FILE *out = std::fopen(temp.c_str(), "w");
    if (!out) return false;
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
