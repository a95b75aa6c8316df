// Byte strings of compiled deck text that tests compare decoded lines with or
// build records from.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace deck_bytes
