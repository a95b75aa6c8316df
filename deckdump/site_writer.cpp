// Writing a made site into its folder: a scratch folder first, then renames.
#include "deckdump/site_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "deckdump/site_manifest.h"

namespace {

std::string site_failure(const std::string &path, int error_number) {
    return path + ": " + std::strerror(error_number);
}

bool site_lstat(const std::string &path, struct stat &st) { return ::lstat(path.c_str(), &st) == 0; }

// Creates the folder and those above it that are missing, the topmost first;
// `made` gets each folder created, in that order.
bool site_make_dirs(const std::string &dir, std::vector<std::string> &made, std::string &error) {
    std::vector<std::string> missing;
    std::filesystem::path p = std::filesystem::path(dir).lexically_normal();
    if (!p.has_filename() && p != p.root_path()) p = p.parent_path();  // "site/" is "site"
    struct stat st;
    while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            error = site_failure(p.string(), errno);
            return false;
        }
        missing.push_back(p.string());
        if (!p.has_parent_path() || p.parent_path() == p) break;
        p = p.parent_path();
    }
    if (!p.empty() && ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        error = site_failure(p.string(), ENOTDIR);
        return false;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0) {
            error = site_failure(*it, errno);
            return false;
        }
        made.push_back(*it);
    }
    return true;
}

// The folders between `root` and the file `name` inside it, made when missing.
bool site_make_parents(const std::string &root, const std::string &name, std::string &error) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        std::string sub = root + "/" + name.substr(0, slash);
        if (::mkdir(sub.c_str(), 0777) != 0 && errno != EEXIST) {
            error = site_failure(sub, errno);
            return false;
        }
    }
    return true;
}

bool site_write_all(int fd, const char *data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool site_put_file(const std::string &path, const std::string &bytes, std::string &error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = site_failure(path, errno);
        return false;
    }
    bool ok = site_write_all(fd, bytes.data(), bytes.size());
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) error = site_failure(path, saved);
    return ok;
}

// Opens the file at `inside` below the folder `root` for reading, step by
// step with no link followed (a link swapped in since the site was made is
// refused, not taken), and never waiting on what is there: only a regular
// file is kept open. The descriptor, or -1 with the reason in `error`.
int site_open_inside(const std::string &root, const std::string &inside, std::string &error) {
    const std::string path = root + "/" + inside;
    int at = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    size_t start = 0;
    while (at >= 0) {
        size_t end = inside.find('/', start);
        bool last = end == std::string::npos;
        std::string step = inside.substr(start, last ? std::string::npos : end - start);
        int flags = last ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH | O_DIRECTORY;
        int next = ::openat(at, step.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        int why = errno;
        ::close(at);
        at = next;
        errno = why;
        if (last || at < 0) break;
        start = end + 1;
    }
    struct stat st;
    if (at < 0 || ::fstat(at, &st) != 0) {
        error = errno == ELOOP || errno == ENOTDIR ? path + ": a link on the way, not followed"
                                                   : site_failure(path, errno);
        if (at >= 0) ::close(at);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ::close(at);
        return -1;
    }
    return at;
}

// Copies the bytes [from, to) of `in` to the same place in `out`, a buffer
// at a time. The end reached: `to`, or less when the file has shrunk since.
bool site_copy_range(int in, int out, off_t from, off_t &to) {
    static constexpr size_t CHUNK = 1 << 16;
    std::vector<char> buffer(CHUNK);
    while (from < to) {
        size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(CHUNK)));
        ssize_t n = ::pread(in, buffer.data(), want, from);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            to = from;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::pwrite(out, buffer.data() + done, static_cast<size_t>(n - done), from + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            done += w;
        }
        from += n;
    }
    return true;
}

// Streams the file's first `size` bytes (its size when it was opened: a file
// that grows meanwhile is not followed) into `out`, its holes left as holes
// where the file system tells them.
bool site_stream(int in, int out, off_t size) {
    off_t offset = 0;
    while (offset < size) {
        off_t data = ::lseek(in, offset, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // nothing but a hole up to the end
        off_t hole = data < 0 ? size : ::lseek(in, data, SEEK_HOLE);
        if (data < 0) data = offset;  // no holes told: all of it is data
        if (hole < 0 || hole > size) hole = size;
        if (data >= size) break;
        off_t end = hole;
        if (!site_copy_range(in, out, data, end)) return false;
        if (end < hole) {
            size = end;  // the file is shorter now
            break;
        }
        offset = hole;
    }
    return ::ftruncate(out, size) == 0;
}

bool site_copy_file(const SiteCopy &copy, const std::string &path, std::string &error) {
    int in = site_open_inside(copy.root, copy.inside, error);
    if (in < 0) return false;
    struct stat st;
    int out = ::fstat(in, &st) == 0 ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666) : -1;
    if (out < 0) {
        error = site_failure(path, errno);
        ::close(in);
        return false;
    }
    bool ok = site_stream(in, out, st.st_size);
    int saved = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) error = site_failure(path, saved);
    return ok;
}

// Every file that will be renamed into `dir`: every folder on its way must be
// a real folder or missing, so that no rename can land outside `dir` or fail
// half way over a folder in its place; and its path there must be free or
// hold a file the list names as the site's, the same file still. The names
// of the others go to `in_the_way`.
bool site_check_targets(const std::string &dir, const std::vector<std::string> &names,
                        const SiteManifest &manifest, std::vector<std::string> &in_the_way,
                        std::string &error) {
    for (const std::string &name : names) {
        struct stat st;
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            std::string sub = dir + "/" + name.substr(0, slash);
            if (!site_lstat(sub, st)) break;
            if (!S_ISDIR(st.st_mode)) {
                error = site_failure(sub, ENOTDIR);
                return false;
            }
        }
        std::string target = dir + "/" + name;
        if (!site_lstat(target, st)) continue;
        if (S_ISDIR(st.st_mode)) {
            error = site_failure(target, EISDIR);
            return false;
        }
        SiteWritten there;
        auto listed = manifest.find(name);
        if (listed == manifest.end() || !site_manifest_stat(target, there) || !(listed->second == there))
            in_the_way.push_back(name);
    }
    return true;
}

// "DIR: would replace files deckdump did not write: a, b and 3 more".
std::string site_in_the_way(const std::string &dir, const std::vector<std::string> &names) {
    constexpr size_t SHOWN = 10;
    std::string text = dir + (names.size() == 1 ? ": would replace a file" : ": would replace files") +
                       " deckdump did not write: ";
    for (size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return text;
}

// The list's entries that still stand for their files in `dir` (the site's
// files of an earlier run that this one does not write again stay the
// site's).
SiteManifest site_still_listed(const std::string &dir, const SiteManifest &manifest) {
    SiteManifest kept;
    for (const auto &[name, file] : manifest) {
        SiteWritten there;
        if (site_manifest_stat(dir + "/" + name, there) && there == file) kept[name] = file;
    }
    return kept;
}

// Adds the files of the filled scratch folder to the list, as a rename keeps
// them.
void site_list_scratch(const std::string &scratch, const std::vector<std::string> &names,
                       SiteManifest &manifest) {
    for (const std::string &name : names) {
        SiteWritten file;
        if (site_manifest_stat(scratch + "/" + name, file)) manifest[name] = file;
    }
}

// Fills the scratch folder with every file of the site.
bool site_fill_scratch(const std::string &scratch, const Site &site, std::string &error) {
    for (const SiteFile &file : site.files)
        if (!site_make_parents(scratch, file.name, error) ||
            !site_put_file(scratch + "/" + file.name, file.bytes, error))
            return false;
    for (const SiteCopy &copy : site.copies)
        if (!site_make_parents(scratch, copy.name, error) ||
            !site_copy_file(copy, scratch + "/" + copy.name, error))
            return false;
    return true;
}

void site_undo(const std::string &scratch, const std::vector<std::string> &made) {
    std::error_code ignored;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ignored);
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
}

// Renames every file of the filled scratch folder into the existing `dir`;
// `listed` gets each file placed.
bool site_place_files(const std::string &dir, const std::string &scratch,
                      const std::vector<std::string> &names, const SiteManifest &written,
                      SiteManifest &listed, std::string &error) {
    for (const std::string &name : names) {
        std::string target = dir + "/" + name;
        bool placed = site_make_parents(dir, name, error);
        if (placed && ::rename((scratch + "/" + name).c_str(), target.c_str()) != 0) {
            error = site_failure(target, errno);
            placed = false;
        }
        if (!placed) {
            error += "; the site is written only in part";
            return false;
        }
        auto file = written.find(name);
        if (file != written.end()) listed[name] = file->second;
    }
    return true;
}

// The list, written in the scratch folder and renamed into `dir` (the
// scratch folder itself, for a new site).
bool site_place_manifest(const std::string &dir, const std::string &scratch, const SiteManifest &listed,
                         std::string &error) {
    std::string made = scratch + "/" + SITE_MANIFEST;
    std::string target = dir + "/" + SITE_MANIFEST;
    if (!site_put_file(made, site_manifest_text(listed), error)) return false;
    if (made != target && ::rename(made.c_str(), target.c_str()) != 0) {
        error = site_failure(target, errno);
        return false;
    }
    return true;
}

// The scratch folder becomes the new `dir` in one rename, with the mode a
// folder made by mkdir would have.
bool site_place_folder(const std::string &dir, const std::string &scratch, std::string &error) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(scratch.c_str(), 0777 & ~mask) != 0 || ::rename(scratch.c_str(), dir.c_str()) != 0) {
        error = site_failure(dir, errno) + "; no site written";
        return false;
    }
    return true;
}

}  // namespace

bool site_write(const std::string &dir, const Site &site, std::string &error) {
    // A folder that is there gets the files one by one; a missing one is made
    // whole beside where it goes and renamed into place.
    std::filesystem::path path = std::filesystem::path(dir).lexically_normal();
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    struct stat st;
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        error = site_failure(dir, errno) + "; no site written";
        return false;
    }
    if (exists && !S_ISDIR(st.st_mode)) {
        error = site_failure(dir, ENOTDIR) + "; no site written";
        return false;
    }
    std::string home = exists ? path.string() : path.parent_path().string();
    if (home.empty()) home = ".";
    std::vector<std::string> made;
    if (!exists && !site_make_dirs(home, made, error)) {
        error += "; no site written";
        site_undo("", made);
        return false;
    }
    std::string scratch = home + "/.deckdump-XXXXXX";
    if (!::mkdtemp(scratch.data())) {
        error = site_failure(home, errno) + "; no site written";
        site_undo("", made);
        return false;
    }
    std::vector<std::string> names;
    for (const SiteFile &file : site.files) names.push_back(file.name);
    for (const SiteCopy &copy : site.copies) names.push_back(copy.name);
    SiteManifest manifest, written;
    std::vector<std::string> in_the_way;
    bool ready = site_fill_scratch(scratch, site, error) &&
                 (!exists || (site_manifest_read(dir, manifest, error) &&
                              site_check_targets(dir, names, manifest, in_the_way, error)));
    if (ready && !in_the_way.empty()) {
        error = site_in_the_way(dir, in_the_way);
        ready = false;
    }
    site_list_scratch(scratch, names, written);
    if (!ready || (!exists && !site_place_manifest(scratch, scratch, written, error))) {
        error += "; no site written";
        site_undo(scratch, made);
        return false;
    }
    if (!exists) {
        bool placed = site_place_folder(path.string(), scratch, error);
        if (!placed) site_undo(scratch, made);
        return placed;
    }
    // The list follows what was placed, also when a rename failed part way.
    SiteManifest listed = site_still_listed(dir, manifest);
    bool placed = site_place_files(dir, scratch, names, written, listed, error);
    std::string list_error;
    if (!site_place_manifest(dir, scratch, listed, list_error)) {
        error = placed ? list_error + "; the site is written, but not the list of its files"
                       : error + "; " + list_error;
        placed = false;
    }
    site_undo(scratch, {});
    return placed;
}
