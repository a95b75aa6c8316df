// UTF-8 card sources: the decoder over the read buffer, the code page 437
// byte of each character, and the notes of what could not be converted (see
// utf8_source.h).
// Calls: code page 437 of the screen library, the compiler's diagnostics.
#include "compiler/utf8_source.h"

#include <cstring>

#include "compiler/diagnostics.h"
#include "screen/cp437.h"

namespace {

constexpr uint8_t CTRL_Z = 0x1A;
constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

// Writes one byte of code page 437 and follows the lines.
void utf8_put(Utf8Source &s, char *bytes, size_t &out, uint8_t c) {
    bytes[out++] = static_cast<char>(c);
    s.at_file_start = false;
    if (c == '\n') {
        s.line++;
        s.at_line_start = true;
        return;
    }
    if (c == CTRL_Z && s.at_line_start) s.ended = true;
    s.at_line_start = false;
}

void utf8_malformed(Utf8Source &s, char *bytes, size_t &out) {
    if (s.malformed_line != s.line) {
        s.notes.push_back(Utf8Note{s.line, 0, std::string(), false});
        s.malformed_line = s.line;
    }
    utf8_put(s, bytes, out, '?');
}

// The byte of a character beyond ASCII, or "?" with a note. A code page 437
// byte that the reader would take for something else has no place either: a
// link code, a tab, a line end, or a Ctrl-Z that starts a line.
void utf8_put_char(Utf8Source &s, char *bytes, size_t &out, char32_t ch, std::string shown) {
    if (ch == BYTE_ORDER_MARK && s.at_file_start) {
        s.at_file_start = false;
        return;
    }
    const int code = cp437_from_unicode(ch);
    const bool control = code >= 0 && (code <= 3 || code == '\t' || code == '\n' || code == '\r' ||
                                       (code == CTRL_Z && s.at_line_start));
    if (code < 0 || control) {
        s.notes.push_back(Utf8Note{s.line, ch, std::move(shown), control});
        utf8_put(s, bytes, out, '?');
        return;
    }
    utf8_put(s, bytes, out, static_cast<uint8_t>(code));
}

// The length of the sequence a lead byte starts and the range of its second
// byte; 0 for a byte that starts none.
size_t utf8_lead(uint8_t b, uint8_t &low, uint8_t &high) {
    low = 0x80;
    high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;  // not the surrogates
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // not beyond U+10FFFF
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

}  // namespace

void utf8_restart(Utf8Source &s) {
    const bool on = s.on;
    s = Utf8Source{};
    s.on = on;
}

size_t utf8_pending(const Utf8Source &s) { return s.pending_length; }

size_t utf8_convert(Utf8Source &s, char *bytes, size_t length, bool last) {
    const size_t n = s.pending_length + length;
    std::memcpy(bytes, s.pending, s.pending_length);
    s.pending_length = 0;
    const uint8_t *in = reinterpret_cast<const uint8_t *>(bytes);
    size_t at = 0, out = 0;
    while (at < n) {
        if (s.ended) {  // nothing after it is read: the bytes stay as they are
            std::memmove(bytes + out, bytes + at, n - at);
            return out + (n - at);
        }
        const uint8_t b = in[at];
        if (b < 0x80) {
            at++;
            utf8_put(s, bytes, out, b);
            continue;
        }
        uint8_t low, high;
        const size_t want = utf8_lead(b, low, high);
        if (want == 0) {
            at++;
            utf8_malformed(s, bytes, out);
            continue;
        }
        size_t got = 1;
        char32_t ch = want == 2 ? b & 0x1F : want == 3 ? b & 0x0F : b & 0x07;
        while (got < want && at + got < n) {
            const uint8_t next = in[at + got];
            if (next < (got == 1 ? low : 0x80) || next > (got == 1 ? high : 0xBF)) break;
            ch = ch << 6 | (next & 0x3F);
            got++;
        }
        if (got == want) {
            std::string shown(reinterpret_cast<const char *>(in + at), want);
            at += want;
            utf8_put_char(s, bytes, out, ch, std::move(shown));
        } else if (at + got == n && !last) {  // the rest comes with the next bytes read
            std::memcpy(s.pending, in + at, got);
            s.pending_length = got;
            break;
        } else {  // the bytes that fit so far are one malformed sequence
            at += got;
            utf8_malformed(s, bytes, out);
        }
    }
    return out;
}

void utf8_report_notes(Utf8Source &s, Diagnostics &diag, int32_t line, bool report) {
    while (!s.notes.empty() && s.notes.front().line <= line) {
        const Utf8Note &n = s.notes.front();
        const unsigned code = static_cast<unsigned>(n.ch);
        if (!report) {
            // dropped: another reading reports them
        } else if (n.ch == 0) {
            diagnostics_warning(diag, n.line, "Malformed UTF-8 on line %d, '?' substituted\n", n.line);
        } else if (n.control) {
            diagnostics_warning(diag, n.line,
                                "Character '%s' (U+%04X) on line %d would be a control code, '?' substituted\n",
                                n.shown.c_str(), code, n.line);
        } else {
            diagnostics_warning(diag, n.line,
                                "Character '%s' (U+%04X) on line %d is not in code page 437, '?' substituted\n",
                                n.shown.c_str(), code, n.line);
        }
        s.notes.pop_front();
    }
}
