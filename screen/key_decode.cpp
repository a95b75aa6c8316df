// Terminal input to BIOS key words. A US keyboard is assumed for the scan
// codes: the scan code names the key that carries the character.
#include "screen/key_decode.h"

#include <array>
#include <string_view>

#include "screen/cp437.h"

namespace {

constexpr char ESC = 0x1B;
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4;  // xterm modifier bits
constexpr size_t SEQ_MAX = 32;  // longer escape sequences are noise

uint16_t key_word(int scan, int ch) { return static_cast<uint16_t>(scan << 8 | ch); }

int key_byte(std::string_view in, size_t i) { return static_cast<unsigned char>(in[i]); }

// The UTF-8 character at the start of `in`: its bytes and its code. size 0
// when it is cut short and more may come; a byte that starts no character
// (a stray continuation byte, an overlong or cut form, a surrogate) is taken
// alone as not valid.
struct Utf8Char {
    size_t size;
    char32_t code;
    bool valid;
};

Utf8Char key_utf8(std::string_view in, bool more_may_come) {
    int lead = key_byte(in, 0);
    if (lead < 0x80) return {1, static_cast<char32_t>(lead), true};
    size_t size = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (size == 0) return {1, 0, false};
    char32_t code = static_cast<char32_t>(lead & (0x7F >> size));
    for (size_t i = 1; i < size; i++) {
        if (i >= in.size()) return {more_may_come ? 0 : i, 0, false};
        int b = key_byte(in, i);
        if ((b & 0xC0) != 0x80) return {i, 0, false};
        code = code << 6 | static_cast<char32_t>(b & 0x3F);
    }
    static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = code >= least[size] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    return {valid ? size : 1, code, valid};
}

// Scan code of the key that types the ASCII character c (0x20-0x7E).
int key_ascii_scan(char32_t c) {
    static constexpr std::array<uint8_t, 26> letters = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // 0x20 .. 0x40: space ! " # $ % & ' ( ) * + , - . / 0-9 : ; < = > ? @
    static constexpr std::array<uint8_t, 33> punct = {
        0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33,
        0x0C, 0x34, 0x35, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
        0x27, 0x27, 0x33, 0x0D, 0x34, 0x35, 0x03};
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= 0x20 && c <= 0x40) return punct[c - 0x20];
    switch (c) {
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case '\\': case '|': return 0x2B;
    case '^': return 0x07;
    case '_': return 0x0C;
    case '`': case '~': return 0x29;
    default: return 0;
    }
}

// A control character typed on its own: Ctrl+letter, Backspace, Tab, Enter.
uint16_t key_control(char32_t c) {
    switch (c) {
    case 0x00: return 0x0300;            // Ctrl-2 (Ctrl-@)
    case 0x08: case 0x7F: return KEYW_BACKSPACE;
    case 0x09: return KEYW_TAB;
    case 0x0A: return 0x1C0A;            // Ctrl-Enter
    case 0x0D: return KEYW_ENTER;
    case 0x1B: return KEYW_ESC;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    default: return key_word(key_ascii_scan(c + 0x60), static_cast<int>(c));  // Ctrl-A..Z
    }
}

// One character that is not part of an escape sequence.
uint16_t key_plain(char32_t c) {
    if (c < 0x20 || c == 0x7F) return key_control(c);
    if (c < 0x7F) return key_word(key_ascii_scan(c), static_cast<int>(c));
    int code = cp437_from_unicode(c);
    return code < 0 ? 0 : key_word(0, code);
}

// ESC followed by c: the terminal's Alt+c. A key that types a character
// gives its Alt word whichever of its two characters came (ESC > is Alt with
// the "." key): a letter or punctuation key its scan code, a digit key (and
// "-", "=") the Alt code of the top row. 0 when the PC has no such key.
uint16_t key_alt(char32_t c) {
    switch (c) {
    case 0x09: return KEYW_SHIFT_TAB;   // the Linux console's Shift-Tab
    case 0x08: case 0x7F: return 0x0E00;
    case 0x0D: return 0x1C00;
    case ' ': return 0;                 // Alt-Space is the terminal's own
    default: break;
    }
    if (c < 0x20 || c > 0x7E) return 0;
    int scan = key_ascii_scan(c);
    if (scan >= 0x02 && scan <= 0x0D) return key_word(0x78 + scan - 0x02, 0);  // 1..9, 0, -, =
    return key_word(scan, 0);
}

// Function key n (1-12) with xterm modifier bits.
uint16_t key_function(int n, int mods) {
    if (n >= 11) {
        int base = (mods & MOD_ALT) ? 0x8B : (mods & MOD_CTRL) ? 0x89 : (mods & MOD_SHIFT) ? 0x87 : 0x85;
        return key_word(base + n - 11, 0);
    }
    int base = (mods & MOD_ALT) ? 0x68 : (mods & MOD_CTRL) ? 0x5E : (mods & MOD_SHIFT) ? 0x54 : 0x3B;
    return key_word(base + n - 1, 0);
}

// The cursor block keys, each with its plain, Ctrl and Alt scan codes.
enum Cursor { C_UP, C_DOWN, C_LEFT, C_RIGHT, C_HOME, C_END, C_PGUP, C_PGDN, C_INS, C_DEL };

uint16_t key_cursor(Cursor k, int mods) {
    static constexpr uint8_t plain[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x49, 0x51, 0x52, 0x53};
    static constexpr uint8_t ctrl[] = {0x8D, 0x91, 0x73, 0x74, 0x77, 0x75, 0x84, 0x76, 0x92, 0x93};
    static constexpr uint8_t alt[] = {0x98, 0xA0, 0x9B, 0x9D, 0x97, 0x9F, 0x99, 0xA1, 0xA2, 0xA3};
    const uint8_t *table = (mods & MOD_ALT) ? alt : (mods & MOD_CTRL) ? ctrl : plain;
    return key_word(table[k], 0);
}

// A keypad key in application mode, ESC O j .. ESC O y: its character with
// the scan code of the keypad key (digits as with Num Lock on). The keypad
// comma has no PC key and comes as the main keyboard's comma.
uint16_t key_keypad(char final) {
    // j * , k + , l , , m - , n . , o / , p..y 0..9
    static constexpr uint8_t scans[16] = {0x37, 0x4E, 0x33, 0x4A, 0x53, 0x35, 0x52, 0x4F,
                                          0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    int ch = static_cast<int>(final - 'j') + '*';
    return key_word(scans[final - 'j'], ch);
}

// Parameters of a CSI or SS3 sequence: "1;5" gives first 1, modifier bits 4.
struct SeqParams {
    int first = 0;     // 0 when absent
    int mods = 0;
    bool plain = true; // only digits and ';'
};

SeqParams key_params(std::string_view p) {
    SeqParams sp;
    int field = 0, value = 0;
    for (char c : p) {
        if (c == ';') {
            if (field == 0) sp.first = value;
            field++, value = 0;
        } else if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<int>(c - '0');
            if (value > 999) value = 999;
        } else {
            sp.plain = false;
        }
    }
    if (field == 0) sp.first = value;
    if (field == 1 && value >= 1) sp.mods = value - 1;
    if (field > 1) sp.plain = false;
    return sp;
}

// The key of a complete sequence "ESC [ params final" or "ESC O params final".
uint16_t key_sequence(char intro, std::string_view params, char final) {
    SeqParams sp = key_params(params);
    if (!sp.plain) return 0;
    int mods = sp.mods;
    // SS3 carries at most the modifier, as its only parameter: ESC O 2 P is Shift-F1.
    if (intro == 'O' && mods == 0 && sp.first >= 2) mods = sp.first - 1;
    switch (final) {
    case 'A': return key_cursor(C_UP, mods);
    case 'B': return key_cursor(C_DOWN, mods);
    case 'C': return key_cursor(C_RIGHT, mods);
    case 'D': return key_cursor(C_LEFT, mods);
    case 'H': return key_cursor(C_HOME, mods);
    case 'F': return key_cursor(C_END, mods);
    case 'Z': return KEYW_SHIFT_TAB;
    case 'P': case 'Q': case 'R': case 'S': return key_function(static_cast<int>(final - 'P') + 1, mods);
    default: break;
    }
    if (intro == 'O') {  // keypad in application mode
        if (final == 'M') return KEYW_ENTER;
        if (final >= 'j' && final <= 'y') return key_keypad(final);
        return 0;
    }
    if (final != '~') return 0;
    switch (sp.first) {
    case 1: case 7: return key_cursor(C_HOME, mods);
    case 4: case 8: return key_cursor(C_END, mods);
    case 2: return key_cursor(C_INS, mods);
    case 3: return key_cursor(C_DEL, mods);
    case 5: return key_cursor(C_PGUP, mods);
    case 6: return key_cursor(C_PGDN, mods);
    default: break;
    }
    if (sp.first >= 11 && sp.first <= 15) return key_function(sp.first - 10, mods);
    if (sp.first >= 17 && sp.first <= 21) return key_function(sp.first - 11, mods);
    if (sp.first == 23 || sp.first == 24) return key_function(sp.first - 12, mods);
    return 0;
}

// ---- mouse reports ------------------------------------------------------------

constexpr int MOUSE_BUTTON_BITS = 0x03;  // 0 left, 1 middle, 2 right, 3 release (older form)
constexpr int MOUSE_MOTION_BIT = 0x20;
constexpr int MOUSE_WHEEL_BIT = 0x40;
constexpr int MOUSE_EXTRA_BIT = 0x80;    // buttons 8 to 11: none of the PC's

// The report of button code b (modifier bits 4, 8, 16 ignored) at the 1-based
// cell (x, y); release_final is the SGR form's final m.
TermMouse key_mouse(int b, int x, int y, bool release_final) {
    TermMouse m;
    m.col = x > 0 ? x - 1 : 0;
    m.row = y > 0 ? y - 1 : 0;
    int button = b & MOUSE_BUTTON_BITS;
    if (b & MOUSE_EXTRA_BIT) return m;
    if (b & MOUSE_WHEEL_BIT) {
        // Buttons 6 and 7 are the sideways wheel, which the PC has not.
        if (!release_final && !(b & MOUSE_MOTION_BIT) && button < 2)
            m.action = button == 0 ? TermMouseAction::WHEEL_UP : TermMouseAction::WHEEL_DOWN;
        return m;
    }
    if (b & MOUSE_MOTION_BIT) {
        m.action = TermMouseAction::MOTION;
        m.button = button == 3 ? -1 : button;
    } else if (release_final || button == 3) {
        m.action = TermMouseAction::RELEASE;
        m.button = release_final ? button : -1;  // the older form does not say which
    } else {
        m.action = TermMouseAction::PRESS;
        m.button = button;
    }
    return m;
}

// "ESC [ < b ; x ; y M" or "... m" with params = "<b;x;y". A report that is
// not three numbers is taken and dropped.
KeyDecode key_sgr_mouse(size_t used, std::string_view params, char final) {
    int field[3] = {0, 0, 0};
    int n = 0;
    for (char c : params.substr(1)) {
        if (c == ';') {
            if (++n > 2) return {used, 0};
        } else if (c >= '0' && c <= '9') {
            field[n] = field[n] * 10 + static_cast<int>(c - '0');
            if (field[n] > 99999) return {used, 0};
        } else {
            return {used, 0};
        }
    }
    if (n != 2 || (final != 'M' && final != 'm')) return {used, 0};
    return {used, 0, key_mouse(field[0], field[1], field[2], final == 'm')};
}

// "ESC [ M b x y" at in[0], in[2] is 'M': three raw bytes, whatever their
// values, so a cell past 95 (a byte of 80h or above) is no character. Cut
// short and with nothing more to come, what came is dropped.
KeyDecode key_x10_mouse(std::string_view in, bool more_may_come) {
    if (in.size() < 6) return {more_may_come ? 0 : in.size(), 0};
    int b = key_byte(in, 3) - 32, x = key_byte(in, 4) - 32, y = key_byte(in, 5) - 32;
    if (b < 0 || x < 1 || y < 1) return {6, 0};
    return {6, 0, key_mouse(b, x, y, false)};
}

// ---- escape sequences -----------------------------------------------------------

// Decodes "ESC [ ..." or "ESC O ..." at in[0]; in[1] is '[' or 'O'.
// used 0: not complete yet; a broken sequence is taken up to the bad character.
KeyDecode key_decode_seq(std::string_view in, bool more_may_come) {
    char intro = in[1];
    size_t i = 2;
    if (intro == '[' && in.size() > 2 && in[2] == '[') {  // Linux console F1-F5
        if (in.size() < 4) return {0, 0};
        char c = in[3];
        return {4, (c >= 'A' && c <= 'E') ? key_function(c - 'A' + 1, 0) : uint16_t{0}};
    }
    if (intro == '[' && in.size() > 2 && in[2] == 'M') return key_x10_mouse(in, more_may_come);
    while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x3F) i++;  // parameters, intermediates
    if (i >= in.size()) return {in.size() > SEQ_MAX ? in.size() : 0, 0};
    int final = key_byte(in, i);
    if (final < 0x40 || final > 0x7E) return {i, 0};
    if (intro == '[' && i > 2 && in[2] == '<') return key_sgr_mouse(i + 1, in.substr(2, i - 2), static_cast<char>(final));
    return {i + 1, key_sequence(intro, in.substr(2, i - 2), static_cast<char>(final))};
}

// Input that starts with ESC.
KeyDecode key_decode_escape(std::string_view in, bool more_may_come) {
    if (in.size() == 1) return {more_may_come ? 0u : 1u, more_may_come ? uint16_t{0} : KEYW_ESC};
    char next = in[1];
    if (next == '[' || next == 'O') {
        KeyDecode seq = key_decode_seq(in, more_may_come);
        if (seq.used > 0 || more_may_come) return seq;
        // Only "ESC [" or "ESC O" and nothing more came: Esc, then the rest.
        return {1, KEYW_ESC};
    }
    if (next == ESC) {
        // ESC ESC [ ... is Alt with a cursor or function key on some terminals.
        if (in.size() > 2 && (in[2] == '[' || in[2] == 'O')) {
            KeyDecode seq = key_decode_seq(in.substr(1), more_may_come);
            if (seq.used == 0 && more_may_come) return {0, 0};
            if (seq.used > 0 && seq.key != 0) {
                uint16_t alt = 0;
                for (int k = C_UP; k <= C_DEL && alt == 0; k++)
                    if (key_cursor(static_cast<Cursor>(k), 0) == seq.key)
                        alt = key_cursor(static_cast<Cursor>(k), MOD_ALT);
                for (int n = 1; n <= 12 && alt == 0; n++)
                    if (key_function(n, 0) == seq.key) alt = key_function(n, MOD_ALT);
                return {seq.used + 1, alt ? alt : seq.key};
            }
        } else if (in.size() == 2 && more_may_come) {
            return {0, 0};
        }
        return {1, KEYW_ESC};
    }
    // Alt with a character beyond ASCII is no key of the PC; a byte that
    // starts no character is dropped with the ESC.
    Utf8Char c = key_utf8(in.substr(1), more_may_come);
    if (c.size == 0) return {0, 0};
    return {1 + c.size, c.code < 0x80 ? key_alt(c.code) : uint16_t{0}};
}

}  // namespace

KeyDecode key_decode(std::string_view input, bool more_may_come) {
    if (input.empty()) return {0, 0};
    if (input[0] == ESC) return key_decode_escape(input, more_may_come);
    Utf8Char c = key_utf8(input, more_may_come);
    if (c.size == 0) return {0, 0};
    return {c.size, c.valid ? key_plain(c.code) : uint16_t{0}};
}
