// The $FILE window.
// Calls: the viewer, and POSIX for reading the file.
#include "cardview/view_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cardview/viewer.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"

namespace {

// Loads a regular file into memory, finds its lines once, and moves a view of FILE_ROWS by
// FILE_COLS over them. Loading fills the bytes, then the line starts, then the greatest width. The
// scroll limits derive from the starts and the width, so the bytes must not change without a new
// split. Keys and wheel scroll through one clamping function, so their handlers may ask for
// positions out of range. Lines are cut out and their tabs expanded on request; only the raw bytes
// are kept.
int file_clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Zero when the file fits, so a short or empty file does not scroll. With FILE_ROWS + 5 lines the
// greatest top is 5, which puts the last line on the bottom row.
int file_max_top(const FileWindow &f) { return std::max(0, file_window_lines(f) - FILE_ROWS); }
int file_max_left(const FileWindow &f) { return std::max(0, f.width - FILE_COLS); }

void file_scroll(FileWindow &f, int top, int left) {
    f.top = file_clamp(top, 0, file_max_top(f));
    f.left = file_clamp(left, 0, file_max_left(f));
}

// Reads up to `limit` bytes; false with errno set when a read fails.
bool file_read_all(int fd, std::string &bytes, size_t limit) {
    bytes.clear();
    char buffer[65536];
    // A read may return less than asked, so this goes on to the limit or the end of the file (0
    // bytes); a read interrupted by a signal is tried again.
    while (bytes.size() < limit) {
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void file_split(FileWindow &f) {
    f.starts.clear();
    f.width = 0;
    size_t at = 0;
    // A newline starts a line only when bytes follow it: "a\nb\n" gives the starts 0 and 2 and no
    // empty third line; an empty file gives none.
    while (at < f.bytes.size()) {
        f.starts.push_back(static_cast<uint32_t>(at));
        const size_t nl = f.bytes.find('\n', at);
        at = nl == std::string::npos ? f.bytes.size() : nl + 1;
    }
    for (int n = 0; n < file_window_lines(f); ++n)
        f.width = std::max(f.width, static_cast<int>(file_window_line(f, n).size()));
}

}  // namespace

bool file_window_load(FileWindow &file, const std::string &path, std::string &error) {
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the file type is known
    // only after fstat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "it is not a regular file";
        ::close(fd);
        return false;
    }
    FileWindow f;
    // One byte more than is shown, so that a file of exactly FILE_VIEW_MAX bytes is not taken for
    // a cut one.
    ok = ok && file_read_all(fd, f.bytes, FILE_VIEW_MAX + 1);
    // Taken before the close, which may change errno.
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (!ok) return false;
    if (f.bytes.size() > FILE_VIEW_MAX) {
        f.bytes.resize(FILE_VIEW_MAX);
        f.cut = true;
    }
    file_split(f);
    // The caller's window is replaced only here, so a failed load leaves it as it was.
    file = std::move(f);
    return true;
}

int file_window_lines(const FileWindow &file) { return static_cast<int>(file.starts.size()); }

std::string file_window_line(const FileWindow &file, int n) {
    if (n < 0 || n >= file_window_lines(file)) return "";
    const size_t from = file.starts[static_cast<size_t>(n)];
    size_t to = static_cast<size_t>(n) + 1 < file.starts.size() ? file.starts[static_cast<size_t>(n) + 1]
                                                                : file.bytes.size();
    if (to > from && file.bytes[to - 1] == '\n') --to;
    if (to > from && file.bytes[to - 1] == '\r') --to;
    std::string cells;
    for (size_t i = from; i < to; ++i) {
        const char c = file.bytes[i];
        // Blanks up to the next tab stop, counted in cells already expanded: were FILE_TAB 8, a
        // tab after 3 cells would add 5, and one after 8 cells a full 8.
        if (c == '\t') cells.append(FILE_TAB - cells.size() % FILE_TAB, ' ');
        else cells.push_back(c);
    }
    return cells;
}

void view_file_open(Viewer &v, const std::string &name, const std::string &path) {
    std::string error;
    if (!file_window_load(v.file, path, error)) {
        viewer_notice(v, "The file \"" + path + "\" cannot be read: " + error + ".");
        return;
    }
    // Set after the load, which replaces the whole FileWindow.
    v.file.title = name;
    v.overlay = ViewOverlay::FILE;
    if (v.file.cut)
        v.status = "Only the first " + std::to_string(FILE_VIEW_MAX >> 10) + " KiB of the file are shown";
}

void view_file_key(Viewer &v, uint16_t key) {
    FileWindow &f = v.file;
    switch (key) {
    case KEY_ESC: v.overlay = ViewOverlay::NONE; return;
    case KEY_UP: file_scroll(f, f.top - 1, f.left); return;
    case KEY_DOWN: file_scroll(f, f.top + 1, f.left); return;
    case VKEY_PGUP: file_scroll(f, f.top - FILE_ROWS, f.left); return;
    case VKEY_PGDN: case KEY_SPACE: file_scroll(f, f.top + FILE_ROWS, f.left); return;
    case KEY_HOME: file_scroll(f, 0, 0); return;
    case KEY_END: file_scroll(f, file_max_top(f), f.left); return;
    case KEY_LEFT: file_scroll(f, f.top, f.left - 1); return;
    case KEY_RIGHT: file_scroll(f, f.top, f.left + 1); return;
    default: break;
    }
    switch (key & 0xFF) {
    case 'q': v.overlay = ViewOverlay::NONE; return;
    case 'b': file_scroll(f, f.top - FILE_ROWS, f.left); return;
    case 'g': file_scroll(f, 0, 0); return;
    case 'G': file_scroll(f, file_max_top(f), f.left); return;
    default: return;
    }
}

void view_file_mouse(Viewer &v, uint16_t event, int col, int row) {
    FileWindow &f = v.file;
    if (event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN) {
        file_scroll(f, f.top + (event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES), f.left);
        return;
    }
    if (event == MOUSE_LEFT_DOWN && row == FILE_Y && col == FILE_X + 1) v.overlay = ViewOverlay::NONE;
}
