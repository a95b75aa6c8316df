// Card file: the open that refuses what is not a regular file, and the stamp
// of size and modification time.
#include "compiler/card_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int card_file_open(const std::string &path, std::string &reason) {
    reason.clear();
    // O_NONBLOCK: a FIFO without a writer opens at once instead of waiting.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        return -1;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

CardFileStamp card_file_stamp(int fd) {
    CardFileStamp stamp;
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) return stamp;
    stamp.taken = true;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtime_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.mtime_nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

bool card_file_unchanged(int fd, const CardFileStamp &before) {
    CardFileStamp now = card_file_stamp(fd);
    if (!now.taken || !before.taken) return now.taken == before.taken;
    return now.size == before.size && now.mtime_sec == before.mtime_sec && now.mtime_nsec == before.mtime_nsec;
}
