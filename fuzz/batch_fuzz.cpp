// Fuzz target: the batch line reader. Input: the bytes of a batch file.
//
// batch_read must take any bytes without a fault. When it accepts the line and
// the record can be written back as a batch line, the line written must read
// back to the same record: every field the line carries, the deck word and,
// when the line starts from it, the context string.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewerconf/batch.h"
#include "viewerconf/config_record.h"

namespace {

[[noreturn]] void fault(const char *what, const std::string &detail) {
    std::fprintf(stderr, "batch_fuzz: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// batch_read over bytes in memory.
int read_bytes(const std::string &bytes, ConfigRecord &record, std::string &viewer) {
    std::string copy = bytes;
    FILE *file = copy.empty() ? std::fopen("/dev/null", "rb") : fmemopen(copy.data(), copy.size(), "rb");
    if (!file) fault("cannot open the bytes as a stream", "");
    int bad = batch_read(file, record, viewer);
    std::fclose(file);
    return bad;
}

bool same_fields(const ConfigRecord &a, const ConfigRecord &b) {
    return a.style == b.style && a.colors == b.colors && a.color_mode == b.color_mode &&
           a.mouse_mode == b.mouse_mode && a.snow_mode == b.snow_mode && a.history == b.history &&
           a.hotkey_scan == b.hotkey_scan && a.hotkey_mask == b.hotkey_mask &&
           a.card_number == b.card_number && a.context_mode == b.context_mode &&
           std::strncmp(a.deck_name, b.deck_name, CONFIG_TEXT_SIZE) == 0 &&
           (a.context_mode != CONTEXT_STRING || std::strncmp(a.context, b.context, CONFIG_TEXT_SIZE) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    std::string viewer = BATCH_DEFAULT_VIEWER;
    ConfigRecord record;
    int bad = read_bytes(bytes, record, viewer);
    if (bad < BATCH_BAD_PROGRAM || bad > BATCH_WORD_MAX) fault("bad word position out of range", std::to_string(bad));
    if (record.deck_name[CONFIG_TEXT_SIZE - 1] != 0 || record.context[CONFIG_TEXT_SIZE - 1] != 0)
        fault("text field without its NUL", bytes);
    if (bad != 0 || !batch_refusal(record, viewer).empty()) return 0;

    const std::string line = batch_line(record, viewer);
    std::string again_viewer = BATCH_DEFAULT_VIEWER;
    ConfigRecord again;
    if (read_bytes(line + "\r\n", again, again_viewer) != 0) fault("a written line does not read back", line);
    if (again_viewer != viewer) fault("the viewer name does not survive the line", line);
    if (!same_fields(record, again)) fault("a written line reads back to another record", bytes + "\n->\n" + line);
    return 0;
}
