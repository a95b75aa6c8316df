// The configuration record and its block: the default block, the field-by-field
// byte layout, the block search in an executable, writing in place with the old
// bytes kept, loading, saving and comparing.
#include "viewerconf/config_record.h"

#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "decklib/le.h"
#include "viewerconf/batch.h"

// viewcfg's own block. It is writable data on purpose: the marker is read from
// here at run time and nowhere else holds it, so that the compiler puts no copy
// of the pattern into read-only data ahead of the block, and a search of this
// program's own executable finds exactly this block.
uint8_t default_block[CONFIG_RECORD_SIZE] = {
    // marker
    '%', '(', '@', '#', '@', ')', 0,
    // product
    'L', 'a', 'n', 't', 'e', 'r', 'n', 'l', 'e', 'a', 'f', 0,
    // colors: border, text, title, hot link, cold link, scroll bar, arrow
    0x1F, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70,
    // style 0x2701
    0x01, 0x27,
    // mono_colors
    0x0F, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x70,
    // mono_style 0x2701
    0x01, 0x27,
    // color_mode 0, mouse_mode 3, snow_mode 0
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    // hotkey_mask 8 (Alt), hotkey_scan 52 (the "." key)
    0x08, 0x00, 0x34, 0x00,
    // reserved
    0x00, 0xC2,
    // history 25, context_mode 2, card_number 0
    0x19, 0x00, 0x02, 0x00, 0x00, 0x00,
    // deck_name and context: all zero bytes
};

static ConfigRecord record_from_default_block() {
    ConfigRecord record;
    record_decode(default_block, record);
    return record;
}

const ConfigRecord default_record = record_from_default_block();

void record_encode(const ConfigRecord &r, uint8_t *b) {
    std::memcpy(b + CFG_OFF_MARKER, r.marker, CONFIG_MARKER_FIELD);
    std::memcpy(b + CFG_OFF_PRODUCT, r.product, CONFIG_PRODUCT_SIZE);
    std::memcpy(b + CFG_OFF_COLORS, r.colors.data(), CONFIG_COLOR_COUNT);
    put_u16(b + CFG_OFF_STYLE, r.style);
    std::memcpy(b + CFG_OFF_MONO_COLORS, r.mono_colors.data(), CONFIG_COLOR_COUNT);
    put_u16(b + CFG_OFF_MONO_STYLE, r.mono_style);
    put_u16(b + CFG_OFF_COLOR_MODE, static_cast<uint16_t>(r.color_mode));
    put_u16(b + CFG_OFF_MOUSE_MODE, static_cast<uint16_t>(r.mouse_mode));
    put_u16(b + CFG_OFF_SNOW_MODE, static_cast<uint16_t>(r.snow_mode));
    put_u16(b + CFG_OFF_HOTKEY_MASK, r.hotkey_mask);
    put_u16(b + CFG_OFF_HOTKEY_SCAN, static_cast<uint16_t>(r.hotkey_scan));
    std::memcpy(b + CFG_OFF_RESERVED, r.reserved, 2);
    put_u16(b + CFG_OFF_HISTORY, static_cast<uint16_t>(r.history));
    put_u16(b + CFG_OFF_CONTEXT_MODE, static_cast<uint16_t>(r.context_mode));
    put_u16(b + CFG_OFF_CARD_NUMBER, static_cast<uint16_t>(r.card_number));
    std::memcpy(b + CFG_OFF_DECK_NAME, r.deck_name, CONFIG_TEXT_SIZE);
    std::memcpy(b + CFG_OFF_CONTEXT, r.context, CONFIG_TEXT_SIZE);
}

void record_decode(const uint8_t *b, ConfigRecord &r) {
    std::memcpy(r.marker, b + CFG_OFF_MARKER, CONFIG_MARKER_FIELD);
    std::memcpy(r.product, b + CFG_OFF_PRODUCT, CONFIG_PRODUCT_SIZE);
    std::memcpy(r.colors.data(), b + CFG_OFF_COLORS, CONFIG_COLOR_COUNT);
    r.style = get_u16(b + CFG_OFF_STYLE);
    std::memcpy(r.mono_colors.data(), b + CFG_OFF_MONO_COLORS, CONFIG_COLOR_COUNT);
    r.mono_style = get_u16(b + CFG_OFF_MONO_STYLE);
    r.color_mode = get_s16(b + CFG_OFF_COLOR_MODE);
    r.mouse_mode = get_s16(b + CFG_OFF_MOUSE_MODE);
    r.snow_mode = get_s16(b + CFG_OFF_SNOW_MODE);
    r.hotkey_mask = get_u16(b + CFG_OFF_HOTKEY_MASK);
    r.hotkey_scan = get_s16(b + CFG_OFF_HOTKEY_SCAN);
    std::memcpy(r.reserved, b + CFG_OFF_RESERVED, 2);
    r.history = get_s16(b + CFG_OFF_HISTORY);
    r.context_mode = get_s16(b + CFG_OFF_CONTEXT_MODE);
    r.card_number = get_s16(b + CFG_OFF_CARD_NUMBER);
    std::memcpy(r.deck_name, b + CFG_OFF_DECK_NAME, CONFIG_TEXT_SIZE);
    std::memcpy(r.context, b + CFG_OFF_CONTEXT, CONFIG_TEXT_SIZE);
}

// ---- the block search --------------------------------------------------------

namespace {

// The search state. Each chunk is read into the buffer behind the last
// CONFIG_MARKER_SIZE - 1 bytes of the chunk before it, so that a marker that
// straddles two chunks is found like any other.
struct BlockScan {
    size_t chunk;
    std::vector<uint8_t> buffer;
    size_t kept = 0;       // bytes of the chunk before, at the buffer's start
    uint64_t start = 0;    // file offset of buffer[0]
    uint64_t found = 0;    // file offset of the marker, once found

    BlockScan(size_t chunk_size, uint64_t at)
        : chunk(chunk_size > 0 ? chunk_size : 1), buffer(CONFIG_MARKER_SIZE - 1 + chunk), start(at) {}
    // Where the next chunk is read to, and its size.
    uint8_t *room() { return buffer.data() + kept; }
    size_t room_size() const { return chunk; }

    // A gap in the file (a hole): the next chunk begins at `at`, joined to nothing.
    void gap(uint64_t at) {
        kept = 0;
        start = at;
    }

    // Searches the kept bytes and the n bytes just read; true once the marker is found.
    bool feed(size_t n) {
        const size_t len = kept + n;
        const uint8_t *p = buffer.data();
        const uint8_t *pattern = default_block;
        for (size_t i = 0; len - i >= CONFIG_MARKER_SIZE;) {
            const void *hit = std::memchr(p + i, pattern[0], len - i - CONFIG_MARKER_SIZE + 1);
            if (!hit) break;
            i = static_cast<size_t>(static_cast<const uint8_t *>(hit) - p);
            if (std::memcmp(p + i, pattern, CONFIG_MARKER_SIZE) == 0) {
                found = start + i;
                return true;
            }
            ++i;
        }
        const size_t keep = len < CONFIG_MARKER_SIZE - 1 ? len : CONFIG_MARKER_SIZE - 1;
        std::memmove(buffer.data(), p + len - keep, keep);
        start += len - keep;
        kept = keep;
        return false;
    }
};

// The search over a file descriptor from offset `at`, reading only the data of
// the file: SEEK_DATA and SEEK_HOLE tell where its holes lie.
bool find_in_fd(int fd, uint64_t at, BlockScan &scan) {
    uint64_t pos = at;
    for (;;) {
        off_t data = ::lseek(fd, static_cast<off_t>(pos), SEEK_DATA);
        if (data < 0 && errno == ENXIO) return false;  // no data after pos
        off_t hole = data < 0 ? -1 : ::lseek(fd, data, SEEK_HOLE);
        if (data < 0) data = static_cast<off_t>(pos);  // no hole information: read on
        if (static_cast<uint64_t>(data) != pos) scan.gap(static_cast<uint64_t>(data));
        pos = static_cast<uint64_t>(data);
        const uint64_t end = hole < 0 ? UINT64_MAX : static_cast<uint64_t>(hole);
        while (pos < end) {
            const uint64_t left = end - pos;
            const size_t want = left < scan.room_size() ? static_cast<size_t>(left) : scan.room_size();
            ssize_t got = ::pread(fd, scan.room(), want, static_cast<off_t>(pos));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // the end, or a read error: no block found
            if (scan.feed(static_cast<size_t>(got))) return true;
            pos += static_cast<uint64_t>(got);
        }
    }
}

// The search through the stream itself, for a stream without a seekable
// descriptor (a stream in memory).
bool find_in_stream(FILE *file, BlockScan &scan) {
    size_t got;
    while ((got = std::fread(scan.room(), 1, scan.room_size(), file)) > 0)
        if (scan.feed(got)) return true;
    return false;
}

}  // namespace

uint64_t record_find_block(FILE *file, size_t chunk) {
    const off_t at = ftello(file);
    const int fd = fileno(file);
    const bool by_fd = at >= 0 && fd >= 0 && std::fflush(file) == 0 && ::lseek(fd, at, SEEK_SET) == at;
    BlockScan scan(chunk, by_fd ? static_cast<uint64_t>(at) : 0);
    const bool found = by_fd ? find_in_fd(fd, static_cast<uint64_t>(at), scan) : find_in_stream(file, scan);
    // Put the stream back where the search started (the hole queries moved the
    // descriptor's position as well).
    if (at >= 0) fseeko(file, at, SEEK_SET);
    if (!found) return 0;
    return by_fd ? scan.found - static_cast<uint64_t>(at) : scan.found;
}

// ---- writing in place ------------------------------------------------------------

namespace {

// Writes n bytes at offset; returns how many were written before a failure.
size_t write_at(int fd, uint64_t offset, const uint8_t *bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t put = ::pwrite(fd, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    return done;
}

// Reads n bytes at offset; false when not all of them arrive.
bool read_at(int fd, uint64_t offset, uint8_t *bytes, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, bytes + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// SIGXFSZ ignored for the lifetime of the guard, its old disposition restored after.
struct FileSizeSignalIgnored {
    struct sigaction old {};
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &old);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &old, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored &) = delete;
    FileSizeSignalIgnored &operator=(const FileSizeSignalIgnored &) = delete;
};

// Puts back the `changed` bytes written at offset and the file's old size.
bool restore_at(int fd, uint64_t offset, const std::vector<uint8_t> &old, size_t changed, uint64_t old_size) {
    const size_t back = changed < old.size() ? changed : old.size();
    bool ok = write_at(fd, offset, old.data(), back) == back;
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    if (static_cast<uint64_t>(st.st_size) != old_size)
        ok = ::ftruncate(fd, static_cast<off_t>(old_size)) == 0 && ok;
    return ok;
}

}  // namespace

WriteOutcome record_write_in_place(FILE *file, uint64_t offset, const uint8_t *bytes, size_t n, bool cut) {
    FileSizeSignalIgnored guard;
    const int fd = fileno(file);
    struct stat st;
    if (fd < 0 || std::fflush(file) != 0 || ::fstat(fd, &st) != 0) return WRITE_UNDONE;
    const uint64_t old_size = static_cast<uint64_t>(st.st_size);
    // The old bytes: as many of the n as the file holds from offset on.
    const uint64_t there = old_size > offset ? old_size - offset : 0;
    std::vector<uint8_t> old(there < n ? static_cast<size_t>(there) : n);
    if (!read_at(fd, offset, old.data(), old.size())) return WRITE_UNDONE;
    const size_t done = write_at(fd, offset, bytes, n);
    bool ok = done == n;
    if (ok && cut && offset + n != old_size) ok = ::ftruncate(fd, static_cast<off_t>(offset + n)) == 0;
    if (ok) return WRITE_DONE;
    return restore_at(fd, offset, old, done, old_size) ? WRITE_UNDONE : WRITE_DAMAGED;
}

// ---- loading and saving -----------------------------------------------------------

namespace {

// Offset of the first block of an executable with a whole block behind its
// marker, searched from the start; 0 when there is none. A marker with less
// than a whole block behind it is no block: writing one there would make the
// executable longer.
uint64_t whole_block(FILE *file) {
    std::rewind(file);
    const uint64_t offset = record_find_block(file);
    struct stat st;
    if (offset == 0 || ::fstat(fileno(file), &st) != 0) return 0;
    if (static_cast<uint64_t>(st.st_size) < offset + CONFIG_RECORD_SIZE) return 0;
    return offset;
}

RecordResult load_exe(FILE *file, ConfigRecord &record) {
    std::rewind(file);
    const uint64_t offset = record_find_block(file);
    if (offset == 0) return {false, "Can't find configuration data in EXE input file"};
    uint8_t bytes[CONFIG_RECORD_SIZE];
    if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes, 1, CONFIG_RECORD_SIZE, file) != CONFIG_RECORD_SIZE)
        return {false, "Error reading configuration data from EXE file.\n"};
    record_decode(bytes, record);
    return {true, ""};
}

const char NO_OUTPUT_BLOCK[] = "Error: couldn't find configuration data in EXE output file\n";

RecordResult save_exe(FILE *file, const ConfigRecord &record) {
    const uint64_t offset = whole_block(file);
    if (offset == 0) return {false, NO_OUTPUT_BLOCK};
    uint8_t bytes[CONFIG_RECORD_SIZE];
    record_encode(record, bytes);
    const WriteOutcome outcome = record_write_in_place(file, offset, bytes, CONFIG_RECORD_SIZE, false);
    if (outcome != WRITE_DONE) {
        // The old block is kept before the write: the file is damaged only when
        // it could not be put back.
        return {false, std::string("Error writing configuration data to EXE file.\n") +
                           (outcome == WRITE_UNDONE ? "EXE file unchanged.\n" : "EXE file probably damaged.\n")};
    }
    return {true, "EXE output file successfully updated\n"};
}

}  // namespace

RecordResult record_load(FILE *file, FileKind kind, ConfigRecord &record, std::string &viewer) {
    if (kind == FILE_EXE) return load_exe(file, record);
    int bad = batch_read(file, record, viewer);
    if (bad != 0) return {false, batch_read_message(bad) + "\n"};
    return {true, ""};
}

RecordResult record_save(FILE *file, FileKind kind, ConfigRecord &record, const std::string &viewer) {
    record.style |= STYLE_FIXED;
    if (kind == FILE_EXE) return save_exe(file, record);
    RecordResult result = batch_write(file, record, viewer);
    if (result.ok) result.message = "Batch output file successfully written\n";
    return result;
}

RecordResult record_check_output(FILE *file, FileKind kind, const ConfigRecord &record,
                                 const std::string &viewer) {
    if (kind == FILE_EXE) {
        if (whole_block(file) != 0) return {true, ""};
        return {false, NO_OUTPUT_BLOCK};
    }
    std::string reason = batch_words_refusal(record, viewer);
    if (reason.empty()) return {true, ""};
    return {false, reason + "\n"};
}

bool record_differs(const ConfigRecord &a, const ConfigRecord &b) {
    return a.style != b.style || a.colors != b.colors ||
           a.color_mode != b.color_mode || a.mouse_mode != b.mouse_mode ||
           a.snow_mode != b.snow_mode || a.history != b.history ||
           a.hotkey_scan != b.hotkey_scan || a.hotkey_mask != b.hotkey_mask ||
           a.card_number != b.card_number || a.context_mode != b.context_mode ||
           std::strncmp(a.context, b.context, CONFIG_TEXT_SIZE) != 0;
}

namespace {

// Why the file is none to read a configuration from, or null.
const char *record_irregular(const struct stat &st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return S_ISREG(st.st_mode) ? nullptr : RECORD_NOT_REGULAR;
}

}  // namespace

FILE *record_open_read(const std::string &path, const char *mode, std::string &reason) {
    // Looked at before the open too: a FIFO is never opened, so a writer
    // waiting on it is not let through.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (const char *irregular = record_irregular(st)) {
        reason = irregular;
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    FILE *file = nullptr;
    if (::fstat(fd, &st) != 0) reason = std::strerror(errno);
    else if (record_irregular(st)) reason = record_irregular(st);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(file = fdopen(fd, mode)))
        reason = std::strerror(errno);
    if (!file) ::close(fd);
    return file;
}
