// Fuzz target: the path normaliser, in both path forms.
// Input: the first byte chooses the form (bit 0: drive form) and the current
// directory (bit 1: the root, else a directory three levels down); the rest is
// the path.
//
// A full path is empty or absolute, holds no ".." component and no "." one that
// stands between separators, keeps a given drive letter, and comes back
// unchanged when normalised again; path_full agrees with it; a base name holds
// no separator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deckpath/path.h"

namespace {

[[noreturn]] void fault(const char *what, const std::string &in, const std::string &out) {
    std::fprintf(stderr, "path_fuzz: %s\ninput:  %s\noutput: %s\n", what, in.c_str(), out.c_str());
    std::abort();
}

bool at_root = false;

PathHost make_host(PathStyle style) {
    PathHost host;
    host.style = style;
    host.drive_dir = [](int drive, std::string &dir) {
        if (drive < 1 || drive > 26) return false;
        dir = at_root ? "" : "WORK\\V1.0\\SUB";
        return true;
    };
    if (style == PathStyle::drive)
        host.current_dir = [](std::string &dir) {
            dir = at_root ? "C:\\" : "C:\\HOME\\ANN\\WORK";
            return true;
        };
    else
        host.current_dir = [](std::string &dir) {
            dir = at_root ? "/" : "/home/ann/work.d";
            return true;
        };
    return host;
}

const PathHost posix_host = make_host(PathStyle::posix);
const PathHost drive_host = make_host(PathStyle::drive);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const bool drive = data[0] & 1;
    at_root = data[0] & 2;
    path_set_host(drive ? &drive_host : &posix_host);
    const std::string in(reinterpret_cast<const char *>(data) + 1, size - 1);
    const char sep = drive ? '\\' : '/';

    std::string out;
    path_normalize(out, in);
    if (!out.empty()) {
        if (drive ? out.size() < 3 || out[1] != ':' || out[2] != sep : out[0] != sep)
            fault("full path that is not absolute", in, out);
        if (drive && in.size() >= 2 && in[1] == ':' && out[0] != in[0]) fault("drive letter not kept", in, out);
        const std::string up{sep, '.', '.'};
        for (size_t at = out.find(up); at != std::string::npos; at = out.find(up, at + 1))
            if (at + 3 == out.size() || out[at + 3] == sep) fault("\"..\" component left in a full path", in, out);
        if (out.find(std::string{sep, '.', sep}) != std::string::npos) fault("\".\" component left", in, out);
        std::string again;
        path_normalize(again, out);
        if (again != out) fault("a full path changes when normalised again", in, out + " -> " + again);
        if (path_base_name(out).find(sep) != std::string::npos) fault("base name holds a separator", in, out);
    }
    std::string full;
    const bool ok = path_full(full, in, ".txt");
    if (ok == out.empty()) fault("path_full and path_normalize disagree", in, out);
    if (ok && full.compare(0, out.size(), out) != 0) fault("path_full is not the full path", in, full);
    if (!ok && !full.empty()) fault("failed path_full leaves a path", in, full);

    // The in-place form: `out` viewing its own input.
    std::string same = in;
    path_normalize(same, same);
    if (same != out) fault("normalising in place gives another path", in, same);
    path_set_host(nullptr);
    return 0;
}
