// Path utilities: full paths, default extensions, base names. Asks the
// installed PathHost for current directories; the system host asks getcwd.
#include "deckpath/path.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

bool path_system_cwd(std::string &dir) {
    std::string buf(256, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            buf.resize(buf.find('\0'));
            dir = std::move(buf);
            return true;
        }
        if (errno != ERANGE)
            return false;
        buf.assign(buf.size() * 2, '\0');
    }
}

const PathHost system_host{
    PathStyle::posix,
    [](int, std::string &) { return false; },  // no drives here
    path_system_cwd,
};

const PathHost *current_host = &system_host;

bool path_drive_form() { return path_host().style == PathStyle::drive; }

// Where the root's separator stands in a full path: behind "C:" or at the start.
size_t path_root_pos() { return path_drive_form() ? 2 : 0; }

char path_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The directory a relative path starts from, ending with a separator; the
// drive prefix of `in` is used up. False when the host cannot answer.
bool path_start_dir(std::string &out, std::string_view &in) {
    const PathHost &host = path_host();
    char sep = path_separator();
    std::string dir;
    if (path_drive_form() && in.size() >= 2 && in[1] == ':') {
        int drive = path_upper(in[0]) - 'A' + 1;
        if (!host.drive_dir || !host.drive_dir(drive, dir))
            return false;
        out = std::string{in[0], ':', sep} + dir;
        in.remove_prefix(2);
    } else {
        if (!host.current_dir || !host.current_dir(dir))
            return false;
        bool absolute = path_drive_form() ? dir.size() >= 3 && dir[1] == ':' && dir[2] == sep
                                          : !dir.empty() && dir[0] == sep;
        if (!absolute)
            return false;
        out = std::move(dir);
    }
    if (out.back() != sep)
        out += sep;
    return true;
}

// Steps back over the last directory of `out`, which ends with a separator.
// False when that would go above the root: past the drive's colon in the
// drive form, past the first character in the POSIX form, where a colon is
// an ordinary character of a name.
bool path_parent(std::string &out) {
    char sep = path_separator();
    bool drive = path_drive_form();
    for (size_t j = out.size() - 1; j-- > 0;) {
        if (out[j] == sep) {
            out.resize(j + 1);
            return true;
        }
        if (drive && out[j] == ':')
            return false;
    }
    return false;
}

// Appends the components of `in` to `out`, dropping "." and applying "..".
// Only a component that is ".." and nothing else goes up: dots inside or at
// the start of a longer name ("my..notes.txt", "..old") are part of the name.
// A path that ends with ".." names a directory, not a file: a failure.
bool path_append(std::string &out, std::string_view in) {
    char sep = path_separator();
    size_t i = 0;
    while (i < in.size()) {
        bool at_component = !out.empty() && out.back() == sep;
        if (at_component && in[i] == '.') {
            size_t end = std::min(in.find(sep, i), in.size());
            std::string_view component = in.substr(i, end - i);
            if (component == "." && end < in.size()) {
                i = end + 1;
                continue;
            }
            if (component == "..") {
                if (end == in.size() || !path_parent(out))
                    return false;
                i = end + 1;
                continue;
            }
        }
        out += in[i++];
    }
    return true;
}

}  // namespace

const PathHost &path_system_host() { return system_host; }

const PathHost *path_set_host(const PathHost *host) {
    const PathHost *previous = current_host;
    current_host = host ? host : &system_host;
    return previous;
}

const PathHost &path_host() { return *current_host; }

char path_separator() { return path_drive_form() ? '\\' : '/'; }

std::string &path_default_ext(std::string &path, std::string_view ext) {
    char sep = path_separator();
    bool dot = false;
    for (char c : path) {
        if (c == '.')
            dot = true;
        else if (c == sep)
            dot = false;
    }
    if (!dot)
        path += ext;
    return path;
}

std::string path_base_name(std::string_view path) {
    char sep = path_separator();
    // The drive form never looks at the first character; a POSIX path at the
    // root ("/help.txt") must still lose its separator.
    size_t first = path_drive_form() ? 1 : 0;
    for (size_t i = path.size(); i > first; --i) {
        if (path[i - 1] == sep)
            return std::string(path.substr(i));
    }
    return std::string(path);
}

std::string &path_replace_name(std::string &path, std::string_view name, std::string_view ext) {
    size_t base = path.size() - path_base_name(path).size();
    path.replace(base, std::string::npos, name);
    return path_default_ext(path, ext);
}

std::string &path_normalize(std::string &out, std::string_view in) {
    std::string input(in);  // `in` may view `out`
    std::string_view rest = input;
    std::string full;
    bool ok = path_start_dir(full, rest);
    if (ok && !rest.empty() && rest[0] == path_separator())
        full.resize(path_root_pos());
    ok = ok && path_append(full, rest);
    out = ok ? std::move(full) : std::string();
    return out;
}

bool path_full(std::string &out, std::string_view in, std::string_view ext) {
    if (path_normalize(out, in).empty())
        return false;
    path_default_ext(out, ext);
    return true;
}
