// Reading the files outside the deck that the viewer only reads: the state
// file and a file a $FILE link shows. Only a regular file is read: what the
// name leads to is looked at before it is opened (a FIFO is never opened, so
// a writer waiting on it is neither let through nor cut off), the open does
// not wait, the open file is looked at again, and at most a limit of bytes
// is read (a link to /dev/zero or a growing file reads no further).
// Calls: POSIX only.
#pragma once

#include <cstddef>
#include <string>

// What reading came to.
enum class RegularRead {
    READ,     // `bytes` holds the file, or its first `limit` bytes
    ABSENT,   // nothing of that name
    REFUSED,  // not a regular file, or it cannot be read
};

// Reads the file at `path`, following links, up to `limit` bytes; `cut` says
// whether it goes on beyond them. With ABSENT or REFUSED, `error` says why
// (the system's reason, "Is a directory", or "it is not a regular file").
RegularRead regular_file_read(const std::string &path, size_t limit, std::string &bytes, bool &cut, std::string &error);
