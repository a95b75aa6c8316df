// Path utilities shared by mkdeck and viewcfg: full paths with a default
// extension, base names and name replacement. The two questions to the system (the current
// directory of a drive, the current directory) go through a PathHost, so that
// tests can answer them.
//
// Two forms: the POSIX form of the real host ('/' separates, no drives, the
// current directory from getcwd) and the drive form ('\' separates, "C:" names
// a drive, the host reports each drive's directory). There is no length limit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class PathStyle { posix, drive };

struct PathHost {
    PathStyle style = PathStyle::posix;
    // Drive form only: the current directory of drive `drive` (1 = A:) without
    // drive and leading '\' ("" at the root, "WORK\SUB" below it); false when
    // the drive is unknown.
    std::function<bool(int drive, std::string &dir)> drive_dir;
    // The current directory: absolute, "/home/ann" in the POSIX form, with drive
    // and leading '\' ("C:\WORK") in the drive form; false when the system
    // cannot report it.
    std::function<bool(std::string &dir)> current_dir;
};

// The host of this machine: POSIX form, the current directory from getcwd.
const PathHost &path_system_host();
// Installs the host the path operations use and returns the previous one;
// null restores the system host. The host is not owned and must outlive its use.
const PathHost *path_set_host(const PathHost *host);
const PathHost &path_host();

// The separator of the installed host's form: '/' or '\'.
char path_separator();

// Appends `ext` (with its dot) unless the file name part already has a dot,
// also a final one ("FILE." stays as it is). Returns `path`.
std::string &path_default_ext(std::string &path, std::string_view ext);

// The part of `path` after its last separator; without a separator the whole
// path. In the drive form the first character is never looked at, so "\FILE"
// comes back whole, and a colon is no separator ("A:FILE" comes back whole).
std::string path_base_name(std::string_view path);

// Puts `name` in place of the base name of `path`, then path_default_ext with
// `ext`. Returns `path`.
std::string &path_replace_name(std::string &path, std::string_view name, std::string_view ext);

// The full path of `in`: the current directory (of the named drive, in the
// drive form) in front of a relative path, "." components dropped and ".."
// components applied; dots within a longer name ("my..notes.txt") are part of
// it. Empty on failure: an unknown drive, a current directory that cannot be
// reported, a ".." that ends the path or would go above the root. `out` may be
// the string `in` views.
std::string &path_normalize(std::string &out, std::string_view in);

// path_normalize, then path_default_ext with `ext`: true, or false with `out`
// empty.
bool path_full(std::string &out, std::string_view in, std::string_view ext);
