// The viewcfg program run: arguments, input and output files with their kinds,
// the load, the output check, the editor, the save question, the final clear
// and the save.
#include "viewcfg/driver.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "deckpath/path.h"
#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/term_text.h"
#include "screen/tty_backend.h"
#include "screen/window.h"
#include "viewcfg/context_dialogs.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/main_menu.h"
#include "viewerconf/batch.h"

void driver_print_usage() {
    std::fputs("Lanternleaf Configuration Program V2.0\n", stdout);
    std::fputs("Usage: viewcfg <infile> <outfile>\n\n", stdout);
    std::fputs("Where: infile  - Name of executable or batch input file\n", stdout);
    std::fputs("       outfile - Name of executable or batch output file\n\n", stdout);
    std::fputs("If only infile is specified, it will be used for input\nand output\n", stdout);
}

void driver_run_editor(ConfigSession &session) {
    edit_build_screen(session);
    menu_bar(session);
}

// ---- file kinds ---------------------------------------------------------------

namespace {

enum NameKind { NAME_EXE, NAME_BAT, NAME_OTHER };

// The kind the name itself gives: the extension of its base name, from the last
// ".", is ".exe" or ".bat" exactly, in lower case. The last dot, not the first:
// "data.battery.csv" is no batch file and "tool.bat.exe" is an executable.
NameKind driver_name_kind(const std::string &name) {
    std::string base = path_base_name(name);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos) return NAME_OTHER;
    std::string ext = base.substr(dot);
    if (ext == ".exe") return NAME_EXE;
    if (ext == ".bat") return NAME_BAT;
    return NAME_OTHER;
}

const char NOT_REGULAR[] = "Not a regular file";

// Why the file at st is no file to read or write a configuration in, or null:
// only a regular file is (a directory, a device such as /dev/zero or a FIFO
// would read forever, never end or hang the run).
const char *driver_irregular(const struct stat &st) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return NOT_REGULAR;
    return nullptr;
}

bool driver_fail(ConfigSession &session, int error) {
    session.reason = std::strerror(error);
    return false;
}

// Opens a file by path with the open flags, as a stream of the mode. The open
// does not wait (a FIFO without a writer would block it), and anything but a
// regular file is refused with its reason before a byte is read or written.
// *open_error (if given) becomes the system's error when the open itself
// fails, and 0 when it succeeds (even if the file is then refused).
FILE *driver_open(ConfigSession &session, const std::string &path, int flags, const char *mode,
                  mode_t create_mode = 0, int *open_error = nullptr) {
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, create_mode);
    const int error = fd < 0 ? errno : 0;
    if (open_error) *open_error = error;
    if (fd < 0) {
        driver_fail(session, error);
        return nullptr;
    }
    struct stat st;
    const char *irregular = ::fstat(fd, &st) != 0 ? std::strerror(errno) : driver_irregular(st);
    FILE *file = nullptr;
    if (irregular) session.reason = irregular;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !(file = fdopen(fd, mode)))
        driver_fail(session, errno);
    if (!file) ::close(fd);
    return file;
}

// The output batch file: opened for update without cutting an existing file
// short (record_save replaces its contents once the line is made), or created.
// When it did not exist, *created (if given) becomes its path.
FILE *driver_open_batch(ConfigSession &session, const std::string &path, std::string *created) {
    int error = 0;
    FILE *file = driver_open(session, path, O_RDWR | O_CREAT | O_EXCL, "r+", 0666, &error);
    if (file) {
        if (created) *created = path;
        return file;
    }
    if (error != EEXIST) return nullptr;
    return driver_open(session, path, O_RDWR, "r+");
}

// The full path of a name with a default extension; false (and the message)
// when it cannot be formed.
bool driver_full_path(ConfigSession &session, const std::string &name, const char *ext, std::string &path,
                      const char *message) {
    errno = 0;
    if (path_full(path, name, ext)) return true;
    driver_fail(session, errno != 0 ? errno : EINVAL);
    std::fputs(message, stdout);
    return false;
}

const char NOT_EXECUTABLE[] = "Not an executable: no execute permission and no executable file format";

// Whether a regular file is an executable by what it holds or may do: it
// starts as an ELF, MZ or "#!" file does, or someone may execute it. A text
// file that only happens to hold the marker is neither, and is never patched
// as a block.
bool driver_is_executable(const std::string &name, const struct stat &st) {
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    const ssize_t got = ::pread(fd, magic, sizeof magic, 0);
    ::close(fd);
    if (got >= 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0) return true;
    return got >= 2 && (std::memcmp(magic, "MZ", 2) == 0 || std::memcmp(magic, "#!", 2) == 0);
}

// What a name without a kind of its own stands for, once its ".exe" form is
// found missing: executables here have no extension, so a name that is itself
// a regular file is an executable when it is one (driver_is_executable).
// `irregular` keeps why a name that exists is no such file, for the message
// when its ".bat" form does not exist either.
bool driver_bare_executable(const std::string &name, const char *&irregular) {
    struct stat st;
    irregular = nullptr;
    if (::stat(name.c_str(), &st) != 0) return false;
    irregular = driver_irregular(st);
    if (!irregular && !driver_is_executable(name, st)) irregular = NOT_EXECUTABLE;
    return irregular == nullptr;
}

// Opens the executable or batch file a name without its kind stands for: its
// ".exe" form, the name itself, its ".bat" form. The executables open with
// exe_flags, the batch file through open_bat; kind is set to the one opened.
// Prints `invalid_path` when a path cannot be formed, `exe_failed` when the
// name itself is an executable that cannot be opened, and `none_found` when
// the batch file cannot be opened either.
FILE *driver_open_by_search(ConfigSession &session, const std::string &name, int exe_flags, const char *exe_mode,
                            const std::function<FILE *(const std::string &)> &open_bat, FileKind &kind,
                            const char *invalid_path, const char *exe_failed, const char *none_found) {
    std::string path;
    if (!driver_full_path(session, name, ".exe", path, invalid_path)) return nullptr;
    kind = FILE_EXE;
    int error = 0;
    FILE *file = driver_open(session, path, exe_flags, exe_mode, 0, &error);
    if (file) return file;
    const char *irregular = nullptr;
    if (error == ENOENT && driver_bare_executable(name, irregular)) {
        if (!(file = driver_open(session, name, exe_flags, exe_mode))) std::fputs(exe_failed, stdout);
        return file;
    }
    if (!driver_full_path(session, name, ".bat", path, invalid_path)) return nullptr;
    kind = FILE_BAT;
    struct stat st;
    if (irregular && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        // Neither kind exists, but the name does: say why it is refused.
        session.reason = irregular;
    } else if ((file = open_bat(path))) {
        return file;
    }
    std::fputs(none_found, stdout);
    return nullptr;
}

}  // namespace

FILE *driver_open_input(ConfigSession &session, const std::string &name, FileKind &kind) {
    FILE *file = nullptr;
    const auto open_bat = [&session](const std::string &path) { return driver_open(session, path, O_RDONLY, "r"); };
    switch (driver_name_kind(name)) {
    case NAME_BAT:
        kind = FILE_BAT;
        if (!(file = open_bat(name))) std::fputs("Error opening .bat input file\n", stdout);
        return file;
    case NAME_EXE:
        kind = FILE_EXE;
        if (!(file = driver_open(session, name, O_RDONLY, "rb")))
            std::fputs("Error opening .exe input file\n", stdout);
        break;
    case NAME_OTHER:
        file = driver_open_by_search(session, name, O_RDONLY, "rb", open_bat, kind, "Invalid input path\n",
                                     "Error opening .exe input file\n", "Couldn't determine input file type\n");
        break;
    }
    if (file && kind == FILE_EXE) session.viewer = path_base_name(name);
    return file;
}

FILE *driver_open_output(ConfigSession &session, const std::string &name, FileKind &kind, std::string *created) {
    FILE *file = nullptr;
    switch (driver_name_kind(name)) {
    case NAME_EXE:
        kind = FILE_EXE;
        if (!(file = driver_open(session, name, O_RDWR, "r+b")))
            std::fputs("Error opening .exe output file\n", stdout);
        return file;
    case NAME_BAT:
        kind = FILE_BAT;
        if (!(file = driver_open_batch(session, name, created)))
            std::fputs("Error opening .bat output file\n", stdout);
        return file;
    case NAME_OTHER:
        break;
    }
    const auto open_bat = [&session, created](const std::string &path) {
        return driver_open_batch(session, path, created);
    };
    return driver_open_by_search(session, name, O_RDWR, "r+b", open_bat, kind, "Invalid output path\n",
                                 "Error opening .exe output file\n", "Couldn't open batch output file\n");
}

// ---- the save question ----------------------------------------------------------

bool driver_ask_save() {
    region_print(0, 24, " ", 0x70, -80, 0);
    region_print(0, 24, "Save changes (y/n) ?", 0, 80, 1);
    uint16_t key = get_key(0);
    char ch = static_cast<char>(key & 0xFF);
    if (ch >= 0x20 && ch < 0x7F) {
        const char echo[2] = {ch, 0};
        region_print(AT_CURSOR, AT_CURSOR, echo, 0, 1, 1);
    }
    return std::toupper(static_cast<unsigned char>(ch)) == 'Y';
}

// ---- the run --------------------------------------------------------------------

static void driver_print_reason(const ConfigSession &session, const std::string &name) {
    std::printf("%s\n%s\n\n", session.reason.c_str(), term_text_quote(name).c_str());
}

static bool driver_load(ConfigSession &session, const std::string &input, ConfigRecord &loaded) {
    FileKind kind;
    FILE *file = driver_open_input(session, input, kind);
    if (!file) {
        driver_print_reason(session, input);
        driver_print_usage();
        return false;
    }
    const RecordResult result = record_load(file, kind, loaded, session.viewer);
    std::fclose(file);
    std::fputs(result.message.c_str(), stdout);
    return result.ok;
}

// Opens the output as the save will and checks that the record can be saved
// there, so that a problem stops the run before the user edits anything. A batch
// file that the check creates is removed again: the save creates it anew.
static bool driver_check_output(ConfigSession &session, const std::string &output, const ConfigRecord &record,
                                FileKind &kind) {
    std::string created;
    FILE *file = driver_open_output(session, output, kind, &created);
    if (!file) {
        driver_print_reason(session, output);
        return false;
    }
    const RecordResult result = record_check_output(file, kind, record, session.viewer);
    std::fclose(file);
    if (!created.empty()) std::remove(created.c_str());
    std::fputs(result.message.c_str(), stdout);
    return result.ok;
}

static bool driver_save(ConfigSession &session, const std::string &output) {
    FileKind kind;
    std::string created;
    FILE *file = driver_open_output(session, output, kind, &created);
    if (!file) {
        driver_print_reason(session, output);
        return false;
    }
    const RecordResult result = record_save(file, kind, session.record, session.viewer);
    std::fputs(result.message.c_str(), stdout);
    bool ok = result.ok;
    if (std::fclose(file) != 0) ok = false;
    if (!ok && !created.empty()) std::remove(created.c_str());
    return ok;
}

int viewcfg_main(int argc, char **argv, const DriverTerminal &terminal) {
    win_init();
    const int names = argc - 1;
    if (names == 1 && std::strcmp(argv[1], "--help") == 0) {
        driver_print_usage();
        return 0;
    }
    if (names < 1 || names > 2 || argv[1][0] == '\0' || (names == 2 && argv[2][0] == '\0')) {
        driver_print_usage();
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = names == 2 ? argv[2] : input;
    const bool same_file = names == 1;

    ConfigSession session;
    ConfigRecord loaded;
    if (!driver_load(session, input, loaded)) return 1;
    FileKind output_kind;
    if (!driver_check_output(session, output, loaded, output_kind)) return 1;
    // The context editor refuses what a batch line cannot carry.
    session.batch_output = output_kind == FILE_BAT;
    session.record = loaded;
    if (session.record.color_mode == 0) session.record.color_mode = 1;

    if (!terminal.available) {
        std::printf("%s\n", TTY_NO_TERMINAL);
        return 1;
    }
    std::fflush(stdout);
    driver_run_editor(session);
    const bool yes = (record_differs(loaded, session.record) || !same_file) && driver_ask_save();
    region_clear(' ', 0x07);
    if (terminal.release) terminal.release();
    if (!yes) return 0;
    return driver_save(session, output) ? 0 : 1;
}
