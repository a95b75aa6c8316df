// A card written out as plain text ($EXPT): its lines as they are shown, links
// as their display text, each code page 437 character as its UTF-8 form, one
// line of text per card line. The file is written whole under a name of its
// own in the same directory and renamed over the target, so that a target is
// never left half written; an existing file is only replaced after the
// reader said yes.
// Calls: the screen library's code page 437 table, the C library and POSIX.
#pragma once

#include <string>
#include <vector>

// The text of a card's lines: each line's characters in UTF-8 (NUL as a
// blank, the control codes as the glyphs the page shows), trailing blanks
// dropped, each line ended by "\n".
std::string export_text(const std::vector<std::string> &lines);

// What lies at the path now.
enum class ExportTarget {
    ABSENT,   // nothing: it is made
    REGULAR,  // a regular file: replaced after the confirmation
    REFUSED,  // anything else (a directory, a device, a symbolic link ...): never written
};
// With REFUSED, `why` says what it is.
ExportTarget export_target(const std::string &path, std::string &why);

// Writes the text to the path: a new file in the same directory, written,
// flushed to the disk and renamed over the path. An existing regular file
// keeps its permission bits; a new one gets 0666 less the umask. False with
// the system's reason; the path is then as it was.
bool export_write(const std::string &path, const std::string &text, std::string &error);
