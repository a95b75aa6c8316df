// Terminal input to BIOS key words: a table of what terminals send.
#include "screen/key_decode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::u32string u32(const std::string &bytes) {
    std::u32string s;
    for (unsigned char c : bytes) s.push_back(c);
    return s;
}

struct Case {
    const char *name;
    std::u32string input;
    size_t used;
    uint16_t key;
};

// Complete input, as the escape delay has passed (more_may_come false).
TEST(KeyDecode, TerminalInputs) {
    const Case cases[] = {
        {"a", u32("a"), 1, 0x1E61},
        {"A", u32("A"), 1, 0x1E41},
        {"x", u32("x"), 1, 0x2D78},
        {"z", u32("z"), 1, 0x2C7A},
        {"digit 1", u32("1"), 1, 0x0231},
        {"digit 0", u32("0"), 1, 0x0B30},
        {"bang", u32("!"), 1, 0x0221},
        {"at", u32("@"), 1, 0x0340},
        {"space", u32(" "), 1, 0x3920},
        {"minus", u32("-"), 1, 0x0C2D},
        {"underscore", u32("_"), 1, 0x0C5F},
        {"equals", u32("="), 1, 0x0D3D},
        {"plus", u32("+"), 1, 0x0D2B},
        {"brackets", u32("["), 1, 0x1A5B},
        {"brace", u32("}"), 1, 0x1B7D},
        {"semicolon", u32(";"), 1, 0x273B},
        {"colon", u32(":"), 1, 0x273A},
        {"quote", u32("'"), 1, 0x2827},
        {"dquote", u32("\""), 1, 0x2822},
        {"backquote", u32("`"), 1, 0x2960},
        {"tilde", u32("~"), 1, 0x297E},
        {"backslash", u32("\\"), 1, 0x2B5C},
        {"pipe", u32("|"), 1, 0x2B7C},
        {"comma", u32(","), 1, 0x332C},
        {"less", u32("<"), 1, 0x333C},
        {"period", u32("."), 1, 0x342E},
        {"slash", u32("/"), 1, 0x352F},
        {"question", u32("?"), 1, 0x353F},
        {"Enter CR", u32("\r"), 1, 0x1C0D},
        {"Ctrl-Enter LF", u32("\n"), 1, 0x1C0A},
        {"Tab", u32("\t"), 1, 0x0F09},
        {"Backspace DEL", u32("\x7f"), 1, 0x0E08},
        {"Backspace BS", u32("\x08"), 1, 0x0E08},
        {"Ctrl-A", u32("\x01"), 1, 0x1E01},
        {"Ctrl-C", u32("\x03"), 1, 0x2E03},
        {"Ctrl-Z", u32("\x1a"), 1, 0x2C1A},
        {"Esc alone", u32("\x1b"), 1, 0x011B},
        {"Alt-x", u32("\x1bx"), 2, 0x2D00},
        {"Alt-X", u32("\x1bX"), 2, 0x2D00},
        {"Alt-a", u32("\x1b" "a"), 2, 0x1E00},
        {"Alt-1", u32("\x1b" "1"), 2, 0x7800},
        {"Alt-0", u32("\x1b" "0"), 2, 0x8100},
        {"Alt-unknown is no key", u32("\x1b."), 2, 0x0000},
        {"Shift-Tab CSI Z", u32("\x1b[Z"), 3, 0x0F00},
        {"Shift-Tab Linux ESC TAB", u32("\x1b\t"), 2, 0x0F00},
        {"Up", u32("\x1b[A"), 3, 0x4800},
        {"Up keypad mode", u32("\x1bOA"), 3, 0x4800},
        {"Down", u32("\x1b[B"), 3, 0x5000},
        {"Right", u32("\x1b[C"), 3, 0x4D00},
        {"Left", u32("\x1bOD"), 3, 0x4B00},
        {"Home 1~", u32("\x1b[1~"), 4, 0x4700},
        {"Home 7~", u32("\x1b[7~"), 4, 0x4700},
        {"Home CSI H", u32("\x1b[H"), 3, 0x4700},
        {"Home SS3 H", u32("\x1bOH"), 3, 0x4700},
        {"End 4~", u32("\x1b[4~"), 4, 0x4F00},
        {"End 8~", u32("\x1b[8~"), 4, 0x4F00},
        {"End CSI F", u32("\x1b[F"), 3, 0x4F00},
        {"End SS3 F", u32("\x1bOF"), 3, 0x4F00},
        {"Ins", u32("\x1b[2~"), 4, 0x5200},
        {"Del", u32("\x1b[3~"), 4, 0x5300},
        {"PgUp", u32("\x1b[5~"), 4, 0x4900},
        {"PgDn", u32("\x1b[6~"), 4, 0x5100},
        {"F1 SS3", u32("\x1bOP"), 3, 0x3B00},
        {"F4 SS3", u32("\x1bOS"), 3, 0x3E00},
        {"F1 11~", u32("\x1b[11~"), 5, 0x3B00},
        {"F5 15~", u32("\x1b[15~"), 5, 0x3F00},
        {"F6 17~", u32("\x1b[17~"), 5, 0x4000},
        {"F10 21~", u32("\x1b[21~"), 5, 0x4400},
        {"F1 Linux", u32("\x1b[[A"), 4, 0x3B00},
        {"F5 Linux", u32("\x1b[[E"), 4, 0x3F00},
        {"Shift-F1", u32("\x1b[1;2P"), 6, 0x5400},
        {"Ctrl-F10", u32("\x1b[21;5~"), 7, 0x6700},
        {"Alt-F2", u32("\x1b[1;3Q"), 6, 0x6900},
        {"Ctrl-Left", u32("\x1b[1;5D"), 6, 0x7300},
        {"Ctrl-Home", u32("\x1b[1;5H"), 6, 0x7700},
        {"Shift-Up is Up", u32("\x1b[1;2A"), 6, 0x4800},
        {"Alt-Up ESC ESC", u32("\x1b\x1b[A"), 4, 0x9800},
        {"keypad Enter", u32("\x1bOM"), 3, 0x1C0D},
        {"keypad 7 application mode", u32("\x1bOw"), 3, 0x4737},
        {"keypad 0", u32("\x1bOp"), 3, 0x5230},
        {"keypad 5", u32("\x1bOu"), 3, 0x4C35},
        {"keypad *", u32("\x1bOj"), 3, 0x372A},
        {"keypad +", u32("\x1bOk"), 3, 0x4E2B},
        {"keypad -", u32("\x1bOm"), 3, 0x4A2D},
        {"keypad .", u32("\x1bOn"), 3, 0x532E},
        {"keypad /", u32("\x1bOo"), 3, 0x352F},
        {"Shift-F1 SS3 with modifier", u32("\x1bO2P"), 4, 0x5400},
        {"Ctrl-F4 SS3 with modifier", u32("\x1bO5S"), 4, 0x6100},
        {"mouse report is no key", u32("\x1b[<0;3;4M"), 9, 0x0000},
        {"unknown ~ code is no key", u32("\x1b[99~"), 5, 0x0000},
        {"broken CSI stops at the bad char", u32("\x1b[1\x01"), 3, 0x0000},
        {"first key only", u32("ab"), 1, 0x1E61},
        {"sequence then more", u32("\x1b[Ax"), 3, 0x4800},
    };
    for (const Case &c : cases) {
        KeyDecode d = key_decode(c.input, false);
        EXPECT_EQ(d.used, c.used) << c.name;
        EXPECT_EQ(d.key, c.key) << c.name << std::hex << " got " << d.key;
    }
}

// Beyond ASCII: the character's code page 437 code with scan code 0.
TEST(KeyDecode, UnicodeCharactersComeAsCodePage437) {
    EXPECT_EQ(key_decode(U"\u00e9", false).key, 0x0082);  // e acute
    EXPECT_EQ(key_decode(U"\u00a3", false).key, 0x009C);  // pound sign
    KeyDecode none = key_decode(U"\u4e2d", false);         // no such code
    EXPECT_EQ(none.used, 1u);
    EXPECT_EQ(none.key, 0);
}

// While more may come, an unfinished sequence waits; once the delay has
// passed it falls apart into Esc and what follows.
TEST(KeyDecode, IncompleteSequencesWaitThenBecomeEsc) {
    const std::u32string partial[] = {u32("\x1b"), u32("\x1b["), u32("\x1b[1"), u32("\x1b[1;"),
                                      u32("\x1bO"), u32("\x1b[["), u32("\x1b\x1b"), u32("\x1b\x1b[")};
    for (const auto &p : partial) {
        KeyDecode waiting = key_decode(p, true);
        EXPECT_EQ(waiting.used, 0u) << p.size();
        KeyDecode late = key_decode(p, false);
        EXPECT_EQ(late.used, 1u) << p.size();
        EXPECT_EQ(late.key, 0x011B) << p.size();
    }
    // The rest of "ESC [" decodes on its own afterwards: '[' is a key.
    EXPECT_EQ(key_decode(u32("["), false).key, 0x1A5B);
    // A complete sequence needs no waiting.
    EXPECT_EQ(key_decode(u32("\x1b[A"), true).key, 0x4800);
    EXPECT_EQ(key_decode(u32("\x1bx"), true).key, 0x2D00);
}

// Mouse reports: the SGR form the backend asks for and the older one, taken
// whole, never a key.
TEST(KeyDecode, MouseReports) {
    using A = TermMouseAction;
    const struct {
        const char *name;
        std::string input;
        A action;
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
    };
    for (const auto &c : cases) {
        KeyDecode d = key_decode(u32(c.input + "x"), true);
        EXPECT_EQ(d.used, c.input.size()) << c.name;
        EXPECT_EQ(d.key, 0) << c.name;
        EXPECT_EQ(d.mouse.action, c.action) << c.name;
        if (c.action == A::NONE) continue;
        EXPECT_EQ(d.mouse.button, c.button) << c.name;
        EXPECT_EQ(d.mouse.col, c.col) << c.name;
        EXPECT_EQ(d.mouse.row, c.row) << c.name;
    }
    // Unfinished reports wait; broken ones are taken and dropped.
    for (const char *partial : {"\x1b[<", "\x1b[<0;10", "\x1b[<0;10;5", "\x1b[M", "\x1b[M !"})
        EXPECT_EQ(key_decode(u32(partial), true).used, 0u) << partial + 1;
    for (const char *broken : {"\x1b[<0;10M", "\x1b[<0;1;2;3M", "\x1b[<0;1;2x", "\x1b[<0;1;999999M"}) {
        KeyDecode d = key_decode(u32(broken), false);
        EXPECT_EQ(d.used, std::strlen(broken)) << broken + 1;
        EXPECT_EQ(d.key, 0) << broken + 1;
        EXPECT_EQ(d.mouse.action, TermMouseAction::NONE) << broken + 1;
    }
}

TEST(KeyDecode, EmptyAndRunawayInput) {
    KeyDecode empty = key_decode(U"", false);
    EXPECT_EQ(empty.used, 0u);
    EXPECT_EQ(empty.key, 0);
    // A sequence that never ends is dropped once it is implausibly long.
    std::u32string runaway = u32("\x1b[") + std::u32string(40, U'1');
    KeyDecode d = key_decode(runaway, true);
    EXPECT_EQ(d.used, runaway.size());
    EXPECT_EQ(d.key, 0);
}

}  // namespace
