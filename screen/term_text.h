// Outside text shown inside a message on a terminal: file names, card names,
// link targets, file data, the words of a batch line. What the kit prints
// around them is its own; what they hold is not, so every byte a terminal
// would act on rather than show is written as \xNN. The one place the kit
// escapes such text; mkdeck's reporter, deckdump, viewcfg and cardview all
// quote through it.
// Pure; calls nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which bytes a quote escapes.
enum class TermQuote {
    // A C0 control (00h to 1Fh), DEL (7Fh) and a C1 control (80h to 9Fh): a
    // terminal that takes 8-bit controls reads 9Bh as CSI and 9Dh as OSC. In
    // code page 437 text these bytes are letters (Ç ü é ...) and in UTF-8 they
    // are the second byte of many characters; shown escaped they are never
    // taken for a control, and neither are the characters built on them (the
    // line and paragraph separators, the marks that turn text right to left).
    TERMINAL,
    // Only C0 controls and DEL, for a line that a tool reads from a pipe or a
    // file: no line break, tab or escape stays raw, and the other bytes go as
    // they are.
    LINE,
};

// True when the quote escapes the byte.
bool term_text_escaped(uint8_t c, TermQuote quote = TermQuote::TERMINAL);

// The text with each byte that the quote escapes as \xNN (upper-case hex).
std::string term_text_quote(std::string_view text, TermQuote quote = TermQuote::TERMINAL);
