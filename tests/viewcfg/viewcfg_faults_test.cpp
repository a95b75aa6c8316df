// Faults from outside viewcfg: saving into an executable it may not write, into
// a batch file in a directory it may not write, and into an executable that ends
// inside its block. Each run must say what failed, end non-zero and leave the
// target file as it was. viewcfg's driver runs in a child process on the
// headless screen; a run that needs permission bits to fail goes as the
// unprivileged user when the tests run as root, and is skipped when that is not
// possible.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "tests/support/test_files.h"
#include "viewcfg/driver.h"
#include "viewerconf/config_record.h"

namespace {

using test_files::read_file;
using test_files::run_child;
using test_files::RunResult;
using test_files::write_file;

// A fresh directory per test that the unprivileged user can pass through.
struct WorkDir : test_files::OpenWorkDir {
    WorkDir() : OpenWorkDir("viewcfg_faults") {}
};

const uint16_t KEY_Y = 0x1579;

// viewcfg with two names on the headless screen: past the opening notice, out
// of the menu bar, "y" to the save question.
RunResult run_viewcfg(const std::string &dir, const std::string &in, const std::string &out, bool drop_root) {
    return run_child(dir, drop_root, [&] {
        headless_reset();
        headless_keys({KEY_SPACE, KEY_ALT_X, KEY_Y});
        std::vector<std::string> args{"viewcfg", in, out};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return viewcfg_main(3, argv.data(), DriverTerminal{});
    });
}

const char DEFAULT_LINE[] = "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1\r\n";

// A viewer executable: an MZ header, filler, the block at 256, a tail.
std::string viewer_image(size_t tail) {
    std::string image(256, '\x90');
    image[0] = 'M';
    image[1] = 'Z';
    image.append(reinterpret_cast<const char *>(default_block), CONFIG_RECORD_SIZE);
    image.append(tail, '\x90');
    return image;
}

TEST(ViewcfgFaults, SaveIntoAnExecutableThatCannotBeWritten) {
    NEED_UNPRIVILEGED();
    WorkDir dir;
    write_file(dir / "viewer.bat", DEFAULT_LINE);
    const std::string image = viewer_image(300);
    write_file(dir / "cardview.exe", image);
    ASSERT_EQ(::chmod((dir / "cardview.exe").c_str(), 0444), 0);
    RunResult r = run_viewcfg(dir.path, "viewer.bat", "cardview.exe", true);
    EXPECT_EQ(r.out, "Error opening .exe output file\nPermission denied\ncardview.exe\n\n");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(read_file(dir / "cardview.exe"), image);
}

TEST(ViewcfgFaults, SaveIntoABatchFileInADirectoryThatCannotBeWritten) {
    NEED_UNPRIVILEGED();
    WorkDir dir;
    write_file(dir / "cardview.exe", viewer_image(300));
    ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0755), 0);
    const std::string old_line = "oldview -m %1\r\n";
    write_file(dir / "ro/old.bat", old_line);
    ASSERT_EQ(::chmod((dir / "ro/old.bat").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
    struct Case {
        const char *out;
        std::string printed;
    } cases[] = {
        {"ro/new.bat", "Error opening .bat output file\nPermission denied\nro/new.bat\n\n"},
        {"ro/new", "Couldn't open batch output file\nPermission denied\nro/new\n\n"},
        {"ro/old.bat", "Error opening .bat output file\nPermission denied\nro/old.bat\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        RunResult r = run_viewcfg(dir.path, "cardview.exe", c.out, true);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_NE(r.status, 0);
    }
    EXPECT_FALSE(test_files::path_exists(dir / "ro/new.bat"));
    EXPECT_EQ(read_file(dir / "ro/old.bat"), old_line);
}

TEST(ViewcfgFaults, SaveIntoAnExecutableThatEndsInsideItsBlock) {
    WorkDir dir;
    write_file(dir / "viewer.bat", DEFAULT_LINE);
    // The marker 214, 100 and 6 bytes before the end: no whole block follows it.
    for (size_t behind : {size_t{214}, size_t{100}, size_t{6}}) {
        SCOPED_TRACE(behind);
        std::string image = viewer_image(0);
        image.resize(256 + behind);
        write_file(dir / "short.exe", image);
        RunResult r = run_viewcfg(dir.path, "viewer.bat", "short.exe", false);
        EXPECT_EQ(r.out, "Error: couldn't find configuration data in EXE output file\n");
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(read_file(dir / "short.exe"), image);
    }
}

}  // namespace
