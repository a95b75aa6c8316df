// The viewcfg program run: arguments, input and output files with their kinds,
// the load, the editor, the save question, the final clear and the save.
#include "viewcfg/driver.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "decklib/path/path.h"
#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/tty_backend.h"
#include "screen/window.h"
#include "viewcfg/batch.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/main_menu.h"

int driver_errno = 0;

void print_usage() {
    std::fputs("Lanternleaf Configuration Program V2.0\n", stdout);
    std::fputs("Usage: viewcfg <infile> <outfile>\n\n", stdout);
    std::fputs("Where: infile  - Name of executable or batch input file\n", stdout);
    std::fputs("       outfile - Name of executable or batch output file\n\n", stdout);
    std::fputs("If only infile is specified, it will be used for input\nand output\n", stdout);
}

void run_editor(ConfigRecord &edited) {
    build_screen(edited);
    main_menu(edited);
}

// ---- file kinds ---------------------------------------------------------------

enum NameKind { NAME_EXE, NAME_BAT, NAME_OTHER };

// The kind the name itself gives: the four characters from the first "." of its
// base name, ".exe" or ".bat" exactly in lower case.
static NameKind driver_name_kind(const std::string &name) {
    std::string base = path_base_name(name);
    size_t dot = base.find('.');
    if (dot == std::string::npos) return NAME_OTHER;
    std::string ext = base.substr(dot, 4);
    if (ext == ".exe") return NAME_EXE;
    if (ext == ".bat") return NAME_BAT;
    return NAME_OTHER;
}

// Opens a file by path. A directory is no file to read a configuration from:
// it fails the open as it would for any other reason, rather than reading as an
// empty file (a batch file's defaults) once it is open.
static FILE *driver_open(const std::string &path, const char *mode) {
    FILE *file = std::fopen(path.c_str(), mode);
    if (!file) {
        driver_errno = errno;
        return nullptr;
    }
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        driver_errno = EISDIR;
        return nullptr;
    }
    return file;
}

// The full path of a name with a default extension; false (and the message)
// when it cannot be formed.
static bool driver_full_path(const std::string &name, const char *ext, std::string &path,
                             const char *message) {
    errno = 0;
    if (path_full(path, name, ext) == 0) return true;
    driver_errno = errno != 0 ? errno : EINVAL;
    std::fputs(message, stdout);
    return false;
}

FILE *open_input(const std::string &name, FileKind &kind) {
    NameKind by_name = driver_name_kind(name);
    FILE *file = nullptr;
    if (by_name == NAME_BAT) {
        if (!(file = driver_open(name, "r"))) std::fputs("Error opening .bat input file\n", stdout);
        kind = FILE_BAT;
        return file;
    }
    if (by_name == NAME_EXE) {
        file = driver_open(name, "rb");
        if (!file) std::fputs("Error opening .exe input file\n", stdout);
    } else {
        std::string path;
        if (!driver_full_path(name, ".exe", path, "Invalid input path\n")) return nullptr;
        file = driver_open(path, "rb");
        if (!file) {
            if (!driver_full_path(name, ".bat", path, "Invalid input path\n")) return nullptr;
            if (!(file = driver_open(path, "r")))
                std::fputs("Couldn't determine input file type\n", stdout);
            kind = FILE_BAT;
            return file;
        }
    }
    if (file) {
        kind = FILE_EXE;
        viewer_name = path_base_name(name);
    }
    return file;
}

// A batch output opened for writing without cutting an existing file short.
static FILE *driver_open_batch(const std::string &path, std::string *created) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    bool is_new = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        driver_errno = errno;
        return nullptr;
    }
    FILE *file = fdopen(fd, "w");
    if (!file) {
        driver_errno = errno;
        ::close(fd);
        if (is_new) ::unlink(path.c_str());
        return nullptr;
    }
    if (is_new && created) *created = path;
    return file;
}

FILE *open_output(const std::string &name, FileKind &kind, std::string *created) {
    NameKind by_name = driver_name_kind(name);
    FILE *file = nullptr;
    if (by_name == NAME_EXE || by_name == NAME_BAT) {
        kind = by_name == NAME_EXE ? FILE_EXE : FILE_BAT;
        file = kind == FILE_EXE ? driver_open(name, "r+b") : driver_open_batch(name, created);
        if (!file)
            std::fputs(kind == FILE_EXE ? "Error opening .exe output file\n"
                                        : "Error opening .bat output file\n", stdout);
        return file;
    }
    std::string path;
    if (!driver_full_path(name, ".exe", path, "Invalid output path\n")) return nullptr;
    kind = FILE_EXE;
    if ((file = driver_open(path, "r+b"))) return file;
    if (!driver_full_path(name, ".bat", path, "Invalid output path\n")) return nullptr;
    kind = FILE_BAT;
    if (!(file = driver_open_batch(path, created))) std::fputs("Couldn't open batch output file\n", stdout);
    return file;
}

// ---- the save question ----------------------------------------------------------

bool ask_save() {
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

static void driver_print_reason(const std::string &name) {
    std::printf("%s\n%s\n\n", std::strerror(driver_errno), name.c_str());
}

static bool driver_load(const std::string &input, ConfigRecord &loaded) {
    FileKind kind;
    FILE *file = open_input(input, kind);
    if (!file) {
        driver_print_reason(input);
        print_usage();
        return false;
    }
    bool ok = load_record(file, kind, loaded);
    std::fclose(file);
    return ok;
}

static bool driver_save(const std::string &output, ConfigRecord &edited) {
    FileKind kind;
    std::string created;
    FILE *file = open_output(output, kind, &created);
    if (!file) {
        driver_print_reason(output);
        return false;
    }
    bool ok = save_record(file, kind, edited);
    if (std::fclose(file) != 0) ok = false;
    if (!ok && !created.empty()) std::remove(created.c_str());
    return ok;
}

int viewcfg_main(int argc, char **argv, const DriverTerminal &terminal) {
    win_init();
    const int names = argc - 1;
    if (names < 1 || names > 2 || argv[1][0] == '\0' || (names == 2 && argv[2][0] == '\0')) {
        print_usage();
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = names == 2 ? argv[2] : input;
    const bool same_file = names == 1;

    ConfigRecord loaded;
    if (!driver_load(input, loaded)) return 1;
    ConfigRecord edited = loaded;
    if (edited.color_mode == 0) edited.color_mode = 1;

    if (!terminal.available) {
        std::printf("%s\n", TTY_NO_TERMINAL);
        return 1;
    }
    std::fflush(stdout);
    run_editor(edited);
    const bool yes = (record_differs(loaded, edited) || !same_file) && ask_save();
    region_clear(' ', 0x07);
    if (terminal.release) terminal.release();
    if (!yes) return 0;
    return driver_save(output, edited) ? 0 : 1;
}
