// Text formatting: printf into a string of whatever length the text needs
// (messages and fault texts quote card names, keywords and whole source
// lines). The one formatter of the kit's messages: the deck reader's fault
// texts, the compiler's diagnostics and its reporter.
// Calls nothing.
#pragma once

#include <cstdarg>
#include <string>

// The text printf would print; an empty string when the format cannot be
// formatted.
std::string text_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string text_vformat(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
