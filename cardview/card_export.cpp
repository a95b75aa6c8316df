// A card written out as UTF-8 text.
// Calls: the screen library's code page 437 table, the C library and POSIX.
#include "cardview/card_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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

// The directory at an absolute, resolved path, opened one name at a time
// without following a link; -1 with errno set (ELOOP or ENOTDIR when a link
// stands where the path had a directory).
int export_open_dir(const std::string &dir) {
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t at = 1;
    while (fd >= 0 && at < dir.size()) {
        size_t slash = dir.find('/', at);
        if (slash == std::string::npos) slash = dir.size();
        const std::string name = dir.substr(at, slash - at);
        at = slash + 1;
        if (name.empty()) continue;
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

const char *export_kind_of(const struct stat &st) {
    return S_ISDIR(st.st_mode)   ? "it is a directory"
           : S_ISLNK(st.st_mode) ? "it is a symbolic link"
                                 : "it is not a regular file";
}

// A temporary file of its own in the directory, open for writing; -1 with
// errno set.
int export_temp(int dir_fd, std::string &temp) {
    static unsigned counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char name[64];
        std::snprintf(name, sizeof name, ".cardview-export-%ld-%u", static_cast<long>(getpid()), ++counter);
        const int fd = ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            temp = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Puts the written temporary file in the name's place: over a regular file
// that is still one, or into a name that is still free (never over what
// appeared there since).
bool export_settle(const ExportPlace &place, const std::string &temp, std::string &error) {
    const int dir = *place.dir_fd;
    if (place.kind == ExportTarget::ABSENT) {
        if (renameat2(dir, temp.c_str(), dir, place.name.c_str(), RENAME_NOREPLACE) == 0) return true;
        // A file system without the flag: a hard link makes the name or fails on one taken.
        if (errno == EINVAL && linkat(dir, temp.c_str(), dir, place.name.c_str(), 0) == 0) {
            unlinkat(dir, temp.c_str(), 0);
            return true;
        }
        error = errno == EEXIST ? "a file of that name was made since the question" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstatat(dir, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = std::string(export_kind_of(st)) + " now";
        return false;
    }
    if (renameat(dir, temp.c_str(), dir, place.name.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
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

std::string ExportPlace::path() const { return dir == "/" ? "/" + name : dir + "/" + name; }

ExportTarget export_resolve(const std::string &path, ExportPlace &place, std::string &why) {
    place = ExportPlace{};
    const size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    place.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (place.name.empty() || place.name == "." || place.name == "..") {
        why = "it is a directory";
        return place.kind;
    }
    char resolved[PATH_MAX];
    int fd = -1;
    if (!realpath(parent.c_str(), resolved) || (fd = export_open_dir(resolved)) < 0) {
        why = std::strerror(errno);
        return place.kind;
    }
    place.dir = resolved;
    place.dir_fd = std::shared_ptr<int>(new int(fd), [](int *held) {
        ::close(*held);
        delete held;
    });
    struct stat st {};
    if (fstatat(fd, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) place.kind = ExportTarget::ABSENT;
        else why = std::strerror(errno);
        return place.kind;
    }
    if (S_ISREG(st.st_mode)) place.kind = ExportTarget::REGULAR;
    else why = export_kind_of(st);
    return place.kind;
}

bool export_write(const ExportPlace &place, const std::string &text, std::string &error) {
    if (place.kind == ExportTarget::REFUSED || !place.dir_fd) {
        error = "the place was not resolved";
        return false;
    }
    const int dir = *place.dir_fd;
    struct stat old {};
    const bool replacing = place.kind == ExportTarget::REGULAR &&
                           fstatat(dir, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    std::string temp;
    const int fd = export_temp(dir, temp);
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
    if (!ok) error = std::strerror(saved != 0 ? saved : EIO);
    if (ok && export_settle(place, temp, error)) return true;
    unlinkat(dir, temp.c_str(), 0);
    return false;
}
