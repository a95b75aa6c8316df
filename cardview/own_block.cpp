// cardview's settings from the block in its own executable.
// Calls: the configuration record.
#include "cardview/own_block.h"

#include <sys/types.h>

#include <cstdio>

// Finds the configuration block in an executable and decodes it, touching the record only once the
// whole block is read, so own_block_settings can fill in the default first and ignore the result.
bool own_block_read(const std::string &path, ConfigRecord &record) {
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t bytes[CONFIG_RECORD_SIZE];
    const uint64_t offset = record_find_block(file);
    // An offset of 0 stands for no block.
    const bool ok = offset != 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                    std::fread(bytes, 1, CONFIG_RECORD_SIZE, file) == CONFIG_RECORD_SIZE;
    std::fclose(file);
    if (ok) record_decode(bytes, record);
    return ok;
}

ConfigRecord own_block_settings() {
    ConfigRecord record = default_record;
    own_block_read(OWN_EXECUTABLE, record);
    return record;
}
