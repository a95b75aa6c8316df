// Fuzz target: the block search of an executable, with loading and saving.
// Input: the bytes of an executable.
//
// record_find_block must give the offset of the first "%(@#@)" (0 when there is none
// or it starts the file). Loading must succeed exactly when the 215 bytes from
// there are all in the file and give those bytes. Saving the default record
// must change nothing but those 215 bytes and never the file's length: a block
// the file ends inside is refused and the file left as it was.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewerconf/batch.h"
#include "viewerconf/config_record.h"

namespace {

std::string exe_path;

[[noreturn]] void fault(const char *what) {
    std::fprintf(stderr, "block_fuzz: %s\n", what);
    std::abort();
}

std::string read_file(const std::string &path) {
    std::string bytes;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) fault("cannot read the executable back");
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
    return bytes;
}

void remove_exe() { ::unlink(exe_path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/deck_fuzz_blockXXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) fault("cannot make a private file");
    ::close(fd);
    exe_path = pattern;
    std::atexit(remove_exe);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string marker(reinterpret_cast<const char *>(default_block), CONFIG_MARKER_SIZE);
    size_t first = bytes.find(marker);
    const uint32_t expected = first == std::string::npos ? 0 : static_cast<uint32_t>(first);
    const bool whole = expected != 0 && expected + CONFIG_RECORD_SIZE <= size;

    FILE *file = std::fopen(exe_path.c_str(), "w+b");
    if (!file) fault("cannot write the executable");
    if (std::fwrite(bytes.data(), 1, size, file) != size || std::fflush(file) != 0) fault("cannot write the executable");
    std::rewind(file);
    if (record_find_block(file) != expected) fault("record_find_block misses the first marker");

    ConfigRecord loaded;
    std::string viewer = BATCH_DEFAULT_VIEWER;
    if (record_load(file, FILE_EXE, loaded, viewer).ok != whole) fault("load succeeds exactly when the block is whole");
    if (whole) {
        uint8_t encoded[CONFIG_RECORD_SIZE];
        record_encode(loaded, encoded);
        if (std::memcmp(encoded, bytes.data() + expected, CONFIG_RECORD_SIZE) != 0) fault("loaded record differs from the block");
    }

    ConfigRecord record = default_record;
    bool saved = record_save(file, FILE_EXE, record, viewer).ok;
    std::fclose(file);
    if (saved != whole) fault("save succeeds exactly when the block is whole");
    std::string after = read_file(exe_path);
    if (after.size() != size) fault("saving changed the executable's length");
    std::string expect = bytes;
    if (whole) {
        uint8_t encoded[CONFIG_RECORD_SIZE];
        record_encode(record, encoded);
        expect.replace(expected, CONFIG_RECORD_SIZE, reinterpret_cast<const char *>(encoded), CONFIG_RECORD_SIZE);
    }
    if (after != expect) fault("saving changed bytes outside the block");
    return 0;
}
