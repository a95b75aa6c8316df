// Terminal input to BIOS key words: a table of what terminals send.
#include "screen/key_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Feeds raw terminal bytes to key_decode and checks what comes back: the number of bytes taken,
// the BIOS key word and the mouse report. The second argument tells whether more bytes may still
// arrive, and it decides the fate of an unfinished sequence: with true it is normally left
// untouched for a later call, with false it is settled at once. The tests go from complete keys
// through cut-off sequences and mouse reports to input that has to be dropped. Every call gets its
// whole input again, since a result of 0 bytes taken means that nothing was consumed.
struct Case {
    const char *name;
    // May hold more than one key; the decoder is expected to stop after the first, so "ab" gives
    // only the word for 'a'.
    std::string input;
    // Bytes taken from the front of the input. For "\x1b[Ax" it is 3, which leaves the 'x' for the
    // next call.
    size_t used;
    // Scan code in the high byte, character in the low byte: 'a' is 1Eh and 61h, so 0x1E61. Keys
    // without a character have a low byte of 0, as Alt-a with 0x1E00. The whole word is 0 when
    // bytes are taken but stand for no key.
    uint16_t key;
};

// Complete input, as the escape delay has passed (more_may_come false).
TEST(KeyDecode, TerminalInputs) {
    // Alt does not always keep the plain scan code: '1' is 0x0231 but Alt-1 is 0x7800. In CSI
    // sequences the number after the semicolon is the modifier, 2 for Shift, 3 for Alt and 5 for
    // Ctrl, so "\x1b[1;5D" is Ctrl-Left. Literals such as "\x1b" "a" are split because a hex
    // escape takes every hex digit that follows, and "\x1ba" would be read as one oversized
    // character.
    const Case cases[] = {
        {"a", std::string("a"), 1, 0x1E61},
        {"A", std::string("A"), 1, 0x1E41},
        {"x", std::string("x"), 1, 0x2D78},
        {"z", std::string("z"), 1, 0x2C7A},
        {"digit 1", std::string("1"), 1, 0x0231},
        {"digit 0", std::string("0"), 1, 0x0B30},
        {"bang", std::string("!"), 1, 0x0221},
        {"at", std::string("@"), 1, 0x0340},
        {"space", std::string(" "), 1, 0x3920},
        {"minus", std::string("-"), 1, 0x0C2D},
        {"underscore", std::string("_"), 1, 0x0C5F},
        {"equals", std::string("="), 1, 0x0D3D},
        {"plus", std::string("+"), 1, 0x0D2B},
        {"brackets", std::string("["), 1, 0x1A5B},
        {"brace", std::string("}"), 1, 0x1B7D},
        {"semicolon", std::string(";"), 1, 0x273B},
        {"colon", std::string(":"), 1, 0x273A},
        {"quote", std::string("'"), 1, 0x2827},
        {"dquote", std::string("\""), 1, 0x2822},
        {"backquote", std::string("`"), 1, 0x2960},
        {"tilde", std::string("~"), 1, 0x297E},
        {"backslash", std::string("\\"), 1, 0x2B5C},
        {"pipe", std::string("|"), 1, 0x2B7C},
        {"comma", std::string(","), 1, 0x332C},
        {"less", std::string("<"), 1, 0x333C},
        {"period", std::string("."), 1, 0x342E},
        {"slash", std::string("/"), 1, 0x352F},
        {"question", std::string("?"), 1, 0x353F},
        {"Enter CR", std::string("\r"), 1, 0x1C0D},
        {"Ctrl-Enter LF", std::string("\n"), 1, 0x1C0A},
        {"Tab", std::string("\t"), 1, 0x0F09},
        {"Backspace DEL", std::string("\x7f"), 1, 0x0E08},
        {"Backspace BS", std::string("\x08"), 1, 0x0E08},
        {"Ctrl-A", std::string("\x01"), 1, 0x1E01},
        {"Ctrl-C", std::string("\x03"), 1, 0x2E03},
        {"Ctrl-Z", std::string("\x1a"), 1, 0x2C1A},
        {"Esc alone", std::string("\x1b"), 1, 0x011B},
        {"Alt-x", std::string("\x1bx"), 2, 0x2D00},
        {"Alt-X", std::string("\x1bX"), 2, 0x2D00},
        {"Alt-a", std::string("\x1b" "a"), 2, 0x1E00},
        {"Alt-1", std::string("\x1b" "1"), 2, 0x7800},
        {"Alt-0", std::string("\x1b" "0"), 2, 0x8100},
        {"Alt-period", std::string("\x1b."), 2, 0x3400},
        {"Alt-greater is the period key", std::string("\x1b>"), 2, 0x3400},
        {"Alt-comma", std::string("\x1b,"), 2, 0x3300},
        {"Alt-slash", std::string("\x1b/"), 2, 0x3500},
        {"Alt-semicolon", std::string("\x1b;"), 2, 0x2700},
        {"Alt-quote", std::string("\x1b'"), 2, 0x2800},
        {"Alt-backquote", std::string("\x1b`"), 2, 0x2900},
        {"Alt-backslash", std::string("\x1b\\"), 2, 0x2B00},
        {"Alt-open bracket", std::string("\x1b" "{"), 2, 0x1A00},
        {"Alt-close bracket", std::string("\x1b]"), 2, 0x1B00},
        {"Alt-minus", std::string("\x1b-"), 2, 0x8200},
        {"Alt-plus is the equals key", std::string("\x1b+"), 2, 0x8300},
        {"Alt-bang is the 1 key", std::string("\x1b!"), 2, 0x7800},
        {"Alt-space is no key", std::string("\x1b "), 2, 0x0000},
        {"Alt with a character beyond ASCII is no key", std::string("\x1b\xc3\xa9"), 3, 0x0000},
        {"ESC and a stray byte is no Esc", std::string("\x1b\x80"), 2, 0x0000},
        {"ESC and a byte cut short is no Esc", std::string("\x1b\xc3"), 2, 0x0000},
        {"e acute in UTF-8", std::string("\xc3\xa9"), 2, 0x0082},
        {"a stray byte is no key", std::string("\xa9x"), 1, 0x0000},
        {"an overlong form is no key", std::string("\xc0\xae"), 1, 0x0000},
        {"Shift-Tab CSI Z", std::string("\x1b[Z"), 3, 0x0F00},
        {"Shift-Tab Linux ESC TAB", std::string("\x1b\t"), 2, 0x0F00},
        {"Up", std::string("\x1b[A"), 3, 0x4800},
        {"Up keypad mode", std::string("\x1bOA"), 3, 0x4800},
        {"Down", std::string("\x1b[B"), 3, 0x5000},
        {"Right", std::string("\x1b[C"), 3, 0x4D00},
        {"Left", std::string("\x1bOD"), 3, 0x4B00},
        {"Home 1~", std::string("\x1b[1~"), 4, 0x4700},
        {"Home 7~", std::string("\x1b[7~"), 4, 0x4700},
        {"Home CSI H", std::string("\x1b[H"), 3, 0x4700},
        {"Home SS3 H", std::string("\x1bOH"), 3, 0x4700},
        {"End 4~", std::string("\x1b[4~"), 4, 0x4F00},
        {"End 8~", std::string("\x1b[8~"), 4, 0x4F00},
        {"End CSI F", std::string("\x1b[F"), 3, 0x4F00},
        {"End SS3 F", std::string("\x1bOF"), 3, 0x4F00},
        {"Ins", std::string("\x1b[2~"), 4, 0x5200},
        {"Del", std::string("\x1b[3~"), 4, 0x5300},
        {"PgUp", std::string("\x1b[5~"), 4, 0x4900},
        {"PgDn", std::string("\x1b[6~"), 4, 0x5100},
        {"F1 SS3", std::string("\x1bOP"), 3, 0x3B00},
        {"F4 SS3", std::string("\x1bOS"), 3, 0x3E00},
        {"F1 11~", std::string("\x1b[11~"), 5, 0x3B00},
        {"F5 15~", std::string("\x1b[15~"), 5, 0x3F00},
        {"F6 17~", std::string("\x1b[17~"), 5, 0x4000},
        {"F10 21~", std::string("\x1b[21~"), 5, 0x4400},
        {"F1 Linux", std::string("\x1b[[A"), 4, 0x3B00},
        {"F5 Linux", std::string("\x1b[[E"), 4, 0x3F00},
        {"Shift-F1", std::string("\x1b[1;2P"), 6, 0x5400},
        {"Ctrl-F10", std::string("\x1b[21;5~"), 7, 0x6700},
        {"Alt-F2", std::string("\x1b[1;3Q"), 6, 0x6900},
        {"Ctrl-Left", std::string("\x1b[1;5D"), 6, 0x7300},
        {"Ctrl-Home", std::string("\x1b[1;5H"), 6, 0x7700},
        {"Shift-Up is Up", std::string("\x1b[1;2A"), 6, 0x4800},
        {"Alt-Up ESC ESC", std::string("\x1b\x1b[A"), 4, 0x9800},
        {"keypad Enter", std::string("\x1bOM"), 3, 0x1C0D},
        {"keypad 7 application mode", std::string("\x1bOw"), 3, 0x4737},
        {"keypad 0", std::string("\x1bOp"), 3, 0x5230},
        {"keypad 5", std::string("\x1bOu"), 3, 0x4C35},
        {"keypad *", std::string("\x1bOj"), 3, 0x372A},
        {"keypad +", std::string("\x1bOk"), 3, 0x4E2B},
        {"keypad -", std::string("\x1bOm"), 3, 0x4A2D},
        {"keypad .", std::string("\x1bOn"), 3, 0x532E},
        {"keypad /", std::string("\x1bOo"), 3, 0x352F},
        {"Shift-F1 SS3 with modifier", std::string("\x1bO2P"), 4, 0x5400},
        {"Ctrl-F4 SS3 with modifier", std::string("\x1bO5S"), 4, 0x6100},
        {"mouse report is no key", std::string("\x1b[<0;3;4M"), 9, 0x0000},
        {"unknown ~ code is no key", std::string("\x1b[99~"), 5, 0x0000},
        {"broken CSI stops at the bad char", std::string("\x1b[1\x01"), 3, 0x0000},
        {"first key only", std::string("ab"), 1, 0x1E61},
        {"sequence then more", std::string("\x1b[Ax"), 3, 0x4800},
    };
    // The checks are EXPECT, not ASSERT, so one failing row does not hide the rows after it; the
    // name in the message tells them apart.
    for (const Case &c : cases) {
        // With false a lone "\x1b" has to be decided now and becomes 0x011B; with true the same
        // byte would give no key yet.
        KeyDecode d = key_decode(c.input, false);
        // The count matters even where the key is 0: if "\x1b[99~" took only 1 byte instead of 5,
        // the rest would come out as the typed characters "[99~".
        EXPECT_EQ(d.used, c.used) << c.name;
        // The macro itself prints the numbers in decimal, so the word is added in hex to be
        // matched with the table.
        EXPECT_EQ(d.key, c.key) << c.name << std::hex << " got " << d.key;
    }
}

// Beyond ASCII: the character's code page 437 code with scan code 0.
TEST(KeyDecode, UnicodeCharactersComeAsCodePage437) {
    // The character is two bytes in UTF-8, C3h A9h, and comes back as the single code 82h.
    EXPECT_EQ(key_decode("\u00e9", false).key, 0x0082);  // e acute
    EXPECT_EQ(key_decode("\u00a3", false).key, 0x009C);  // pound sign
    // A character without a code still has to be taken whole. It is three bytes in UTF-8, and
    // taking fewer would make the next call start in the middle of it.
    KeyDecode none = key_decode("\u4e2d", false);         // no such code
    EXPECT_EQ(none.used, 3u);
    EXPECT_EQ(none.key, 0);
}

// While more may come, an unfinished sequence waits; once the delay has
// passed it falls apart into Esc and what follows.
TEST(KeyDecode, IncompleteSequencesWaitThenBecomeEsc) {
    // One entry for each point where a sequence can break off: after ESC, inside CSI parameters,
    // after the SS3 and Linux function key prefixes, and after a doubled ESC. Mouse prefixes are
    // left to the tests below, because "\x1b[M" is dropped whole instead of falling apart.
    const std::string partial[] = {std::string("\x1b"), std::string("\x1b["), std::string("\x1b[1"), std::string("\x1b[1;"),
                                      std::string("\x1bO"), std::string("\x1b[["), std::string("\x1b\x1b"), std::string("\x1b\x1b[")};
    for (const auto &p : partial) {
        KeyDecode waiting = key_decode(p, true);
        // 0 bytes taken means "ask again": the bytes have to stay in the buffer and be passed once
        // more together with what arrives next.
        EXPECT_EQ(waiting.used, 0u) << p.size();
        KeyDecode late = key_decode(p, false);
        // Only the ESC itself is taken. From "\x1b[1;" the three bytes "[1;" remain and are
        // decoded as ordinary keys, and from "\x1b\x1b" the second ESC remains.
        EXPECT_EQ(late.used, 1u) << p.size();
        EXPECT_EQ(late.key, 0x011B) << p.size();
    }
    // The rest of "ESC [" decodes on its own afterwards: '[' is a key.
    EXPECT_EQ(key_decode(std::string("["), false).key, 0x1A5B);
    // A complete sequence needs no waiting.
    EXPECT_EQ(key_decode(std::string("\x1b[A"), true).key, 0x4800);
    // Two bytes are enough for Alt with a letter, so the decoder does not hold it back even though
    // more may come.
    EXPECT_EQ(key_decode(std::string("\x1bx"), true).key, 0x2D00);
}

// Mouse reports: the SGR form the backend asks for and the older one, taken
// whole, never a key.
TEST(KeyDecode, MouseReports) {
    using A = TermMouseAction;
    // In the SGR form the first number carries button and flags: 28 is 4 + 8 + 16, the three
    // modifiers on button 0, 32 adds motion, and 35 is motion with 3 for no button. A final 'M' is
    // a press and 'm' a release. Cells count from 1 on the wire and from 0 in the result, so
    // "80;25" becomes 79 and 24.
    const struct {
        const char *name;
        std::string input;
        A action;
        // The older form sends each value as one byte plus 32. In "#+%" the '#' is 35 - 32 = 3, a
        // release that does not name its button, hence -1; '+' is 43 - 33 = column 10 and '%' is
        // 37 - 33 = row 4. The highest byte, 255, gives 222, the last cell this form can name.
        int button, col, row;
    } cases[] = {
        {"left press", "\x1b[<0;1;1M", A::PRESS, 0, 0, 0},
        {"left release", "\x1b[<0;80;25m", A::RELEASE, 0, 79, 24},
        {"right press", "\x1b[<2;10;3M", A::PRESS, 2, 9, 2},
        {"middle press", "\x1b[<1;10;3M", A::PRESS, 1, 9, 2},
        {"ctrl shift meta left", "\x1b[<28;5;6M", A::PRESS, 0, 4, 5},
        {"drag", "\x1b[<32;7;8M", A::MOTION, 0, 6, 7},
        {"motion, no button", "\x1b[<35;7;8M", A::MOTION, -1, 6, 7},
        {"wheel up", "\x1b[<64;12;4M", A::WHEEL_UP, 0, 11, 3},
        {"wheel down", "\x1b[<65;12;4M", A::WHEEL_DOWN, 0, 11, 3},
        {"wheel sideways", "\x1b[<66;12;4M", A::NONE, 0, 11, 3},
        {"extra button", "\x1b[<128;12;4M", A::NONE, 0, 11, 3},
        {"column past 223", "\x1b[<0;400;30M", A::PRESS, 0, 399, 29},
        {"older form press", "\x1b[M !!", A::PRESS, 0, 0, 0},
        {"older form release", "\x1b[M#+%", A::RELEASE, -1, 10, 4},
        {"older form wheel", "\x1b[Ma!!", A::WHEEL_DOWN, 0, 0, 0},
        {"older form past column 95", "\x1b[M \xa0\x90", A::PRESS, 0, 127, 111},
        {"older form at its last cell", "\x1b[M#\xff\xff", A::RELEASE, -1, 222, 222},
        {"older form bytes that read as UTF-8", "\x1b[M \xc3\xa9", A::PRESS, 0, 162, 136},
    };
    for (const auto &c : cases) {
        // The added 'x' must not be swallowed, and true shows that a complete report is recognised
        // without waiting.
        KeyDecode d = key_decode(std::string(c.input + "x"), true);
        EXPECT_EQ(d.used, c.input.size()) << c.name;
        EXPECT_EQ(d.key, 0) << c.name;
        EXPECT_EQ(d.mouse.action, c.action) << c.name;
        // For reports that carry no action, button and cell are left open; the numbers in those
        // rows are not compared.
        if (c.action == A::NONE) continue;
        EXPECT_EQ(d.mouse.button, c.button) << c.name;
        EXPECT_EQ(d.mouse.col, c.col) << c.name;
        EXPECT_EQ(d.mouse.row, c.row) << c.name;
    }
    // Unfinished reports wait; broken ones are taken and dropped.
    for (const char *partial : {"\x1b[<", "\x1b[<0;10", "\x1b[<0;10;5", "\x1b[M", "\x1b[M !"})
        EXPECT_EQ(key_decode(std::string(partial), true).used, 0u) << partial + 1;
    // The faults are a missing number, one number too many, a wrong final letter and a coordinate
    // out of range. Each is taken up to its final letter, so no part of it turns into typed keys.
    for (const char *broken : {"\x1b[<0;10M", "\x1b[<0;1;2;3M", "\x1b[<0;1;2x", "\x1b[<0;1;999999M"}) {
        KeyDecode d = key_decode(std::string(broken), false);
        // The message starts after the ESC, as printing the whole string would send a live escape
        // sequence to the terminal running the test.
        EXPECT_EQ(d.used, std::strlen(broken)) << broken + 1;
        EXPECT_EQ(d.key, 0) << broken + 1;
        EXPECT_EQ(d.mouse.action, TermMouseAction::NONE) << broken + 1;
    }
}

// ESC before a byte of 80h or above is never the Esc key: an older mouse
// report cut short, or Alt with a character cut short, is dropped once the
// delay has passed; while more may come it waits.
TEST(KeyDecode, HighBytesAfterEscAreNeverEsc) {
    // The reports lack one to three of their three data bytes, the characters lack their last
    // byte, and the final entry has no ESC at all. All entries are free of zero bytes, so strlen
    // gives their full length.
    for (const char *cut : {"\x1b[M", "\x1b[M \xa0", "\x1b[M\xc3\xa9", "\x1b\xc3", "\x1b\xe2\x82", "\xe2\x82"}) {
        EXPECT_EQ(key_decode(cut, true).used, 0u) << cut + 1;
        KeyDecode late = key_decode(cut, false);
        // The whole fragment goes, unlike "\x1b[", where one byte is taken as Esc and the rest is
        // kept.
        EXPECT_EQ(late.used, std::strlen(cut)) << cut + 1;
        EXPECT_EQ(late.key, 0) << cut + 1;
        EXPECT_EQ(late.mouse.action, TermMouseAction::NONE) << cut + 1;
    }
}

// Taking 0 bytes is also the answer to empty input with false, so a loop that decodes until its
// buffer is empty must test for emptiness itself.
TEST(KeyDecode, EmptyAndRunawayInput) {
    KeyDecode empty = key_decode("", false);
    EXPECT_EQ(empty.used, 0u);
    EXPECT_EQ(empty.key, 0);
    // A sequence that never ends is dropped once it is implausibly long.
    std::string runaway = std::string("\x1b[") + std::string(40, U'1');
    // Passing true would normally mean waiting, but the 42 bytes, 2 for the prefix and 40 digits,
    // are all taken. Without such a limit a sequence with no end would block every later key.
    KeyDecode d = key_decode(runaway, true);
    EXPECT_EQ(d.used, runaway.size());
    EXPECT_EQ(d.key, 0);
}

}  // namespace
