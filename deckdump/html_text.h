// HTML text of a deck: code page 437 bytes as UTF-8 with the characters that
// mean something to HTML escaped, so that nothing the deck holds can open a
// tag, end an attribute value or start an entity; and paths as URL text.
//
// Calls the code page 437 table of the screen library only.
#pragma once

#include <string>
#include <string_view>

// Appends the bytes of deck text as HTML text, good both between tags and in
// a quoted attribute value: < > & " ' become references; every other byte is
// the UTF-8 of the glyph the PC shows for it (box and block characters,
// accented letters, the pictures of the control codes 01h to 1Fh and 7Fh).
// 00h, which the PC shows as a blank, shows as U+2400 so that it can be seen.
void html_append_text(std::string &out, std::string_view bytes);
std::string html_text(std::string_view bytes);

// A relative path as the href of a link: unreserved URL characters and "/"
// kept, every other byte %XX, so a name with "#", "?", ":" or a blank still
// names the file.
std::string html_href(std::string_view path);
