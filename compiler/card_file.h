// The card file as mkdeck reads it twice: opened only when it is a regular
// file, and its size and modification time taken before pass 1, so that pass
// 2 can tell whether another program changed it between or during the passes.
// Calls: the system's file calls.
#pragma once

#include <cstdint>
#include <string>

// Opens the card file for reading. A device, a FIFO or a directory is refused
// (a deck needs two passes over bytes that read the same twice, and /dev/zero
// would never end): the open does not wait for a FIFO's writer, and the file
// is closed again. Returns the descriptor, or -1 with `reason` "" when the
// open failed and "not a regular file" when it was refused.
int card_file_open(const std::string &path, std::string &reason);

// Size and modification time of the open card file.
struct CardFileStamp {
    bool taken = false;  // false when the system could not tell
    int64_t size = 0;
    int64_t mtime_sec = 0;
    int64_t mtime_nsec = 0;
};

CardFileStamp card_file_stamp(int fd);

// True when the file's stamp now is the one taken before (also when neither
// could be taken: nothing then tells of a change).
bool card_file_unchanged(int fd, const CardFileStamp &before);
