// A card written out as plain text ($EXPT): its lines as they are shown, links
// as their display text, each code page 437 character as its UTF-8 form, one
// line of text per card line. The target's directory is resolved before the
// reader is asked, and the question names the file that is really written;
// the file is written whole under a name of its own in that directory and
// renamed over the target, so that a target is never left half written; an
// existing file is only replaced after the reader said yes.
// Calls: the screen library's code page 437 table, the C library and POSIX.
#pragma once

#include <memory>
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

// Where a card is to be written, fixed when the reader is asked: the
// directory with every symbolic link and ".." resolved, held open from then
// on, and the name in it. The write goes into that directory whatever is
// renamed or linked in the path afterwards, and never through a link.
struct ExportPlace {
    ExportTarget kind = ExportTarget::REFUSED;
    std::string dir;              // the directory, resolved (absolute)
    std::string name;             // the file's name in it
    std::shared_ptr<int> dir_fd;  // the directory, open (O_PATH); closed with the last copy
    // The path the question shows: the one that is written.
    std::string path() const;
};

// Resolves the path given by a link: its directory resolved and opened one
// name at a time without following a link (so the directory held is the one
// resolved), then what stands at the name in it. With REFUSED, `why` says
// what it is, or why the directory cannot be had.
ExportTarget export_resolve(const std::string &path, ExportPlace &place, std::string &why);

// Writes the text to the place: a new file in the directory held, written,
// flushed to the disk and renamed over the name. An existing regular file
// keeps its permission bits; a new one gets 0666 less the umask. A file that
// is no longer what the question said is left alone: a name that was free
// and is taken now, one that was a regular file and is something else (a
// link swapped in, say). False with the reason; the name is then as it was.
bool export_write(const ExportPlace &place, const std::string &text, std::string &error);
