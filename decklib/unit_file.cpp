// UnitFile on the POSIX file calls: positioned reads and writes on the
// descriptor, with sequential writes gathered in memory.
#include "decklib/unit_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decklib/result_code.h"

namespace {

// Gathered writes are written out once they reach this size.
constexpr size_t UF_GATHER_LIMIT = 64 * 1024;
constexpr int64_t UF_MAX_POSITION = INT32_MAX;

int uf_write_all(int fd, const uint8_t *bytes, size_t size, int64_t at) {
    while (size > 0) {
        ssize_t n = pwrite(fd, bytes, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return RC_IO;
        bytes += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return RC_OK;
}

// Bytes read, fewer only at the end of the file, or RC_IO.
int32_t uf_read_all(int fd, uint8_t *bytes, size_t size, int64_t at) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = pread(fd, bytes + done, size - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return RC_IO;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(done);
}

// Notes the bytes [at, at + size) as written in a file being replaced.
void uf_note_written(UnitFile &file, int64_t at, int64_t size) {
    const int64_t end = at + size;
    if (at > file.written_end) file.unwritten.emplace_back(file.written_end, at);
    if (at < file.written_end) {
        std::vector<std::pair<int64_t, int64_t>> left;
        for (const auto &[first, second] : file.unwritten) {
            if (second <= at || first >= end) {
                left.emplace_back(first, second);
                continue;
            }
            if (first < at) left.emplace_back(first, at);
            if (second > end) left.emplace_back(end, second);
        }
        file.unwritten.swap(left);
    }
    file.written_end = std::max(file.written_end, end);
}

// Completes a replaced file: zeros where nothing was written, and the old
// bytes past the written ones cut off.
int uf_finish_replacing(UnitFile &file) {
    static const uint8_t zeros[4096] = {};
    for (const auto &[first, second] : file.unwritten) {
        for (int64_t at = first; at < second;) {
            const size_t n = static_cast<size_t>(std::min<int64_t>(second - at, sizeof zeros));
            int rc = uf_write_all(file.descriptor, zeros, n, at);
            if (rc != RC_OK) return rc;
            at += static_cast<int64_t>(n);
        }
    }
    file.unwritten.clear();
    if (file.replaced_size > file.written_end && ::ftruncate(file.descriptor, file.written_end) != 0) return RC_IO;
    return RC_OK;
}

int64_t uf_pending_end(const UnitFile &file) {
    return file.pending_start + static_cast<int64_t>(file.pending.size());
}

int32_t uf_write(UnitFile &file, const uint8_t *bytes, size_t size) {
    int64_t at = file.file_pointer;
    if (file.replacing) uf_note_written(file, at, static_cast<int64_t>(size));
    bool follows = !file.pending.empty() && at == uf_pending_end(file);
    if (!file.pending.empty() && (!follows || file.pending.size() + size > UF_GATHER_LIMIT)) {
        int rc = uf_flush(file);
        if (rc != RC_OK) return rc;
    }
    // A read-only file gets no gathering, so that its refusal is reported here.
    if (file.mode == OPEN_READONLY || size >= UF_GATHER_LIMIT) {
        int rc = uf_write_all(file.descriptor, bytes, size, at);
        if (rc != RC_OK) return rc;
    } else {
        if (file.pending.empty()) file.pending_start = at;
        file.pending.insert(file.pending.end(), bytes, bytes + size);
    }
    file.file_pointer = at + static_cast<int64_t>(size);
    return static_cast<int32_t>(size);
}

int32_t uf_read(UnitFile &file, uint8_t *bytes, size_t size) {
    int rc = uf_flush(file);
    if (rc != RC_OK) return rc;
    if (file.replacing) {
        // The old bytes are not the file's any more: it ends where the
        // written ones end, and holds zeros where none were written.
        const int64_t at = file.file_pointer;
        size = static_cast<size_t>(std::clamp<int64_t>(file.written_end - at, 0, static_cast<int64_t>(size)));
        int32_t n = uf_read_all(file.descriptor, bytes, size, at);
        if (n <= 0) return n;
        const int64_t end = at + n;
        for (const auto &[first, second] : file.unwritten) {
            const int64_t from = std::max(first, at), to = std::min(second, end);
            if (from < to) std::memset(bytes + (from - at), 0, static_cast<size_t>(to - from));
        }
        file.file_pointer = end;
        return n;
    }
    int32_t n = uf_read_all(file.descriptor, bytes, size, file.file_pointer);
    if (n > 0) file.file_pointer += n;
    return n;
}

}  // namespace

void uf_init(UnitFile &file, int16_t unit_size) {
    file.descriptor = -1;
    file.path.clear();
    file.unit_size = unit_size > 0 ? unit_size : 1;
    file.position = 0;
    file.open = 0;
    file.mode = OPEN_CREATE;
    file.file_pointer = 0;
    file.pending_start = 0;
    file.pending.clear();
    file.replacing = false;
    file.replaced_size = file.written_end = 0;
    file.unwritten.clear();
}

int16_t uf_open(UnitFile &file, const std::string &path, int16_t mode) {
    file.mode = mode;
    int rc = uf_close(file);
    if (rc != RC_OK) return static_cast<int16_t>(rc);
    int fd;
    bool replacing = false;
    int64_t replaced_size = 0;
    if (mode == OPEN_CREATE) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            replacing = true;
            replaced_size = st.st_size;
        }
    } else {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 && mode == OPEN_UPDATE) {
            ::close(fd);
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        }
    }
    if (fd < 0) {
        file.open = 0;
        return RC_OPEN;
    }
    file.descriptor = fd;
    file.path = path;
    file.open = 1;
    file.position = 0;
    file.file_pointer = 0;
    file.pending.clear();
    file.replacing = replacing;
    file.replaced_size = replaced_size;
    file.written_end = 0;
    file.unwritten.clear();
    return RC_OK;
}

int16_t uf_flush(UnitFile &file) {
    if (!file.open) return RC_NOT_OPEN;
    if (file.pending.empty()) return RC_OK;
    int rc = uf_write_all(file.descriptor, file.pending.data(), file.pending.size(),
                          file.pending_start);
    // Written or not, the bytes are given up: a failure is reported once.
    file.pending.clear();
    return static_cast<int16_t>(rc);
}

int16_t uf_close(UnitFile &file) {
    if (!file.open) return RC_OK;
    int flushed = uf_flush(file);
    if (file.replacing) {
        int finished = uf_finish_replacing(file);
        if (flushed == RC_OK) flushed = finished;
        file.replacing = false;
    }
    int closed = ::close(file.descriptor);
    file.descriptor = -1;
    file.open = 0;
    if (flushed != RC_OK) return static_cast<int16_t>(flushed);
    return closed == 0 ? RC_OK : RC_CLOSE;
}

int32_t uf_seek(UnitFile &file, int32_t offset, int16_t origin) {
    if (!file.open) return RC_NOT_OPEN;
    int64_t base = origin == UF_FROM_CURRENT ? file.file_pointer : 0;
    int64_t target = base + static_cast<int64_t>(offset) * file.unit_size;
    if (target < 0 || target > UF_MAX_POSITION) return RC_SEEK;
    file.file_pointer = target;
    file.position = static_cast<int32_t>(target / file.unit_size);
    return file.position;
}

int32_t uf_transfer(UnitFile &file, int16_t direction, void *buffer, uint32_t count,
                    int32_t position) {
    if (!file.open) return RC_NOT_OPEN;
    int32_t at = position == -1 ? uf_seek(file, 0, UF_FROM_CURRENT)
                                : uf_seek(file, position, UF_FROM_START);
    if (at < 0) return at;
    size_t size = static_cast<size_t>(count) * static_cast<size_t>(file.unit_size);
    if (size > static_cast<size_t>(INT32_MAX)) return RC_IO;
    auto *bytes = static_cast<uint8_t *>(buffer);
    return direction == UF_WRITE ? uf_write(file, bytes, size) : uf_read(file, bytes, size);
}
