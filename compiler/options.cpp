// Options of one compilation: the command line read into them (see options.h).
// Calls: the source reader's tab size limit and blank set, the UTF-8
// conversion for the characters of -cc and -lm.
#include "compiler/options.h"

#include <cstring>
#include <strings.h>

#include "compiler/source_reader.h"
#include "compiler/utf8_source.h"

namespace {

bool options_is(const char *arg, const char *option) { return strcasecmp(arg, option) == 0; }

// A decimal number read like atoi ("12abc" is 12, text is 0), without overflow.
long options_read_decimal(const char *text) {
    while (source_is_blank(*text)) text++;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long n = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        if (n < 1000000) n = n * 10 + (*text - '0');
    return negative ? -n : n;
}

// The character of a -cc or -lm value: its first byte, or under --utf8 the
// code page 437 byte its first character is written as (false when there is
// no one such byte).
bool options_character(bool utf8, const char *value, char &out) {
    const int byte = utf8 ? utf8_character_byte(value) : static_cast<unsigned char>(value[0]);
    if (byte < 0) return false;
    out = static_cast<char>(byte);
    return true;
}

}  // namespace

OptionsAction options_read(CompileOptions &options, int argc, char **argv, std::string &card_argument) {
    const char *command_char = nullptr, *link_marker = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        bool takes_value = options_is(arg, "-ts") || options_is(arg, "-cc") || options_is(arg, "-lm");
        if (takes_value) {
            if (i + 1 >= argc) return OptionsAction::usage;
            if (argv[i + 1][0] == '\0' && !options_is(arg, "-ts")) return OptionsAction::usage;
            const char *value = argv[++i];
            if (options_is(arg, "-ts")) {
                long n = options_read_decimal(value);
                options.tab_size = static_cast<int>(n < 0 ? 0 : n > TAB_SIZE_MAX ? TAB_SIZE_MAX : n);
            } else if (options_is(arg, "-cc")) {
                command_char = value;
            } else {
                link_marker = value;
            }
        } else if (options_is(arg, "-os")) {
            options.old_style = true;
        } else if (options_is(arg, "-st")) {
            options.extra_stats = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            return OptionsAction::help;
        } else if (std::strcmp(arg, "--version") == 0) {
            return OptionsAction::version;
        } else if (std::strcmp(arg, "--werror") == 0) {
            options.werror = true;
        } else if (std::strcmp(arg, "--gnu-messages") == 0) {
            options.gnu_messages = true;
        } else if (std::strcmp(arg, "--utf8") == 0) {
            options.utf8 = true;
        } else if (std::strcmp(arg, "--tags") == 0) {
            options.tags = true;
        } else if (std::strcmp(arg, "--etags") == 0) {
            options.etags = true;
        } else if (std::strcmp(arg, "--watch") == 0) {
            options.watch = true;
        } else if (std::strcmp(arg, "--output") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return OptionsAction::usage;
            options.output = argv[++i];
        } else {
            card_argument = arg;
        }
    }
    if (command_char && !options_character(options.utf8, command_char, options.command_char))
        return OptionsAction::usage;
    if (link_marker && !options_character(options.utf8, link_marker, options.link_marker))
        return OptionsAction::usage;
    return OptionsAction::compile;
}
