// Byte strings of compiled deck text that tests compare decoded lines with or
// build records from.
#pragma once

#include <cstdint>
#include <string>

#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "decklib/le.h"

namespace deck_bytes {

// A compiled link as it stands in a decoded line: LINK_START, the target (16
// bits, low byte first), the file data, LINK_TEXT_COMPILED, the link text,
// LINK_END.
inline std::string compiled_link(int16_t target, const std::string &text, const std::string &file_data = "") {
    uint8_t word[LINK_TARGET_SIZE];
    put_u16(word, static_cast<uint16_t>(target));
    std::string s(1, static_cast<char>(LINK_START));
    s.append(reinterpret_cast<const char *>(word), LINK_TARGET_SIZE);
    return s + file_data + static_cast<char>(LINK_TEXT_COMPILED) + text + static_cast<char>(LINK_END);
}

// The start of a deck as an older run left it: a store header that reads as
// a finished deck's, then `rest`. What a failed compilation takes for a deck
// of its name.
inline std::string old_deck(const std::string &rest = "an older deck") {
    StoreHeader header;
    header.format_version = FORMAT_VERSION;
    header.format_mark = FORMAT_MARK;
    uint8_t bytes[STORE_HEADER_SIZE];
    deck_put_store_header(header, bytes);
    return std::string(reinterpret_cast<const char *>(bytes), sizeof bytes) + rest;
}

}  // namespace deck_bytes
