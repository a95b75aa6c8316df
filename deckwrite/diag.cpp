// Diagnostics reporter: labelled messages on standard output and the pass
// progress line on the console.
#include "deckwrite/diag.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "decklib/text_format.h"
#include "screen/term_text.h"

namespace {

DiagConsole *console = nullptr;
// 1 when the last thing printed was a message (or nothing yet); 0 while a
// progress line is open.
int message_flag = 1;
int last_pass = -1;
int progress_col = 0;
int progress_row = 0;
// On: text quoted in messages shows its control bytes as \xNN.
bool quoting = false;

const char *const LABELS[2] = {"WARNING", "ERROR"};

// The text quoted for the terminal (screen/term_text): each control byte,
// C0, DEL and C1, as \xNN.
std::string quoted(const char *text, size_t length) { return term_text_quote(std::string_view(text, length)); }

// Length modifiers of a conversion, as far as they choose the argument's type.
enum class ArgSize { plain, l, ll, z, j, t, big_l };

// One conversion, formatted on its own with its argument (and the width and
// precision taken by '*', `stars` of them).
template <typename T>
std::string format_one(const std::string &spec, const int *stars, int star_count, T value) {
    switch (star_count) {
    case 0: return text_format(spec.c_str(), value);
    case 1: return text_format(spec.c_str(), stars[0], value);
    default: return text_format(spec.c_str(), stars[0], stars[1], value);
    }
}

// vformat for quoting: the format's own text as it is, each conversion
// formatted alone, and the text of %s and %c arguments quoted. The messages'
// formats come from the program itself; an unknown conversion is copied.
std::string vformat_quoted(const char *format, va_list args) {
    va_list ap;
    va_copy(ap, args);
    std::string out;
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            const char *next = std::strchr(p, '%');
            size_t n = next ? static_cast<size_t>(next - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char *start = p++;
        if (*p == '%') {
            out += '%';
            p++;
            continue;
        }
        int stars[2] = {0, 0};
        int star_count = 0;
        while (*p && std::strchr("-+ #0", *p)) p++;
        if (*p == '*') {
            stars[star_count++] = va_arg(ap, int);
            p++;
        }
        while (*p >= '0' && *p <= '9') p++;
        if (*p == '.') {
            p++;
            if (*p == '*') {
                stars[star_count++] = va_arg(ap, int);
                p++;
            }
            while (*p >= '0' && *p <= '9') p++;
        }
        const char *length_at = p;
        ArgSize size = ArgSize::plain;
        if (*p == 'h') {
            p += p[1] == 'h' ? 2 : 1;  // promoted to int
        } else if (*p == 'l') {
            size = p[1] == 'l' ? ArgSize::ll : ArgSize::l;
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'z' || *p == 'j' || *p == 't' || *p == 'L') {
            size = *p == 'z' ? ArgSize::z : *p == 'j' ? ArgSize::j : *p == 't' ? ArgSize::t : ArgSize::big_l;
            p++;
        }
        char conversion = *p;
        if (conversion == '\0') {
            out.append(start);
            break;
        }
        p++;
        const std::string spec(start, p);
        switch (conversion) {
        case 'd':
        case 'i':
            if (size == ArgSize::l) out += format_one(spec, stars, star_count, va_arg(ap, long));
            else if (size == ArgSize::ll) out += format_one(spec, stars, star_count, va_arg(ap, long long));
            else if (size == ArgSize::z) out += format_one(spec, stars, star_count, va_arg(ap, ptrdiff_t));
            else if (size == ArgSize::j) out += format_one(spec, stars, star_count, va_arg(ap, intmax_t));
            else if (size == ArgSize::t) out += format_one(spec, stars, star_count, va_arg(ap, ptrdiff_t));
            else out += format_one(spec, stars, star_count, va_arg(ap, int));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (size == ArgSize::l) out += format_one(spec, stars, star_count, va_arg(ap, unsigned long));
            else if (size == ArgSize::ll) out += format_one(spec, stars, star_count, va_arg(ap, unsigned long long));
            else if (size == ArgSize::z) out += format_one(spec, stars, star_count, va_arg(ap, size_t));
            else if (size == ArgSize::j) out += format_one(spec, stars, star_count, va_arg(ap, uintmax_t));
            else if (size == ArgSize::t) out += format_one(spec, stars, star_count, va_arg(ap, size_t));
            else out += format_one(spec, stars, star_count, va_arg(ap, unsigned));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (size == ArgSize::big_l) out += format_one(spec, stars, star_count, va_arg(ap, long double));
            else out += format_one(spec, stars, star_count, va_arg(ap, double));
            break;
        case 'p': out += format_one(spec, stars, star_count, va_arg(ap, void *)); break;
        case 'c': {
            char c = static_cast<char>(va_arg(ap, int));
            std::string text = quoted(&c, 1);
            out += format_one(std::string(start, length_at) + "s", stars, star_count, text.c_str());
            break;
        }
        case 's': {
            const char *text = va_arg(ap, const char *);
            std::string q = text ? quoted(text, std::strlen(text)) : std::string("(null)");
            out += format_one(spec, stars, star_count, q.c_str());
            break;
        }
        default: out += spec; break;
        }
    }
    va_end(ap);
    return out;
}

void print_stdout(const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (console) console->stdout_written(text.c_str());
}

void print_message(const std::string &text) {
    if (message_flag != 1) diag_console_write("\r\n");
    print_stdout(text);
    message_flag = 1;
}

}  // namespace

void diag_set_console(DiagConsole *c) { console = c; }
DiagConsole *diag_console() { return console; }

void vreport(int system_error, int kind, int line, const char *source, const char *format,
             va_list args) {
    int saved_errno = errno;
    std::string text;
    if (source && *source) {
        std::string name = quoting ? quoted(source, std::strlen(source)) : std::string(source);
        text = text_format("On line %d in pgm %s\r\n", line, name.c_str());
    }
    if (system_error == 1) text += text_format("%s\r", std::strerror(saved_errno));
    text += quoting ? vformat_quoted(format, args) : text_vformat(format, args);
    if (kind == MSG_WARNING)
        report_kind(0, text.c_str());
    else if (kind == MSG_ERROR)
        report_kind(1, text.c_str());
    else
        report_plain(text.c_str());
}

void report(int system_error, int kind, int line, const char *source, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport(system_error, kind, line, source, format, args);
    va_end(args);
}

void vreport_located(int kind, const char *file, int line, const char *format, va_list args) {
    std::string text = quoting ? vformat_quoted(format, args) : text_vformat(format, args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string one_line;
    one_line.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\n' && text[i] != '\r') {
            one_line += text[i];
        } else if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
            continue;  // a CR LF pair is one line end
        } else {
            one_line += ' ';
        }
    }
    // The file name may hold anything a name can; into a pipe too, a line
    // break or other control byte in it would forge a line of its own.
    std::string where = term_text_quote(file, quoting ? TermQuote::TERMINAL : TermQuote::LINE);
    if (line > 0) where += text_format(":%d", line);
    print_message(where + (kind == MSG_ERROR ? ": error: " : ": warning: ") + one_line + "\n");
}

void report_located(int kind, const char *file, int line, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vreport_located(kind, file, line, format, args);
    va_end(args);
}

void report_kind(int label, const char *text) {
    print_message(text_format("%s: %s", LABELS[label ? 1 : 0], text));
}

void report_plain(const char *text) { print_message(text_format("Msg: %s", text)); }

void progress(int pass, int count) {
    if (!console) {
        message_flag = 0;
        last_pass = pass;
        return;
    }
    if (message_flag || pass != last_pass) {
        diag_console_write(text_format("Pass %d(", pass).c_str());
        console->get_cursor(&progress_col, &progress_row);
    }
    console->set_cursor(progress_col, progress_row);
    diag_console_write(text_format("%d)", count).c_str());
    message_flag = 0;
    last_pass = pass;
}

void diag_print(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = text_vformat(format, args);
    va_end(args);
    print_stdout(text);
}

void diag_console_write(const char *text) {
    if (!console) return;
    std::fflush(stdout);  // so that standard output and the console interleave in order
    console->write(text);
}

void diag_set_quoting(bool on) { quoting = on; }
bool diag_quoting() { return quoting; }

void diag_reset() {
    quoting = ::isatty(STDOUT_FILENO) == 1;
    message_flag = 1;
    last_pass = -1;
    progress_col = progress_row = 0;
}
