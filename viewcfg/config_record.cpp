// The configuration record and its block: the default block, the field-by-field
// byte layout, the block search in an executable, loading, saving and comparing.
#include "viewcfg/config_record.h"

#include <cstring>
#include <unistd.h>

#include "decklib/le.h"
#include "viewcfg/batch.h"

// viewcfg's own block. It is writable data on purpose: the marker is read from
// here at run time and nowhere else holds it, so that the compiler puts no copy
// of the pattern into read-only data ahead of the block, and a search of this
// program's own executable finds exactly this block.
uint8_t default_block[CONFIG_RECORD_SIZE] = {
    // marker
    '%', '(', '@', '#', '@', ')', 0,
    // product
    'L', 'a', 'n', 't', 'e', 'r', 'n', 'l', 'e', 'a', 'f', 0,
    // colors: border, text, title, hot link, cold link, scroll bar, arrow
    0x1F, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70,
    // style 0x2701
    0x01, 0x27,
    // mono_colors
    0x0F, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x70,
    // mono_style 0x2701
    0x01, 0x27,
    // color_mode 0, mouse_mode 3, snow_mode 0
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
    // hotkey_mask 8 (Alt), hotkey_scan 52 (the "." key)
    0x08, 0x00, 0x34, 0x00,
    // reserved
    0x00, 0xC2,
    // history 25, context_mode 2, card_number 0
    0x19, 0x00, 0x02, 0x00, 0x00, 0x00,
    // deck_name and context: all zero bytes
};

static ConfigRecord record_from_default_block() {
    ConfigRecord record;
    record_decode(default_block, record);
    return record;
}

const ConfigRecord default_record = record_from_default_block();

void record_encode(const ConfigRecord &r, uint8_t *b) {
    std::memcpy(b + CFG_OFF_MARKER, r.marker, CONFIG_MARKER_FIELD);
    std::memcpy(b + CFG_OFF_PRODUCT, r.product, CONFIG_PRODUCT_SIZE);
    std::memcpy(b + CFG_OFF_COLORS, r.colors.data(), CONFIG_COLOR_COUNT);
    put_u16(b + CFG_OFF_STYLE, r.style);
    std::memcpy(b + CFG_OFF_MONO_COLORS, r.mono_colors.data(), CONFIG_COLOR_COUNT);
    put_u16(b + CFG_OFF_MONO_STYLE, r.mono_style);
    put_u16(b + CFG_OFF_COLOR_MODE, static_cast<uint16_t>(r.color_mode));
    put_u16(b + CFG_OFF_MOUSE_MODE, static_cast<uint16_t>(r.mouse_mode));
    put_u16(b + CFG_OFF_SNOW_MODE, static_cast<uint16_t>(r.snow_mode));
    put_u16(b + CFG_OFF_HOTKEY_MASK, r.hotkey_mask);
    put_u16(b + CFG_OFF_HOTKEY_SCAN, static_cast<uint16_t>(r.hotkey_scan));
    std::memcpy(b + CFG_OFF_RESERVED, r.reserved, 2);
    put_u16(b + CFG_OFF_HISTORY, static_cast<uint16_t>(r.history));
    put_u16(b + CFG_OFF_CONTEXT_MODE, static_cast<uint16_t>(r.context_mode));
    put_u16(b + CFG_OFF_CARD_NUMBER, static_cast<uint16_t>(r.card_number));
    std::memcpy(b + CFG_OFF_DECK_NAME, r.deck_name, CONFIG_TEXT_SIZE);
    std::memcpy(b + CFG_OFF_CONTEXT, r.context, CONFIG_TEXT_SIZE);
}

void record_decode(const uint8_t *b, ConfigRecord &r) {
    std::memcpy(r.marker, b + CFG_OFF_MARKER, CONFIG_MARKER_FIELD);
    std::memcpy(r.product, b + CFG_OFF_PRODUCT, CONFIG_PRODUCT_SIZE);
    std::memcpy(r.colors.data(), b + CFG_OFF_COLORS, CONFIG_COLOR_COUNT);
    r.style = get_u16(b + CFG_OFF_STYLE);
    std::memcpy(r.mono_colors.data(), b + CFG_OFF_MONO_COLORS, CONFIG_COLOR_COUNT);
    r.mono_style = get_u16(b + CFG_OFF_MONO_STYLE);
    r.color_mode = get_s16(b + CFG_OFF_COLOR_MODE);
    r.mouse_mode = get_s16(b + CFG_OFF_MOUSE_MODE);
    r.snow_mode = get_s16(b + CFG_OFF_SNOW_MODE);
    r.hotkey_mask = get_u16(b + CFG_OFF_HOTKEY_MASK);
    r.hotkey_scan = get_s16(b + CFG_OFF_HOTKEY_SCAN);
    std::memcpy(r.reserved, b + CFG_OFF_RESERVED, 2);
    r.history = get_s16(b + CFG_OFF_HISTORY);
    r.context_mode = get_s16(b + CFG_OFF_CONTEXT_MODE);
    r.card_number = get_s16(b + CFG_OFF_CARD_NUMBER);
    std::memcpy(r.deck_name, b + CFG_OFF_DECK_NAME, CONFIG_TEXT_SIZE);
    std::memcpy(r.context, b + CFG_OFF_CONTEXT, CONFIG_TEXT_SIZE);
}

// The last CONFIG_MARKER_SIZE bytes read are kept in a ring; each byte read is
// followed by one comparison of the ring with the pattern, so overlapping starts
// ("%%(@#@)", a marker behind its own first bytes) cost nothing special.
uint32_t find_block(FILE *file) {
    const uint8_t *pattern = default_block;
    uint8_t ring[CONFIG_MARKER_SIZE] = {};
    uint32_t count = 0;
    int c;
    while ((c = std::getc(file)) != EOF) {
        ring[count % CONFIG_MARKER_SIZE] = static_cast<uint8_t>(c);
        ++count;
        if (count < CONFIG_MARKER_SIZE) continue;
        bool match = true;
        for (int i = 0; i < CONFIG_MARKER_SIZE && match; ++i)
            match = ring[(count + i) % CONFIG_MARKER_SIZE] == pattern[i];
        if (match) return count - CONFIG_MARKER_SIZE;
    }
    return 0;
}

static bool load_exe(FILE *file, ConfigRecord &record) {
    std::rewind(file);
    uint32_t offset = find_block(file);
    if (offset == 0) {
        std::fputs("Can't find configuration data in EXE input file", stdout);
        return false;
    }
    uint8_t bytes[CONFIG_RECORD_SIZE];
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(bytes, 1, CONFIG_RECORD_SIZE, file) != CONFIG_RECORD_SIZE) {
        std::fputs("Error reading configuration data from EXE file.\n", stdout);
        return false;
    }
    record_decode(bytes, record);
    return true;
}

bool load_record(FILE *file, FileKind kind, ConfigRecord &record) {
    if (kind == FILE_EXE) return load_exe(file, record);
    int bad = read_batch(file, record);
    if (bad != 0) {
        std::printf("Invalid batch file format at argument %d\n", bad);
        return false;
    }
    return true;
}

static bool save_exe(FILE *file, const ConfigRecord &record) {
    std::rewind(file);
    uint32_t offset = find_block(file);
    // A marker with less than a whole block behind it is no block: writing one
    // there would make the executable longer.
    long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (offset == 0 || size < static_cast<long>(offset) + CONFIG_RECORD_SIZE) {
        std::fputs("Error: couldn't find configuration data in EXE output file\n", stdout);
        return false;
    }
    uint8_t bytes[CONFIG_RECORD_SIZE];
    record_encode(record, bytes);
    // The seek also turns the update stream from reading to writing.
    bool written = std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
                   std::fwrite(bytes, 1, CONFIG_RECORD_SIZE, file) == CONFIG_RECORD_SIZE &&
                   std::fflush(file) == 0;
    if (!written) {
        std::fputs("Error writing configuration data to EXE file.\n", stdout);
        std::fputs("EXE file probably damaged.\n", stdout);
        return false;
    }
    std::fputs("EXE output file successfully updated\n", stdout);
    return true;
}

bool save_record(FILE *file, FileKind kind, ConfigRecord &record) {
    record.style |= STYLE_FIXED;
    if (kind == FILE_EXE) return save_exe(file, record);
    if (!write_batch(file, record)) return false;
    // The output may be an existing batch file opened without cutting it short:
    // the line replaces all of it.
    int fd = fileno(file);
    if (fd >= 0 && ftruncate(fd, std::ftell(file)) != 0) {
        std::fputs("Error writing batch output file\n", stdout);
        return false;
    }
    std::fputs("Batch output file successfully written\n", stdout);
    return true;
}

bool record_differs(const ConfigRecord &a, const ConfigRecord &b) {
    return a.style != b.style || a.colors != b.colors ||
           a.color_mode != b.color_mode || a.mouse_mode != b.mouse_mode ||
           a.snow_mode != b.snow_mode || a.history != b.history ||
           a.hotkey_scan != b.hotkey_scan || a.hotkey_mask != b.hotkey_mask ||
           a.card_number != b.card_number || a.context_mode != b.context_mode ||
           std::strncmp(a.context, b.context, CONFIG_TEXT_SIZE) != 0;
}
