// Code page 437, the character set of the video page, as Unicode: the glyph
// each of the 256 character codes shows on a PC screen, and the way back for
// characters typed on a terminal. The one table of the glyphs in the kit.
// Pure; calls nothing.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character that shows code `code` as the PC shows it: box
// drawing, shades, and the glyphs of the control codes (0x01 face, 0x18 up
// arrow ...). Code 0x00 shows as a blank (U+0020), 0xFF as U+00A0.
char32_t cp437_to_unicode(uint8_t code);

// The code whose glyph is `ch`, or -1 when code page 437 has none. Printable
// ASCII maps to itself; the control codes 0x00-0x1F and 0x7F are not glyphs
// here (they are keys), so only their pictures map back to 0x01-0x1F, 0x7F.
int cp437_from_unicode(char32_t ch);

// The glyph of `code` (cp437_to_unicode) as UTF-8.
std::string cp437_to_utf8(uint8_t code);

// Appends `ch`, a character of the Basic Multilingual Plane (every glyph of
// the table is one), to `out` as UTF-8.
void utf8_append(std::string &out, char32_t ch);
