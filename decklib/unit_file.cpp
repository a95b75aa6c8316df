// UnitFile on the POSIX file calls: positioned reads and writes on the
// descriptor, with sequential writes gathered in memory.
#include "decklib/unit_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "decklib/result_code.h"

namespace {

// Gathered writes are written out once they reach this size.
constexpr size_t UF_GATHER_LIMIT = 64 * 1024;
// Keeps every position uf_seek accepts within the int32_t it returns.
constexpr int64_t UF_MAX_POSITION = INT32_MAX;

// pwrite may take only part of the bytes, so the loop goes on from where it stopped.
int uf_write_all(int fd, const uint8_t *bytes, size_t size, int64_t at) {
    while (size > 0) {
        ssize_t n = pwrite(fd, bytes, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 counts as a failure too; retrying it could loop forever.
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
    // The cast fits because uf_transfer refuses sizes above INT32_MAX.
    return static_cast<int32_t>(done);
}

int64_t uf_pending_end(const UnitFile &file) {
    return file.pending_start + static_cast<int64_t>(file.pending.size());
}

int32_t uf_write(UnitFile &file, const uint8_t *bytes, size_t size) {
    int64_t at = file.file_pointer;
    // Only a write that starts exactly where the gathered bytes end can join them: with 50 bytes
    // pending from 100, that is a write at 150.
    bool follows = !file.pending.empty() && at == uf_pending_end(file);
    if (!file.pending.empty() && (!follows || file.pending.size() + size > UF_GATHER_LIMIT)) {
        int rc = uf_flush(file);
        if (rc != RC_OK) return rc;
    }
    // A read-only file gets no gathering, so that its refusal is reported here.
    if (file.mode == OPEN_READONLY || size >= UF_GATHER_LIMIT) {
        // Nothing is pending here when size reaches the limit, since the test above has flushed
        // it, so older bytes never land on top of these.
        int rc = uf_write_all(file.descriptor, bytes, size, at);
        if (rc != RC_OK) return rc;
    } else {
        if (file.pending.empty()) file.pending_start = at;
        file.pending.insert(file.pending.end(), bytes, bytes + size);
    }
    // Moves on even when the bytes are only gathered; a failed write returns earlier and leaves
    // the pointer alone.
    file.file_pointer = at + static_cast<int64_t>(size);
    return static_cast<int32_t>(size);
}

int32_t uf_read(UnitFile &file, uint8_t *bytes, size_t size) {
    // Gathered bytes must reach the file first, or the read would miss them.
    int rc = uf_flush(file);
    if (rc != RC_OK) return rc;
    int32_t n = uf_read_all(file.descriptor, bytes, size, file.file_pointer);
    if (n > 0) file.file_pointer += n;
    return n;
}

}  // namespace

void uf_init(UnitFile &file, int16_t unit_size) {
    file.descriptor = -1;
    file.path.clear();
    // uf_seek divides by the unit size, so it must not be 0.
    file.unit_size = unit_size > 0 ? unit_size : 1;
    file.position = 0;
    file.open = 0;
    file.mode = OPEN_CREATE;
    file.file_pointer = 0;
    file.pending_start = 0;
    file.pending.clear();
}

int16_t uf_open(UnitFile &file, const std::string &path, int16_t mode) {
    file.mode = mode;
    // A handle that still holds a file is closed first; if that fails, the new path is not opened.
    int rc = uf_close(file);
    if (rc != RC_OK) return static_cast<int16_t>(rc);
    int fd;
    if (mode == OPEN_CREATE || mode == OPEN_NEW) {
        // O_EXCL refuses an existing name, while O_TRUNC empties it.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (mode == OPEN_NEW ? O_EXCL : O_TRUNC), 0666);
    } else {
        // Without O_CREAT, a missing file ends in RC_OPEN.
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
    // The flush needs the descriptor, so it comes before the close. Its failure does not stop the
    // close, and it is reported ahead of a close error.
    int flushed = uf_flush(file);
    int closed = ::close(file.descriptor);
    file.descriptor = -1;
    file.open = 0;
    if (flushed != RC_OK) return static_cast<int16_t>(flushed);
    return closed == 0 ? RC_OK : RC_CLOSE;
}

int32_t uf_seek(UnitFile &file, int32_t offset, int16_t origin) {
    if (!file.open) return RC_NOT_OPEN;
    // Any origin other than UF_FROM_CURRENT counts from the start.
    int64_t base = origin == UF_FROM_CURRENT ? file.file_pointer : 0;
    int64_t target = base + static_cast<int64_t>(offset) * file.unit_size;
    // A refused seek changes neither file_pointer nor position.
    if (target < 0 || target > UF_MAX_POSITION) return RC_SEEK;
    file.file_pointer = target;
    // Rounds down when a short read stopped inside a unit: byte 10 with 4-byte units gives
    // position 2, while file_pointer stays at 10.
    file.position = static_cast<int32_t>(target / file.unit_size);
    return file.position;
}

int32_t uf_transfer(UnitFile &file, int16_t direction, void *buffer, uint32_t count,
                    int32_t position) {
    if (!file.open) return RC_NOT_OPEN;
    // Seeking by 0 from the current place keeps file_pointer and brings position up to date after
    // earlier transfers.
    int32_t at = position == -1 ? uf_seek(file, 0, UF_FROM_CURRENT)
                                : uf_seek(file, position, UF_FROM_START);
    if (at < 0) return at;
    size_t size = static_cast<size_t>(count) * static_cast<size_t>(file.unit_size);
    // The byte count is returned as int32_t, where negative values are error codes.
    if (size > static_cast<size_t>(INT32_MAX)) return RC_IO;
    auto *bytes = static_cast<uint8_t *>(buffer);
    return direction == UF_WRITE ? uf_write(file, bytes, size) : uf_read(file, bytes, size);
}
