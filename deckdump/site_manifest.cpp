// The list of the files deckdump wrote into a site's folder.
#include "deckdump/site_manifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr const char *MANIFEST_HEAD = "deckdump site files 1\n";
// Far above the list of the largest deck's site (4096 cards and their copies).
constexpr off_t MANIFEST_MAX = off_t{16} << 20;

std::string site_manifest_not_ours(const std::string &path) {
    return path + ": not a list of files deckdump wrote";
}

// A decimal number up to the blank at or after `at`, which moves past the
// blank: false when there is none.
bool site_manifest_number(const std::string &line, size_t &at, uint64_t &value) {
    size_t blank = line.find(' ', at);
    if (blank == std::string::npos || blank == at) return false;
    value = 0;
    for (size_t i = at; i < blank; ++i) {
        if (line[i] < '0' || line[i] > '9' || value > (UINT64_MAX - 9) / 10) return false;
        value = value * 10 + static_cast<uint64_t>(line[i] - '0');
    }
    at = blank + 1;
    return true;
}

// One "INODE MODIFIED_NS NAME" line, its line feed left off.
bool site_manifest_line(const std::string &line, SiteManifest &manifest) {
    size_t at = 0;
    uint64_t inode = 0, modified = 0;
    if (!site_manifest_number(line, at, inode) || !site_manifest_number(line, at, modified) ||
        at == line.size() || modified > static_cast<uint64_t>(INT64_MAX))
        return false;
    manifest[line.substr(at)] = SiteWritten{inode, static_cast<int64_t>(modified)};
    return true;
}

}  // namespace

bool site_manifest_stat(const std::string &path, SiteWritten &file) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    file.inode = st.st_ino;
    file.modified_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::string site_manifest_text(const SiteManifest &manifest) {
    std::string text = MANIFEST_HEAD;
    for (const auto &[name, file] : manifest)
        text += std::to_string(file.inode) + " " + std::to_string(file.modified_ns) + " " + name + "\n";
    return text;
}

bool site_manifest_parse(const std::string &text, SiteManifest &manifest) {
    const size_t head = std::strlen(MANIFEST_HEAD);
    if (text.compare(0, head, MANIFEST_HEAD) != 0) return false;
    for (size_t at = head; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos || !site_manifest_line(text.substr(at, end - at), manifest))
            return false;  // cut short, or not a line of the list
        at = end + 1;
    }
    return true;
}

bool site_manifest_read(const std::string &dir, SiteManifest &manifest, std::string &error) {
    manifest.clear();
    const std::string path = dir + "/" + SITE_MANIFEST;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MANIFEST_MAX) {
        if (fd >= 0) ::close(fd);
        error = site_manifest_not_ours(path);
        return false;
    }
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (!site_manifest_parse(text, manifest)) {
        error = site_manifest_not_ours(path);
        return false;
    }
    return true;
}
