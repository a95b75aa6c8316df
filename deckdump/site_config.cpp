// The viewer configuration a deck's web site takes its look from.
#include "deckdump/site_config.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "viewerconf/batch.h"

namespace {

bool site_is_batch(const std::string &path) {
    // The length test comes first: with fewer than four characters the pointer would start before
    // the string.
    return path.size() >= 4 && strcasecmp(path.c_str() + path.size() - 4, ".bat") == 0;
}

// The record of the first block in a viewer executable.
bool site_read_block(FILE *file, ConfigRecord &record, std::string &error) {
    uint64_t offset = record_find_block(file);
    // Offset 0 is the answer for no block found, not a place to read from.
    if (offset == 0) {
        error = "no configuration block in the viewer executable";
        return false;
    }
    uint8_t bytes[CONFIG_RECORD_SIZE];
    // Seeking past the end can succeed, so it is the short read that shows a block cut off by the
    // end of the file. The record is decoded only from a full set of bytes.
    if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        error = "the file ends inside its configuration block";
        return false;
    }
    record_decode(bytes, record);
    return true;
}

}  // namespace

SiteLook site_look_of(const ConfigRecord &record) {
    if (record.color_mode == COLOR_MODE_MONO) return SiteLook{record.mono_colors, record.style};
    return SiteLook{record.colors, record.style};
}

SiteLook site_default_look() { return site_look_of(default_record); }

bool site_load_look(const std::string &path, SiteLook &look, std::string &error) {
    bool batch = site_is_batch(path);
    FILE *file = record_open_read(path, batch ? "r" : "rb", error);
    if (!file) return false;
    // Starting from the default block means a field the reader below leaves alone keeps its
    // default value.
    ConfigRecord record = default_record;
    bool ok = true;
    if (batch) {
        std::string viewer;  // the program word is not part of the look
        int bad = batch_read(file, record, viewer);
        if (bad != 0) {
            error = batch_read_message(bad);
            ok = false;
        }
    } else {
        ok = site_read_block(file, record, error);
    }
    // Both branches set `ok` instead of returning, so the file is closed here on failure too.
    std::fclose(file);
    // On failure the caller's look stays as it was.
    if (ok) look = site_look_of(record);
    return ok;
}
