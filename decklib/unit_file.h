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
// mkdeck writes a deck into a new file (OPEN_NEW) and gives it the deck's name
// only when it is complete, so no file needs its bytes replaced in place:
// OPEN_CREATE simply empties an existing file first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Open modes.
constexpr int16_t OPEN_CREATE = 0;    // read and write; created, or emptied when it exists
constexpr int16_t OPEN_UPDATE = 1;    // read and write an existing file
constexpr int16_t OPEN_READONLY = 2;  // read only
constexpr int16_t OPEN_NEW = 3;       // read and write a file created now; refused when the name exists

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
};

// Closed handle with the given unit size: descriptor -1, path empty, not open.
void uf_init(UnitFile &file, int16_t unit_size);

// 0; the result of closing a file the handle still holds (RC_CLOSE or RC_IO);
// or RC_OPEN when the path cannot be opened in the mode (errno tells why:
// EEXIST for OPEN_NEW on a name that exists). Files are created with mode
// 0666 less the umask.
int16_t uf_open(UnitFile &file, const std::string &path, int16_t mode);

// 0, RC_CLOSE, or RC_IO when gathered writes could not be written out (the
// file is closed in every case). Closing a handle that is not open gives 0.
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
