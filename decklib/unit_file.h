// UnitFile: a binary file handle that counts positions in units of a fixed
// size (1 byte for a deck). It sits on the POSIX file calls and nothing else.
//
// Sequential writes are gathered in a buffer so that appending thousands of
// blocks does not cost one system call each. The buffer is written out before
// any read, before a write anywhere else in the file, by uf_flush (header
// writes use it) and at close; the bytes on disk are the same as with one
// transfer per call. A failed write-out is reported as RC_IO by the
// operation that triggered it.
//
// Creating over an existing regular file replaces its bytes in place rather
// than truncating it first: rewriting a deck of megabytes then frees and
// allocates no file space. The handle behaves as if the file had been
// emptied: reads end at the highest byte written, bytes never written read as
// zeros, and at close those bytes are written as zeros and the file is cut
// to the bytes written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Open modes.
constexpr int16_t OPEN_CREATE = 0;    // read and write; created, or read as empty and cut at close
constexpr int16_t OPEN_UPDATE = 1;    // read and write an existing file
constexpr int16_t OPEN_READONLY = 2;  // read only

// Directions of uf_transfer.
constexpr int16_t UF_READ = 0;
constexpr int16_t UF_WRITE = 1;

// Origins of uf_seek.
constexpr int16_t UF_FROM_START = 0;
constexpr int16_t UF_FROM_CURRENT = 1;

struct UnitFile {
    int descriptor = -1;     // system file handle; -1 when none
    std::string path;        // path of the open file, copied at open (any length)
    int16_t unit_size = 1;   // bytes per unit
    int32_t position = 0;    // position in units after the last seek
    int16_t open = 0;        // 1 while a file is open
    int16_t mode = OPEN_CREATE;

    // Internal: the file pointer in bytes, and the gathered writes that
    // start at pending_start and have not reached the file yet.
    int64_t file_pointer = 0;
    int64_t pending_start = 0;
    std::vector<uint8_t> pending;

    // Internal, while an existing file's bytes are replaced: its size when
    // opened, the end of the bytes written since, and the ranges [first,
    // second) before that end not written yet.
    bool replacing = false;
    int64_t replaced_size = 0;
    int64_t written_end = 0;
    std::vector<std::pair<int64_t, int64_t>> unwritten;
};

// Closed handle with the given unit size: descriptor -1, path empty, not open.
void uf_init(UnitFile &file, int16_t unit_size);

// 0; the result of closing a file the handle still holds (RC_CLOSE or RC_IO);
// or RC_OPEN when the path cannot be opened in the mode.
int16_t uf_open(UnitFile &file, const std::string &path, int16_t mode);

// 0, RC_CLOSE, or RC_IO when gathered writes could not be written out or a
// replaced file could not be completed (the file is closed in every case). Closing a handle that is not open gives 0.
int16_t uf_close(UnitFile &file);

// New position in units; RC_NOT_OPEN; RC_SEEK for a position before the start
// of the file or beyond 2^31 - 1 bytes.
int32_t uf_seek(UnitFile &file, int32_t offset, int16_t origin);

// Reads (direction UF_READ) or writes (UF_WRITE) count units at the position
// in units, or at the current file pointer when position is -1. Returns the
// number of bytes moved (a read may come up short at the end of the file),
// or RC_NOT_OPEN, RC_SEEK, RC_IO.
int32_t uf_transfer(UnitFile &file, int16_t direction, void *buffer, uint32_t count,
                    int32_t position);

// Writes out gathered writes: 0, RC_NOT_OPEN or RC_IO.
int16_t uf_flush(UnitFile &file);
