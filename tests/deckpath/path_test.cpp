// Path utilities in both forms: the drive form through a test host with drives
// A: to C:, the POSIX form through a fixed current directory and through the
// system host with a real, long working directory.
#include "deckpath/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <unistd.h>
#include <sys/stat.h>


namespace {

// A machine with drives: the current drive is C:, each known drive has its
// current directory.
struct DriveHost {
    std::map<int, std::string> dirs{{1, ""}, {2, "DOCS\\OLD"}, {3, "WORK"}};
    int current = 3;
    PathHost host{
        PathStyle::drive,
        [this](int drive, std::string &dir) {
            auto it = dirs.find(drive);
            if (it == dirs.end())
                return false;
            dir = it->second;
            return true;
        },
        [this](std::string &dir) {
            auto it = dirs.find(current);
            if (it == dirs.end())
                return false;
            dir = std::string{static_cast<char>('A' + current - 1), ':', '\\'} + it->second;
            return true;
        },
    };
};

struct PosixHost {
    std::string cwd = "/home/ann/work";
    PathHost host{PathStyle::posix, nullptr, [this](std::string &dir) {
                      if (cwd.empty())
                          return false;
                      dir = cwd;
                      return true;
                  }};
};

// Installs a host for one test and puts the system host back afterwards.
class HostGuard {
  public:
    explicit HostGuard(const PathHost &host) { path_set_host(&host); }
    ~HostGuard() { path_set_host(nullptr); }
};

struct FullCase {
    const char *in;
    bool ok;
    const char *out;
};

void check_full(const FullCase *cases, size_t n, const char *ext) {
    for (size_t i = 0; i < n; ++i) {
        std::string out = "stale";
        EXPECT_EQ(path_full(out, cases[i].in, ext), cases[i].ok) << cases[i].in;
        EXPECT_EQ(out, cases[i].out) << cases[i].in;
    }
}

TEST(PathDriveForm, Full) {
    DriveHost d;
    HostGuard guard(d.host);
    const FullCase cases[] = {
        {"FILE", true, "C:\\WORK\\FILE.txt"},
        {"FILE.DOC", true, "C:\\WORK\\FILE.DOC"},
        {"FILE.", true, "C:\\WORK\\FILE."},
        {".\\FILE", true, "C:\\WORK\\FILE.txt"},
        {"SUB\\..\\FILE", true, "C:\\WORK\\FILE.txt"},
        {"..\\FILE", true, "C:\\FILE.txt"},
        {"..\\..\\FILE", false, ""},
        // Dots inside a name, or at its start, are part of the name; only a
        // whole ".." goes up, and a path ending with it names no file.
        {"..FILE", true, "C:\\WORK\\..FILE"},
        {"MY..NOTES.TXT", true, "C:\\WORK\\MY..NOTES.TXT"},
        {"SUB..\\FILE", true, "C:\\WORK\\SUB..\\FILE.txt"},
        {"...\\FILE", true, "C:\\WORK\\...\\FILE.txt"},
        {"SUB\\..", false, ""},
        {"SUB\\..\\..\\..FILE", true, "C:\\..FILE"},
        {"\\DATA\\FILE", true, "C:\\DATA\\FILE.txt"},
        {"\\..\\FILE", false, ""},
        {"V1.0\\FILE", true, "C:\\WORK\\V1.0\\FILE.txt"},
        {"V1.\\FILE", true, "C:\\WORK\\V1.\\FILE.txt"},  // a trailing dot of a name stays
        {"b:FILE", true, "b:\\DOCS\\OLD\\FILE.txt"},     // the drive letter as typed
        {"B:..\\FILE", true, "B:\\DOCS\\FILE.txt"},
        {"B:\\FILE", true, "B:\\FILE.txt"},
        {"A:FILE", true, "A:\\FILE.txt"},
        {"A:..\\FILE", false, ""},                  // above the root of A:
        {"Q:FILE", false, ""},                      // a drive the host does not know
    };
    check_full(cases, std::size(cases), ".txt");
}

TEST(PathDriveForm, RootAsCurrentDirectory) {
    DriveHost d;
    d.current = 1;
    HostGuard guard(d.host);
    const FullCase cases[] = {
        {"FILE", true, "A:\\FILE.exe"},
        {"..\\FILE", false, ""},
        {"SUB\\..\\..\\FILE", false, ""},
    };
    check_full(cases, std::size(cases), ".exe");
}

TEST(PathDriveForm, CurrentDirectoryNotReported) {
    DriveHost d;
    d.current = 5;  // the host knows no drive E:
    HostGuard guard(d.host);
    std::string out;
    EXPECT_EQ(path_full(out, "FILE", ".txt"), false);
    EXPECT_EQ(path_full(out, "B:FILE", ".txt"), true);  // a named drive does not ask for it
    EXPECT_EQ(out, "B:\\DOCS\\OLD\\FILE.txt");
}

TEST(PathDriveForm, NamesAndExtensions) {
    DriveHost d;
    HostGuard guard(d.host);
    const struct {
        const char *path, *base;
    } bases[] = {
        {"C:\\WORK\\FILE.TXT", "FILE.TXT"},
        {"A:FILE", "A:FILE"},
        {"\\FILE", "\\FILE"},  // the first character is never looked at
        {"\\\\FILE", "FILE"},
        {"FILE", "FILE"},
        {"C:\\WORK\\", ""},
        {"", ""},
    };
    for (const auto &c : bases)
        EXPECT_EQ(path_base_name(c.path), c.base) << c.path;

    const struct {
        const char *path, *out;
    } exts[] = {
        {"C:\\V1.0\\FILE", "C:\\V1.0\\FILE.bat"},  // a separator forgets the dot
        {"C:\\WORK\\FILE.EXE", "C:\\WORK\\FILE.EXE"},
        {"FILE.", "FILE."},
        {"C:/V1.0/FILE", "C:/V1.0/FILE"},  // '/' is no separator in this form
    };
    for (const auto &c : exts) {
        std::string p = c.path;
        EXPECT_EQ(path_default_ext(p, ".bat"), c.out);
    }

    std::string p = "C:\\DOCS\\HELP.TXT";
    EXPECT_EQ(path_replace_name(p, "HELP", ".dck"), "C:\\DOCS\\HELP.dck");
    p = "A:OLD";
    EXPECT_EQ(path_replace_name(p, "NEW.BAT", ".exe"), "NEW.BAT");
}

TEST(PathPosixForm, Full) {
    PosixHost h;
    HostGuard guard(h.host);
    const FullCase cases[] = {
        {"help", true, "/home/ann/work/help.txt"},
        {"help.src", true, "/home/ann/work/help.src"},
        {"help.", true, "/home/ann/work/help."},
        {"./help", true, "/home/ann/work/help.txt"},
        {"sub/../help", true, "/home/ann/work/help.txt"},
        {"../../../help", true, "/help.txt"},
        {"../../../../help", false, ""},
        {"..help", true, "/home/ann/work/..help"},
        {"my..notes.txt", true, "/home/ann/work/my..notes.txt"},
        {"old../..help/x..", true, "/home/ann/work/old../..help/x.."},
        {"sub/..", false, ""},
        {"..", false, ""},
        {"/data/help", true, "/data/help.txt"},
        {"/../help", false, ""},
        {"v1.0/help", true, "/home/ann/work/v1.0/help.txt"},
        {"v1./help", true, "/home/ann/work/v1./help.txt"},
        {".hidden/help", true, "/home/ann/work/.hidden/help.txt"},
        {"b:help", true, "/home/ann/work/b:help.txt"},  // no drives here
        {"a\\b", true, "/home/ann/work/a\\b.txt"},        // nor backslashes
    };
    check_full(cases, std::size(cases), ".txt");
}

TEST(PathPosixForm, CurrentDirectoryMustBeAbsolute) {
    for (const char *cwd : {"", "(unreachable)/home", "relative/dir"}) {
        PosixHost h;
        h.cwd = cwd;
        HostGuard guard(h.host);
        std::string out = "stale";
        EXPECT_EQ(path_full(out, "help", ".txt"), false) << cwd;
        EXPECT_EQ(out, "") << cwd;
        EXPECT_EQ(path_full(out, "/abs/help", ".txt"), false) << cwd;
    }
}

// A colon is part of a name here: stepping up over a directory that holds one
// is no step above the root.
TEST(PathPosixForm, ColonInADirectoryName) {
    PosixHost h;
    h.cwd = "/srv/a:b";
    HostGuard guard(h.host);
    const FullCase cases[] = {
        {"../help", true, "/srv/help.txt"},
        {"c:d/../help", true, "/srv/a:b/help.txt"},
        {"../../help", true, "/help.txt"},
        {"../../../help", false, ""},
    };
    check_full(cases, std::size(cases), ".txt");
}

TEST(PathPosixForm, RootAsCurrentDirectory) {
    PosixHost h;
    h.cwd = "/";
    HostGuard guard(h.host);
    const FullCase cases[] = {
        {"help", true, "/help.txt"},
        {"../help", false, ""},
    };
    check_full(cases, std::size(cases), ".txt");
}

TEST(PathPosixForm, LongPathsAreNotCut) {
    std::string deep = "/";
    for (int i = 0; i < 40; ++i)
        deep += "directory" + std::to_string(i) + "/";  // about 470 characters
    PosixHost h;
    h.cwd = deep.substr(0, deep.size() - 1);
    HostGuard guard(h.host);
    std::string out;
    ASSERT_EQ(path_full(out, "help", ".txt"), true);
    EXPECT_EQ(out, deep + "help.txt");
    ASSERT_EQ(path_full(out, "../help", ".txt"), true);
    EXPECT_EQ(out, deep.substr(0, deep.size() - 12) + "help.txt");  // "directory39/" dropped
    ASSERT_EQ(path_full(out, deep + "sub/./../help", ".txt"), true);
    EXPECT_EQ(out, deep + "help.txt");
}

TEST(PathPosixForm, NamesAndExtensions) {
    PosixHost h;
    HostGuard guard(h.host);
    const struct {
        const char *path, *base;
    } bases[] = {
        {"/home/ann/help.txt", "help.txt"},
        {"/help.txt", "help.txt"},  // a file at the root still loses its separator
        {"help.txt", "help.txt"},
        {"/home/", ""},
        {"a\\b", "a\\b"},
    };
    for (const auto &c : bases)
        EXPECT_EQ(path_base_name(c.path), c.base) << c.path;

    std::string p = "/v1.0/cardview";
    EXPECT_EQ(path_default_ext(p, ".exe"), "/v1.0/cardview.exe");
    p = "/home/ann/help.txt";
    EXPECT_EQ(path_replace_name(p, "other", ".dck"), "/home/ann/other.dck");
}

TEST(PathPosixForm, OutputMayBeTheInput) {
    PosixHost h;
    HostGuard guard(h.host);
    std::string s = "sub/../help";
    ASSERT_EQ(path_full(s, s, ".txt"), true);
    EXPECT_EQ(s, "/home/ann/work/help.txt");
}

// The system host answers from the process's working directory, however long.
TEST(PathSystemHost, FollowsTheRealWorkingDirectory) {
    ASSERT_EQ(&path_host(), &path_system_host());
    char tmpl[] = "/tmp/path_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string deep = tmpl;
    std::vector<std::string> made;
    for (int i = 0; i < 30; ++i) {
        deep += "/long_directory_name_" + std::to_string(i);
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
        made.push_back(deep);
    }
    ASSERT_GT(deep.size(), 600u);
    std::string old(4096, '\0');
    ASSERT_NE(getcwd(old.data(), old.size()), nullptr);
    old.resize(old.find('\0'));
    ASSERT_EQ(chdir(deep.c_str()), 0);

    std::string out;
    bool ok = path_full(out, "help", ".txt");
    std::string up;
    bool ok_up = path_full(up, "../help", ".txt");

    EXPECT_EQ(chdir(old.c_str()), 0);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        rmdir(it->c_str());
    rmdir(tmpl);

    ASSERT_TRUE(ok);
    EXPECT_EQ(out, deep + "/help.txt");
    ASSERT_TRUE(ok_up);
    EXPECT_EQ(up, made[made.size() - 2] + "/help.txt");
}

}  // namespace
