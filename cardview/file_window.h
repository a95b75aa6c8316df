// The $FILE window: a text file shown over the card in the card's frame and
// colours, its name as the title, scrolled with the card's keys. Its bytes are
// shown as code page 437 cells, so a control byte shows as its glyph (NUL as
// a blank) and reaches the terminal only as that glyph; a tab moves to the
// next multiple of 8 columns and a carriage return before a line feed is
// dropped. Only a regular file is read, looked at before it is opened and
// again once open (nothing waits on a FIFO or a device, and a FIFO is never
// opened), and at most its first FILE_VIEW_MAX bytes.
// Calls: the window table, the viewer's host interface, the shared drawing,
// and the reading of a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cardview/view_window.h"

constexpr size_t FILE_VIEW_MAX = 1u << 20;
constexpr int FILE_TAB = 8;
// The window fills the page above the hint row, as a file viewer fills the
// terminal: from the top left corner, as wide as the page, a row less high;
// inside the frame its columns and rows of text.
constexpr int FILE_X = 0, FILE_Y = 0;
int file_window_width();
int file_window_height();
int file_window_cols();
int file_window_rows();

extern const char *const FILE_HINTS;

struct FileWindow {
    std::string title;             // the name as the link gives it
    std::string bytes;             // what was read
    std::vector<uint32_t> starts;  // where each line starts in `bytes`
    bool cut = false;              // the file goes on beyond FILE_VIEW_MAX
    int width = 0;                 // the widest line, tabs expanded
    int top = 0, left = 0;
};

// Reads a regular file into the window (replaced); false with the system's
// reason (or "it is not a regular file").
bool file_window_load(FileWindow &file, const std::string &path, std::string &error);

// The lines and the cells of line n (tabs expanded, a carriage return at its
// end dropped).
int file_window_lines(const FileWindow &file);
std::string file_window_line(const FileWindow &file, int n);

extern const ViewWindowMode FILE_WINDOW;

// Opens the window on the file at `path`, titled `name`; a notice with the
// path and the reason when it cannot be read.
void file_window_open(ViewHost &host, const std::string &name, const std::string &path);

// The window's state when the window is a file, else null.
const FileWindow *file_window_of(const ViewWindow &window);
