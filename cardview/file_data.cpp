// A link's file data as a file name or a program line.
// Calls: the C library and POSIX only.
#include "cardview/file_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Turns a link's raw file data into a path or a program line, and shows words unambiguously. Both
// entry points first trim the data and refuse control bytes; a path is then joined to the deck's
// directory, while a program line is split at blanks and its first word resolved to a runnable
// file. That word is joined directly when it holds a slash and otherwise searched for through
// PATH. Failures return false with a reason in the error argument.
bool file_data_blank(char c) { return c == ' ' || c == '\t'; }

// The data without the blanks around it; false with the reason for a
// control byte.
bool file_data_trim(const std::string &data, std::string &out, std::string &error) {
    // The whole data is checked before trimming, so a line feed at the very end is refused too,
    // reported as 0Ah.
    for (char c : data) {
        // Where char is signed, bytes from 80h up would compare as negative and be refused as
        // control bytes without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\t') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02Xh", b);
            error = std::string("the link's file data holds the control byte ") + hex;
            return false;
        }
    }
    size_t from = 0, to = data.size();
    while (from < to && file_data_blank(data[from])) ++from;
    while (to > from && file_data_blank(data[to - 1])) --to;
    out = data.substr(from, to - from);
    return true;
}

std::string file_data_join(const std::string &dir, const std::string &name) {
    if (!name.empty() && name[0] == '/') return name;
    // The root is special so that "/" and "a" give "/a" and not "//a".
    return dir == "/" ? "/" + name : dir + "/" + name;
}

bool file_data_runnable(const std::string &path) {
    struct stat st {};
    // A directory can also pass the X_OK test, hence the check for a regular file; stat follows
    // symbolic links, so a link to a program counts.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> file_data_words(const std::string &line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && file_data_blank(line[at])) ++at;
        size_t end = at;
        while (end < line.size() && !file_data_blank(line[end])) ++end;
        // Blanks at the end of the line leave end equal to at, and no empty word is added.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The first runnable file of the word in the directories of the PATH value.
bool file_data_lookup(const std::string &deck_dir, const std::string &word, const std::string &dirs,
                      std::string &program) {
    size_t at = 0;
    for (;;) {
        const size_t colon = dirs.find(':', at);
        std::string dir = dirs.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        if (dir.empty()) dir = ".";  // an empty entry is the working directory
        // The inner join puts the word below the PATH entry, the outer one anchors a relative
        // result. With the deck in /decks and the word "run", entry /bin gives /bin/run, entry
        // "tools" gives /decks/tools/run and an empty entry /decks/./run.
        const std::string candidate = file_data_join(deck_dir, file_data_join(dir, word));
        if (file_data_runnable(candidate)) {
            program = candidate;
            return true;
        }
        // Tested after the candidate, so the last entry is tried as well; "/bin:" has a second,
        // empty entry.
        if (colon == std::string::npos) return false;
        at = colon + 1;
    }
}

}  // namespace

bool file_data_path(const std::string &deck_dir, const std::string &data, std::string &path,
                    std::string &error) {
    std::string name;
    if (!file_data_trim(data, name, error)) return false;
    if (name.empty()) {
        error = "the link names no file";
        return false;
    }
    path = file_data_join(deck_dir, name);
    return true;
}

bool file_data_program(const std::string &deck_dir, const std::string &data, const char *path_env,
                       ProgramLine &line, std::string &error) {
    std::string text;
    if (!file_data_trim(data, text, error)) return false;
    // Clears whatever the caller's line held; from here on a failure leaves it partly filled.
    line = ProgramLine{};
    line.args = file_data_words(text);
    line.dir = deck_dir;
    if (line.args.empty()) {
        error = "the link names no program";
        return false;
    }
    const std::string &word = line.args[0];
    if (word.find('/') != std::string::npos) {
        line.program = file_data_join(deck_dir, word);
        if (file_data_runnable(line.program)) return true;
        error = "\"" + line.program + "\" is not a program that can be run";
        return false;
    }
    const std::string dirs = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
    if (file_data_lookup(deck_dir, word, dirs, line.program)) return true;
    error = "no program \"" + word + "\" is found in the directories of PATH";
    return false;
}

std::string file_data_quoted(const std::string &text) {
    // A blank inside the text does not cause quoting, and a single quote does but is not escaped:
    // it's becomes "it's", a\b becomes "a\\b".
    const bool quote = text.empty() || text.find_first_of("\"'\\\xFF") != std::string::npos ||
                       file_data_blank(text.front()) || file_data_blank(text.back());
    if (!quote) return text;
    std::string shown = "\"";
    for (char c : text) {
        if (c == '\xFF') {
            shown += "\\xFF";
            continue;
        }
        if (c == '"' || c == '\\') shown += '\\';
        shown += c;
    }
    return shown + '"';
}

std::string file_data_shown(const std::vector<std::string> &args) {
    std::string shown;
    for (const std::string &a : args) {
        if (!shown.empty()) shown += ' ';
        shown += file_data_quoted(a);
    }
    return shown;
}
