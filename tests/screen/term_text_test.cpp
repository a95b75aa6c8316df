// Outside text quoted for a terminal: C0, DEL and C1 bytes as \xNN, every
// other byte as it is; for a line bound for a pipe only C0 and DEL.
#include <gtest/gtest.h>

#include "screen/term_text.h"

namespace {

TEST(TermText, EscapesWhatATerminalActsOn) {
    struct Case {
        std::string text;
        std::string terminal;
        std::string line;
    };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt", "plain name.txt"},
        {"\x1b]52;c;ZWNobw==\x07", "\\x1B]52;c;ZWNobw==\\x07", "\\x1B]52;c;ZWNobw==\\x07"},
        {"x\ny: error: injected", "x\\x0Ay: error: injected", "x\\x0Ay: error: injected"},
        {"del\x7f nul" + std::string(1, '\0'), "del\\x7F nul\\x00", "del\\x7F nul\\x00"},
        // 8-bit CSI and OSC; in code page 437 the letters \x82 (e acute) and \x9A.
        {"\x9b" "2J \x9d" "0;t\x9c", "\\x9B2J \\x9D0;t\\x9C", "\x9b" "2J \x9d" "0;t\x9c"},
        {"caf\x82 \x9a", "caf\\x82 \\x9A", "caf\x82 \x9a"},
        // UTF-8: an e acute and a CJK character stay whole, a character with
        // a byte from 80h to 9Fh (a box corner) shows it escaped, and so the
        // mark that turns text right to left is cut at its C1 byte.
        {"caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad", "caf\xc3\xa9 \xe4\xb8\xad"},
        {"\xe2\x95\x94", "\xe2\\x95\\x94", "\xe2\x95\x94"},
        {"a\xe2\x80\xae" "b", "a\xe2\\x80\xae" "b", "a\xe2\x80\xae" "b"},
        {"\xa0\xdb\xff", "\xa0\xdb\xff", "\xa0\xdb\xff"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(term_text_quote(c.text), c.terminal) << c.text;
        EXPECT_EQ(term_text_quote(c.text, TermQuote::LINE), c.line) << c.text;
    }
    int escaped = 0;
    for (int b = 0; b < 256; ++b) escaped += term_text_escaped(static_cast<uint8_t>(b));
    EXPECT_EQ(escaped, 32 + 1 + 32);
}

}  // namespace
