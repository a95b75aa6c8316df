// A card written out as UTF-8 text.
// Calls: the screen library's code page 437 table, the C library and POSIX.
#include "cardview/card_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/cp437.h"

namespace {

bool export_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string export_dir(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t export_new_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

std::string export_text(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines) {
        size_t end = line.size();
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\0')) --end;
        for (size_t i = 0; i < end; ++i) text += cp437_to_utf8(static_cast<uint8_t>(line[i]));
        text += '\n';
    }
    return text;
}

ExportTarget export_target(const std::string &path, std::string &why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return ExportTarget::ABSENT;
        why = std::strerror(errno);
        return ExportTarget::REFUSED;
    }
    if (S_ISREG(st.st_mode)) return ExportTarget::REGULAR;
    why = S_ISDIR(st.st_mode) ? "it is a directory" : S_ISLNK(st.st_mode) ? "it is a symbolic link"
                                                                             : "it is not a regular file";
    return ExportTarget::REFUSED;
}

bool export_write(const std::string &path, const std::string &text, std::string &error) {
    struct stat old {};
    const bool replacing = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string temp = export_dir(path) + "/.cardview-export-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const mode_t mode = replacing ? static_cast<mode_t>(old.st_mode & 07777) : export_new_mode();
    bool ok = fchmod(fd, mode) == 0 && export_all(fd, text) && fsync(fd) == 0;
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    if (ok) saved = errno;
    ::unlink(temp.c_str());
    error = std::strerror(saved != 0 ? saved : EIO);
    return false;
}
