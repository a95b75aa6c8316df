// Byte strings of compiled deck text that tests compare decoded lines with or
// build records from.
#pragma once

#include <cstdint>
#include <string>

namespace deck_bytes {

// A compiled link as it stands in a decoded line: 01h, the target (16 bits,
// low byte first), the file data, 80h, the link text, 03h.
inline std::string compiled_link(int16_t target, const std::string &text, const std::string &file_data = "") {
    std::string s(1, '\x01');
    s.push_back(static_cast<char>(target & 0xFF));
    s.push_back(static_cast<char>((target >> 8) & 0xFF));
    return s + file_data + "\x80" + text + "\x03";
}

}  // namespace deck_bytes
