// Reading a regular file without waiting, up to a limit.
// Calls: POSIX only.
#include "cardview/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Why the file is none to read, or null for a regular file.
const char *regular_file_refusal(const struct stat &st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return S_ISREG(st.st_mode) ? nullptr : "it is not a regular file";
}

// Reads up to `limit` bytes; false with errno set when a read fails.
bool regular_file_all(int fd, std::string &bytes, size_t limit) {
    bytes.clear();
    char buffer[65536];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

RegularRead regular_file_read(const std::string &path, size_t limit, std::string &bytes, bool &cut,
                              std::string &error) {
    bytes.clear();
    cut = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int saved = errno;
        error = std::strerror(saved);
        return saved == ENOENT ? RegularRead::ABSENT : RegularRead::REFUSED;
    }
    const char *refusal = regular_file_refusal(st);
    const int fd = refusal ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!refusal && fd < 0) refusal = std::strerror(errno);
    // Something else may have been put under the name since it was looked at.
    if (!refusal && ::fstat(fd, &st) != 0) refusal = std::strerror(errno);
    if (!refusal) refusal = regular_file_refusal(st);
    if (!refusal && !regular_file_all(fd, bytes, limit + 1)) refusal = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (refusal) {
        bytes.clear();
        error = refusal;
        return RegularRead::REFUSED;
    }
    if (bytes.size() > limit) {
        bytes.resize(limit);
        cut = true;
    }
    return RegularRead::READ;
}
