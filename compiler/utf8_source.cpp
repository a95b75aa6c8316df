// UTF-8 card sources: the decoder over the bytes read, the code page 437 byte
// or plain form of each character, the notes of what could not be converted
// and the count of what was written in a plain form (see utf8_source.h).
// Calls: code page 437 of the screen library, the plain forms, the
// compiler's diagnostics.
#include "compiler/utf8_source.h"

#include <cstring>

#include "compiler/diagnostics.h"
#include "compiler/plain_form.h"
#include "screen/cp437.h"

namespace {

constexpr uint8_t CTRL_Z = 0x1A;
constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

// What one character is written as.
struct Utf8Written {
    char bytes[PLAIN_FORM_MAX];
    size_t length = 0;
    const PlainForm *plain = nullptr;  // written in this plain form
    bool substituted = false;          // "?": no byte and no plain form
    bool control = false;              // its byte would be a control byte of the source
};

// Follows the lines over one byte of code page 437 written.
void utf8_follow(Utf8Source &s, uint8_t c) {
    s.at_file_start = false;
    if (c == '\n') {
        s.line++;
        s.at_line_start = true;
        return;
    }
    if (c == CTRL_Z && s.at_line_start) s.ended = true;
    s.at_line_start = false;
}

void utf8_put(Utf8Source &s, char *out, size_t &at, uint8_t c) {
    out[at++] = static_cast<char>(c);
    utf8_follow(s, c);
}

void utf8_malformed(Utf8Source &s, char *out, size_t &at) {
    if (s.malformed_line != s.line) {
        s.notes.push_back(Utf8Note{s.line, 0, std::string(), false});
        s.malformed_line = s.line;
    }
    utf8_put(s, out, at, '?');
}

// The code page 437 byte of a character, its plain form where code page 437
// lacks it (or its byte is one the reader would take for something else: a
// link code, a tab, a line end, a Ctrl-Z that starts a line), else "?".
Utf8Written utf8_written(const Utf8Source &s, char32_t ch) {
    Utf8Written w;
    const PlainForm *plain = plain_form_find(ch);
    const int code = plain && plain->over_cp437 ? -1 : cp437_from_unicode(ch);
    w.control = code >= 0 && (code <= 3 || code == '\t' || code == '\n' || code == '\r' ||
                              (code == CTRL_Z && s.at_line_start));
    if (code >= 0 && !w.control) {
        w.bytes[w.length++] = static_cast<char>(code);
    } else if (plain) {
        w.plain = plain;
        w.control = false;
        w.length = std::strlen(plain->form);
        std::memcpy(w.bytes, plain->form, w.length);
    } else {
        w.substituted = true;
        w.bytes[w.length++] = '?';
    }
    return w;
}

void utf8_count_plain(Utf8Source &s, const PlainForm *plain, const char *shown, size_t shown_length) {
    size_t count;
    const PlainForm *table = plain_form_table(count);
    if (s.plain_at.empty()) s.plain_at.assign(count, -1);
    int32_t &at = s.plain_at[static_cast<size_t>(plain - table)];
    if (at < 0) {
        at = static_cast<int32_t>(s.plain.size());
        s.plain.push_back(Utf8Plain{plain->ch, std::string(shown, shown_length), plain->form, s.line, 0});
    }
    s.plain[static_cast<size_t>(at)].times++;
}

// Writes a whole character of `length` bytes at `in`: false, writing
// nothing, when its form does not fit the room left.
bool utf8_put_char(Utf8Source &s, char *out, size_t &at, size_t room, char32_t ch, const char *in, size_t length) {
    if (ch == BYTE_ORDER_MARK && s.at_file_start) {
        s.at_file_start = false;
        return true;
    }
    const Utf8Written w = utf8_written(s, ch);
    if (w.length > room - at) return false;
    if (w.substituted) s.notes.push_back(Utf8Note{s.line, ch, std::string(in, length), w.control});
    if (w.plain) utf8_count_plain(s, w.plain, in, length);
    s.at_file_start = false;
    for (size_t i = 0; i < w.length; i++) utf8_put(s, out, at, static_cast<uint8_t>(w.bytes[i]));
    return true;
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

// Decodes the sequence at `in` (`have` bytes there): its length when whole
// (the character in `ch`), else minus the bytes that belong to it so far.
long utf8_decode(const uint8_t *in, size_t have, char32_t &ch) {
    uint8_t low, high;
    const size_t want = utf8_lead(in[0], low, high);
    if (want == 0) return -1;
    size_t got = 1;
    ch = want == 2 ? in[0] & 0x1F : want == 3 ? in[0] & 0x0F : in[0] & 0x07;
    while (got < want && got < have) {
        const uint8_t next = in[got];
        if (next < (got == 1 ? low : 0x80) || next > (got == 1 ? high : 0xBF)) break;
        ch = ch << 6 | (next & 0x3F);
        got++;
    }
    return got == want ? static_cast<long>(want) : -static_cast<long>(got);
}

}  // namespace

void utf8_restart(Utf8Source &s) {
    std::vector<char> input = std::move(s.input);  // the buffer is kept
    const bool on = s.on;
    s = Utf8Source{};
    s.on = on;
    s.input = std::move(input);
}

char *utf8_input(Utf8Source &s, size_t &room) {
    if (s.input.empty()) s.input.resize(UTF8_INPUT_SIZE);
    if (s.input_start > 0) {
        std::memmove(s.input.data(), s.input.data() + s.input_start, s.input_end - s.input_start);
        s.input_end -= s.input_start;
        s.input_start = 0;
    }
    room = s.input.size() - s.input_end;  // an incomplete character leaves at least UTF8_INPUT_SIZE - 3
    return s.input.data() + s.input_end;
}

void utf8_input_read(Utf8Source &s, size_t length) { s.input_end += length; }

void utf8_input_end(Utf8Source &s) { s.input_ended = true; }

bool utf8_input_done(const Utf8Source &s) { return s.input_ended && s.input_start == s.input_end; }

size_t utf8_convert(Utf8Source &s, char *out, size_t room) {
    const uint8_t *in = reinterpret_cast<const uint8_t *>(s.input.data());
    size_t at = 0;
    while (s.input_start < s.input_end && at < room) {
        const size_t have = s.input_end - s.input_start;
        const uint8_t *from = in + s.input_start;
        if (s.ended) {  // nothing after it is read: the bytes stay as they are
            const size_t n = have < room - at ? have : room - at;
            std::memcpy(out + at, from, n);
            at += n;
            s.input_start += n;
            continue;
        }
        if (from[0] < 0x80) {
            s.input_start++;
            utf8_put(s, out, at, from[0]);
            continue;
        }
        char32_t ch = 0;
        const long got = utf8_decode(from, have, ch);
        if (got > 0) {
            if (!utf8_put_char(s, out, at, room, ch, reinterpret_cast<const char *>(from), static_cast<size_t>(got)))
                break;
            s.input_start += static_cast<size_t>(got);
        } else if (static_cast<size_t>(-got) == have && !s.input_ended) {
            break;  // the rest comes with the next bytes read
        } else {  // the bytes that fit so far are one malformed sequence
            s.input_start += static_cast<size_t>(-got);
            utf8_malformed(s, out, at);
        }
    }
    return at;
}

void utf8_report_notes(Utf8Source &s, Diagnostics &diag, int32_t line, bool report) {
    while (!s.notes.empty() && s.notes.front().line <= line) {
        const Utf8Note &n = s.notes.front();
        const unsigned code = static_cast<unsigned>(n.ch);
        if (!report) {
            // dropped: another reading reports them
        } else if (n.ch == 0) {
            diagnostics_warning(diag, n.line, "Malformed UTF-8 on %s, '?' substituted\n",
                                diagnostics_line(diag, n.line).c_str());
        } else if (n.control) {
            diagnostics_warning(diag, n.line,
                                "Character '%s' (U+%04X) on %s would be a control code, '?' substituted\n",
                                n.shown.c_str(), code, diagnostics_line(diag, n.line).c_str());
        } else {
            diagnostics_warning(diag, n.line,
                                "Character '%s' (U+%04X) on %s is not in code page 437, '?' substituted\n",
                                n.shown.c_str(), code, diagnostics_line(diag, n.line).c_str());
        }
        s.notes.pop_front();
    }
}

void utf8_report_plain(const Utf8Source &s, Diagnostics &diag) {
    for (const Utf8Plain &p : s.plain) {
        std::string form;
        for (const char *c = p.form; *c; c++) form += cp437_to_utf8(static_cast<uint8_t>(*c));
        const int32_t more = p.times - 1;
        const std::string times = more == 0   ? std::string()
                                  : more == 1 ? std::string(" and 1 more time")
                                              : " and " + std::to_string(more) + " more times";
        const unsigned code = static_cast<unsigned>(p.ch);
        if (form.empty())
            diagnostics_warning(diag, p.first_line, "Character '%s' (U+%04X) left out on %s%s\n", p.shown.c_str(),
                                code, diagnostics_line(diag, p.first_line).c_str(), times.c_str());
        else
            diagnostics_warning(diag, p.first_line, "Character '%s' (U+%04X) written as '%s' on %s%s\n",
                                p.shown.c_str(), code, form.c_str(), diagnostics_line(diag, p.first_line).c_str(),
                                times.c_str());
    }
}

int utf8_character_byte(const char *text) {
    const uint8_t *in = reinterpret_cast<const uint8_t *>(text);
    if (in[0] < 0x80) return in[0];
    char32_t ch = 0;
    if (utf8_decode(in, std::strlen(text), ch) < 0) return -1;
    Utf8Source mid_line;  // the character as it is written within a line
    mid_line.at_line_start = false;
    const Utf8Written w = utf8_written(mid_line, ch);
    return w.length == 1 && !w.substituted ? static_cast<uint8_t>(w.bytes[0]) : -1;
}
