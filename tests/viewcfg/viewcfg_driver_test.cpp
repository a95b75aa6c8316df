// The viewcfg driver on the headless screen: usage, file kinds decided from the
// names (the last extension, executables without one), files that are not
// regular files, the output checked before the editor, the load and save
// messages, the save question, and the default block found in the built
// program and in the sample viewer executable.
#include "viewcfg/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "screen/headless.h"
#include "tests/support/test_files.h"
#include "screen/keyboard.h"
#include "screen/tty_backend.h"
#include "screen/window.h"
#include "viewerconf/batch.h"

namespace fs = std::filesystem;

namespace {

const char USAGE[] =
    "Lanternleaf Configuration Program V2.0\n"
    "Usage: viewcfg <infile> <outfile>\n\n"
    "Where: infile  - Name of executable or batch input file\n"
    "       outfile - Name of executable or batch output file\n\n"
    "If only infile is specified, it will be used for input\nand output\n";

const char DEFAULT_LINE[] = "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1\r\n";

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string &path) {
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

void write_file(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const std::string &path, const std::string &text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

// A viewer executable: an MZ header, filler, the block at 256, a tail.
Bytes viewer_image(const ConfigRecord &r) {
    Bytes image(600, 0x90);
    image[0] = 'M';
    image[1] = 'Z';
    record_encode(r, image.data() + 256);
    return image;
}

ConfigRecord block_at_256(const std::string &path) {
    Bytes b = read_file(path);
    ConfigRecord r;
    EXPECT_GE(b.size(), 256u + CONFIG_RECORD_SIZE);
    if (b.size() >= 256u + CONFIG_RECORD_SIZE) record_decode(b.data() + 256, r);
    return r;
}

// Each test runs in a fresh directory of its own, on the headless screen.
struct DriverTest : ::testing::Test {
    fs::path old_dir, dir;

    void SetUp() override {
        old_dir = fs::current_path();
        char name[] = "/tmp/viewcfg_driverXXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        fs::current_path(dir);
        headless_reset();
    }
    void TearDown() override {
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }

    // Runs viewcfg with the arguments and the keys; returns what it printed. A run
    // that loads its input passes the editor first: a key for the opening notice,
    // then ALT-X at the menu bar.
    std::string run(std::initializer_list<const char *> args, std::initializer_list<uint16_t> keys,
                    int *status = nullptr, bool editor = true) {
        std::vector<char *> argv{const_cast<char *>("viewcfg")};
        for (const char *a : args) argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        if (editor) headless_keys({KEY_SPACE, KEY_ALT_X});
        headless_keys(keys);
        ::testing::internal::CaptureStdout();
        int result = viewcfg_main(static_cast<int>(argv.size()) - 1, argv.data(), DriverTerminal{});
        std::string printed = ::testing::internal::GetCapturedStdout();
        if (status) *status = result;
        EXPECT_TRUE(headless().keys.empty()) << "keys left over";
        return printed;
    }
};

const uint16_t KEY_Y = 0x1579, KEY_CAPITAL_Y = 0x1559, KEY_N = 0x316E;

TEST_F(DriverTest, UsageText) {
    const std::string empty;
    for (auto args : {std::vector<const char *>{}, std::vector<const char *>{"a", "b", "c"},
                      std::vector<const char *>{""}, std::vector<const char *>{"a.exe", ""}}) {
        SCOPED_TRACE(args.size());
        std::vector<char *> argv{const_cast<char *>("viewcfg")};
        for (const char *a : args) argv.push_back(const_cast<char *>(a));
        ::testing::internal::CaptureStdout();
        int status = viewcfg_main(static_cast<int>(argv.size()), argv.data(), DriverTerminal{});
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), USAGE);
        EXPECT_NE(status, 0);
    }
}

TEST_F(DriverTest, InputThatCannotBeOpened) {
    write_text("VIEW.BAT", "cardview -s\r\n");
    for (const char *folder : {"folder.bat", "folder.exe"}) fs::create_directory(folder);
    struct Case {
        const char *name;
        std::string printed;
    } cases[] = {
        {"gone.exe", "Error opening .exe input file\nNo such file or directory\ngone.exe\n\n"},
        {"gone.bat", "Error opening .bat input file\nNo such file or directory\ngone.bat\n\n"},
        {"gone", "Couldn't determine input file type\nNo such file or directory\ngone\n\n"},
        {"gone.txt", "Couldn't determine input file type\nNo such file or directory\ngone.txt\n\n"},
        // A capital extension is no kind by name: opened as an executable under
        // its own name, it holds no block.
        {"VIEW.BAT", "Can't find configuration data in EXE input file"},
        // A directory cannot be opened as an input of either kind.
        {"folder.bat", "Error opening .bat input file\nIs a directory\nfolder.bat\n\n"},
        {"folder.exe", "Error opening .exe input file\nIs a directory\nfolder.exe\n\n"},
        {"folder", "Couldn't determine input file type\nIs a directory\nfolder\n\n"},
        // The name as given, its control bytes (C0, DEL, C1) shown as \xNN.
        {"gone\x1b]0;owned\x07\x9b.bat",
         "Error opening .bat input file\nNo such file or directory\ngone\\x1B]0;owned\\x07\\x9B.bat\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string printed = run({c.name}, {}, &status, false);
        EXPECT_EQ(printed, c.printed + (c.printed.back() == '\n' ? USAGE : ""));
        EXPECT_EQ(status, 1);
    }
}

TEST_F(DriverTest, LoadFailureAsksNothing) {
    write_file("broken.exe", Bytes(400, 'x'));
    write_text("bad.bat", "cardview -s -Z\n");
    int status = 0;
    EXPECT_EQ(run({"broken.exe", "out.bat"}, {}, &status, false), "Can't find configuration data in EXE input file");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(run({"bad.bat", "out.bat"}, {}, &status, false), "Invalid batch file format at argument 2\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists("out.bat"));
}

TEST_F(DriverTest, OneFileUnchangedIsNotAsked) {
    ConfigRecord r = default_record;
    r.color_mode = 1;
    const Bytes image = viewer_image(r);
    write_file("view.exe", image);
    int status = 1;
    EXPECT_EQ(run({"view.exe"}, {}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("view.exe"), image);
    // The screen is cleared to blanks in 07h.
    EXPECT_EQ(headless_chars(0, 24, 80), std::string(80, ' '));
    EXPECT_EQ(headless_attr(0, 24), 0x07);
}

TEST_F(DriverTest, OneFileChangedIsAskedAndWrittenInPlace) {
    // color_mode 0 counts as a change: it becomes 1 for editing.
    const Bytes image = viewer_image(default_record);
    for (uint16_t key : {KEY_Y, KEY_CAPITAL_Y}) {
        write_file("view.exe", image);
        int status = 1;
        EXPECT_EQ(run({"view.exe"}, {key}, &status), "EXE output file successfully updated\n");
        EXPECT_EQ(status, 0);
        ConfigRecord want = default_record;
        want.color_mode = 1;
        want.style |= STYLE_FIXED;
        ConfigRecord got = block_at_256("view.exe");
        uint8_t a[CONFIG_RECORD_SIZE], b[CONFIG_RECORD_SIZE];
        record_encode(got, a);
        record_encode(want, b);
        EXPECT_EQ(0, std::memcmp(a, b, CONFIG_RECORD_SIZE));
        EXPECT_EQ(read_file("view.exe").size(), image.size());
    }
    write_file("view.exe", image);
    int status = 1;
    EXPECT_EQ(run({"view.exe"}, {KEY_N}, &status), "");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("view.exe"), image);
}

// The headless backend, keeping a copy of the page as it stood when a key was read.
struct PageAtKey : HeadlessBackend {
    std::vector<uint8_t> page;
    int col = -1, row = -1;
    uint16_t key_read() override {
        page = headless_page();
        int c, r;
        platform_get_cursor(active_page(), &c, &r);
        col = c;
        row = r;
        return HeadlessBackend::key_read();
    }
};

TEST_F(DriverTest, SaveQuestionOnRow24) {
    PageAtKey backend;
    platform_set_backend(&backend);
    backend.keys = {KEY_Y};
    EXPECT_TRUE(driver_ask_save());
    ASSERT_EQ(backend.page.size(), 4000u);
    std::string row, attrs;
    for (int col = 0; col < 80; ++col) {
        row += static_cast<char>(backend.page[24 * 160 + 2 * col]);
        attrs += backend.page[24 * 160 + 2 * col + 1] == 0x70 ? '.' : 'x';
    }
    EXPECT_EQ(row, "Save changes (y/n) ?" + std::string(60, ' '));
    EXPECT_EQ(attrs, std::string(80, '.'));
    EXPECT_EQ(backend.col, 20);
    EXPECT_EQ(backend.row, 24);
    // The key is echoed behind the question.
    EXPECT_EQ(headless_chars(0, 24, 22), "Save changes (y/n) ?y ");
    for (uint16_t key : {KEY_N, KEY_ESC, KEY_ENTER, static_cast<uint16_t>(0x1500)}) {
        backend.keys = {key};
        EXPECT_FALSE(driver_ask_save()) << std::hex << key;
    }
    platform_set_backend(nullptr);
}

TEST_F(DriverTest, ExecutableToNewBatchFile) {
    ConfigRecord r = default_record;
    r.color_mode = 1;
    write_file("view.exe", viewer_image(r));
    // Nothing changed, but a separate output is always asked for.
    int status = 1;
    EXPECT_EQ(run({"view.exe", "conv"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(status, 0);
    // The viewer name is the input's base name as typed.
    EXPECT_EQ(read_text("conv.bat"), "view.exe" + std::string(DEFAULT_LINE).substr(8));
    EXPECT_FALSE(fs::exists("conv"));
}

TEST_F(DriverTest, BatchToExistingExecutableWithoutExtension) {
    write_text("in.bat", "myview -m -nm -s -k 30 4 -h 40 -n 7 guide.dck\r\n");
    ConfigRecord odd = default_record;
    odd.mono_colors[0] = 0x55;
    odd.reserved[0] = 0x66;
    write_file("target.exe", viewer_image(odd));
    int status = 1;
    EXPECT_EQ(run({"in.bat", "target"}, {KEY_Y}, &status), "EXE output file successfully updated\n");
    EXPECT_EQ(status, 0);
    ConfigRecord got = block_at_256("target.exe");
    EXPECT_EQ(got.color_mode, 2);
    EXPECT_EQ(got.mouse_mode, 0);
    EXPECT_EQ(got.card_number, 7);
    EXPECT_EQ(got.context_mode, 0);
    EXPECT_STREQ(got.deck_name, "guide.dck");
    // The carried fields come from the default block.
    EXPECT_EQ(got.mono_colors, default_record.mono_colors);
    EXPECT_EQ(0, std::memcmp(got.reserved, default_record.reserved, 2));
}

TEST_F(DriverTest, NameWithoutExtensionFindsTheBatchFile) {
    write_text("setup.bat", "view -h 50\n");
    int status = 1;
    EXPECT_EQ(run({"setup", "copy.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text("copy.bat"),
              "view -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 50 -r -d 0 %1\r\n");
    // A capital ".EXE" input is opened under its own name as an executable.
    ConfigRecord r = default_record;
    r.history = 77;
    write_file("VIEW.EXE", viewer_image(r));
    EXPECT_EQ(run({"VIEW.EXE", "copy.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(read_text("copy.bat").substr(0, 12), "VIEW.EXE -a ");
    EXPECT_NE(read_text("copy.bat").find(" -h 77 "), std::string::npos);
}

// An output that cannot be saved to stops the run before the editing screen,
// so that no edits are lost: the editor reads no key and the status is 1.
TEST_F(DriverTest, OutputProblemsStopTheRunBeforeTheEditor) {
    write_text("in.bat", "cardview\r\n");
    fs::create_directory("sub");
    write_file("noblock.exe", Bytes(700, 'x'));
    Bytes cut = viewer_image(default_record);
    cut.resize(256 + CONFIG_RECORD_SIZE - 1);
    write_file("cut.exe", cut);
    const std::string no_block = "Error: couldn't find configuration data in EXE output file\n";
    struct Case {
        const char *name;
        std::string printed;
    } cases[] = {
        {"missing.exe", "Error opening .exe output file\nNo such file or directory\nmissing.exe\n\n"},
        {"noblock.exe", no_block},
        {"noblock", no_block},
        {"cut.exe", no_block},
        {"nodir/out.bat", "Error opening .bat output file\nNo such file or directory\nnodir/out.bat\n\n"},
        {"nodir/out", "Couldn't open batch output file\nNo such file or directory\nnodir/out\n\n"},
        {"sub/../../../../../../../../../../../../../../../../../../../../../../../../../../../../../out",
         "Invalid output path\nInvalid argument\n"
         "sub/../../../../../../../../../../../../../../../../../../../../../../../../../../../../../out\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        EXPECT_EQ(run({"in.bat", c.name}, {}, &status, false), c.printed);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(headless_chars(0, 24, 80), std::string(80, ' ')) << "the editing screen was shown";
    }
    EXPECT_FALSE(fs::exists("missing.exe"));
    EXPECT_EQ(read_file("noblock.exe"), Bytes(700, 'x'));
    EXPECT_EQ(read_file("cut.exe"), cut);
    // A context the viewer starts by that no batch line can carry, from an
    // executable's block, is refused as the deck and viewer names are.
    ConfigRecord by_context = default_record;
    by_context.context_mode = CONTEXT_STRING;
    std::strcpy(by_context.context, "a$(id)");
    write_file("ctx.exe", viewer_image(by_context));
    {
        int status = 0;
        EXPECT_EQ(run({"ctx.exe", "out.bat"}, {}, &status, false),
                  "Batch output file not written: the context holds white space, a control character or one of "
                  "& | < > ^ \" % ; ` $ ( ) ' \\ * ? [ ] ~ # ! { }\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(headless_chars(0, 24, 80), std::string(80, ' ')) << "the editing screen was shown";
        EXPECT_FALSE(fs::exists("out.bat"));
    }
    // One name is input and output: a read-only executable stops the run too.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), "busy.exe");
    int status = 0;
    EXPECT_EQ(run({"busy.exe"}, {}, &status, false), "Error opening .exe output file\nText file busy\nbusy.exe\n\n");
    EXPECT_EQ(status, 1);
    // An output executable is never created, also when the question is answered no.
    write_file("view.exe", viewer_image(default_record));
    EXPECT_EQ(run({"in.bat", "view.exe"}, {KEY_N}, &status), "");
    EXPECT_EQ(status, 0);
    // The check leaves no batch file behind: the save makes it.
    EXPECT_EQ(run({"in.bat", "new.bat"}, {KEY_N}, &status), "");
    EXPECT_FALSE(fs::exists("new.bat"));
    EXPECT_EQ(run({"in.bat", "new"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_TRUE(fs::exists("new.bat"));
}

TEST_F(DriverTest, UnwritableExecutableGivesTheSystemReason) {
    write_text("in.bat", "cardview\r\n");
    // The running program cannot be opened for update.
    fs::create_symlink(fs::read_symlink("/proc/self/exe"), "busy.exe");
    int status = 0;
    EXPECT_EQ(run({"in.bat", "busy.exe"}, {}, &status, false),
              "Error opening .exe output file\nText file busy\nbusy.exe\n\n");
    EXPECT_EQ(status, 1);
    if (geteuid() == 0) return;  // root opens read-only files for writing
    write_file("ro.exe", viewer_image(default_record));
    fs::permissions("ro.exe", fs::perms::owner_read);
    EXPECT_EQ(run({"in.bat", "ro.exe"}, {}, &status, false),
              "Error opening .exe output file\nPermission denied\nro.exe\n\n");
    EXPECT_EQ(status, 1);
}

const char UNSAFE_DECK[] =
    "Batch output file not written: the deck name holds white space, a control character or one of "
    "& | < > ^ \" % ; ` $ ( ) ' \\ * ? [ ] ~ # ! { }\n";

// A deck name that a batch line cannot carry is found before the editor (the
// editor cannot change it); an existing batch file stays as it was and a new
// one is not made.
TEST_F(DriverTest, RefusedBatchLineLeavesTheOutputAlone) {
    ConfigRecord r = default_record;
    std::strcpy(r.deck_name, "a;b.dck");
    write_file("view.exe", viewer_image(r));
    write_text("old.bat", "keep this\r\nand this\r\n");
    int status = 0;
    EXPECT_EQ(run({"view.exe", "old.bat"}, {}, &status, false), UNSAFE_DECK);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_text("old.bat"), "keep this\r\nand this\r\n");
    EXPECT_EQ(run({"view.exe", "fresh"}, {}, &status, false), UNSAFE_DECK);
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists("fresh.bat"));
    // Into an executable the same deck name goes as it is.
    write_file("other.exe", viewer_image(default_record));
    EXPECT_EQ(run({"view.exe", "other.exe"}, {KEY_Y}, &status), "EXE output file successfully updated\n");
    EXPECT_STREQ(block_at_256("other.exe").deck_name, "a;b.dck");
}

// The kind comes from the last extension of the base name, compared whole.
TEST_F(DriverTest, KindFromTheLastExtension) {
    const Bytes data(3893, 'q');
    write_file("data.battery.csv", data);
    write_file("data.batx", data);
    write_text("in.bat", "cardview -h 40\r\n");
    int status = 0;
    // Not batch files: tried as executables under their own names, they hold no block.
    for (const char *name : {"data.battery.csv", "data.batx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run({"in.bat", name}, {}, &status, false),
                  "Error: couldn't find configuration data in EXE output file\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(read_file(name), data);
        EXPECT_EQ(run({name}, {}, &status, false), "Can't find configuration data in EXE input file");
    }
    // An executable, updated in place rather than cut to a batch line.
    const Bytes image = viewer_image(default_record);
    write_file("tool.bat.exe", image);
    EXPECT_EQ(run({"in.bat", "tool.bat.exe"}, {KEY_Y}, &status), "EXE output file successfully updated\n");
    EXPECT_EQ(read_file("tool.bat.exe").size(), image.size());
    EXPECT_EQ(block_at_256("tool.bat.exe").history, 40);
    // And a batch file whose earlier extension is ".exe" is one.
    write_text("run.exe.bat", "cardview -h 60\r\n");
    EXPECT_EQ(run({"run.exe.bat", "out.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_NE(read_text("out.bat").find(" -h 60 "), std::string::npos);
    // With one dot, as on DOS, nothing changed.
    EXPECT_EQ(run({"tool.bat.exe", "plain.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(read_text("plain.bat").substr(0, 16), "tool.bat.exe -a ");
}

// Executables here have no extension: a name without one whose ".exe" form
// does not exist is the executable of that name when it is a regular file.
TEST_F(DriverTest, ExecutableWithoutExtension) {
    fs::create_directory("bin");
    ConfigRecord r = default_record;
    r.history = 33;
    write_file("bin/cardview", viewer_image(r));
    int status = 1;
    EXPECT_EQ(run({"bin/cardview", "copy.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text("copy.bat").substr(0, 12), "cardview -a ");
    EXPECT_NE(read_text("copy.bat").find(" -h 33 "), std::string::npos);
    // As an output it is updated in place; no "cardview.bat" is made.
    write_text("in.bat", "cardview -h 44\r\n");
    EXPECT_EQ(run({"in.bat", "bin/cardview"}, {KEY_Y}, &status), "EXE output file successfully updated\n");
    EXPECT_EQ(block_at_256("bin/cardview").history, 44);
    EXPECT_FALSE(fs::exists("bin/cardview.bat"));
    // The ".exe" form, when it exists, comes first.
    ConfigRecord other = default_record;
    other.history = 55;
    write_file("bin/cardview.exe", viewer_image(other));
    EXPECT_EQ(run({"bin/cardview", "copy.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_NE(read_text("copy.bat").find(" -h 55 "), std::string::npos);
    // A directory of the name is no executable: its ".bat" form is found.
    fs::create_directory("setup");
    write_text("setup.bat", "view -h 66\r\n");
    EXPECT_EQ(run({"setup", "copy.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(read_text("copy.bat").substr(0, 8), "view -a ");
}

// A name without an extension is an executable only when it is one: an ELF,
// MZ or "#!" file, or one with the execute permission. A text file that holds
// the marker and a block's worth of bytes after it is neither, and is refused
// as an input and as an output, untouched.
TEST_F(DriverTest, ExtensionlessFileIsAnExecutableOnlyWhenItIsOne) {
    ConfigRecord r = default_record;
    r.history = 33;
    const Bytes image = viewer_image(r);
    const auto text_with_block = [&](const std::string &start) {
        Bytes text(start.begin(), start.end());
        text.insert(text.end(), image.begin() + 256, image.begin() + 256 + CONFIG_RECORD_SIZE);
        const std::string end = "\nThe end of my notes.\n";
        text.insert(text.end(), end.begin(), end.end());
        return text;
    };
    const std::string refused = "Not an executable: no execute permission and no executable file format\n";
    write_file("notes", text_with_block("Dear diary, the viewer's marker: "));
    const Bytes notes = read_file("notes");
    int status = 0;
    EXPECT_EQ(run({"notes", "copy.bat"}, {}, &status, false),
              "Couldn't determine input file type\n" + refused + "notes\n\n" + USAGE);
    EXPECT_EQ(status, 1);
    write_text("in.bat", "cardview -h 44\r\n");
    EXPECT_EQ(run({"in.bat", "notes"}, {}, &status, false),
              "Couldn't open batch output file\n" + refused + "notes\n\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read_file("notes"), notes);
    EXPECT_FALSE(fs::exists("notes.bat"));
    EXPECT_FALSE(fs::exists("copy.bat"));

    // What makes a file an executable: its format or its permission.
    struct Case {
        const char *name;
        std::string start;
        mode_t mode;
    } cases[] = {
        {"elf", "\x7f" "ELF", 0644},
        {"mz", "MZ", 0644},
        {"script", "#!/bin/sh\n", 0644},
        {"runnable", "any text ", 0744},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.name, text_with_block(c.start));
        ASSERT_EQ(::chmod(c.name, c.mode), 0);
        EXPECT_EQ(run({"in.bat", c.name}, {KEY_Y}, &status), "EXE output file successfully updated\n");
        EXPECT_EQ(status, 0);
    }
}

// Files that are not regular files are refused before anything is read or
// written, with the reason; none of them holds the run up (a FIFO without a
// writer, /dev/zero read for ever). The real program runs, without a terminal,
// and an alarm ends a run that hangs.
TEST_F(DriverTest, FilesThatAreNotRegularAreRefused) {
    ASSERT_EQ(::mkfifo("pipe.bat", 0644), 0);
    ASSERT_EQ(::mkfifo("pipe.exe", 0644), 0);
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    fs::create_symlink("/dev/zero", "zero.exe");
    fs::create_symlink("/dev/zero", "zero.bat");
    fs::create_directory("sub");
    fs::create_directory("sub.bat");
    write_text("in.bat", "cardview\r\n");
    const std::string usage = USAGE;
    struct Case {
        std::vector<std::string> args;
        std::string printed;
    } cases[] = {
        {{"pipe.bat"}, "Error opening .bat input file\nNot a regular file\npipe.bat\n\n" + usage},
        {{"pipe.exe"}, "Error opening .exe input file\nNot a regular file\npipe.exe\n\n" + usage},
        {{"pipe"}, "Couldn't determine input file type\nNot a regular file\npipe\n\n" + usage},
        {{"zero.exe"}, "Error opening .exe input file\nNot a regular file\nzero.exe\n\n" + usage},
        {{"zero.bat"}, "Error opening .bat input file\nNot a regular file\nzero.bat\n\n" + usage},
        {{"/dev/zero"}, "Couldn't determine input file type\nNot a regular file\n/dev/zero\n\n" + usage},
        {{"in.bat", "pipe.bat"}, "Error opening .bat output file\nNot a regular file\npipe.bat\n\n"},
        {{"in.bat", "pipe.exe"}, "Error opening .exe output file\nNot a regular file\npipe.exe\n\n"},
        {{"in.bat", "pipe"}, "Couldn't open batch output file\nNot a regular file\npipe\n\n"},
        {{"in.bat", "zero.exe"}, "Error opening .exe output file\nNot a regular file\nzero.exe\n\n"},
        {{"in.bat", "/dev/zero"}, "Couldn't open batch output file\nNot a regular file\n/dev/zero\n\n"},
        {{"in.bat", "sub"}, "Couldn't open batch output file\nIs a directory\nsub\n\n"},
        {{"in.bat", "sub.bat"}, "Error opening .bat output file\nIs a directory\nsub.bat\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        test_files::RunResult r = test_files::run_program(dir.string(), std::string(BIN_DIR) + "/viewcfg", c.args,
                                                          [] { ::alarm(10); });
        EXPECT_EQ(r.out, c.printed);
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_FALSE(fs::exists("pipe.bat.bat"));
    EXPECT_FALSE(fs::exists("sub.bat/x"));
    EXPECT_TRUE(fs::is_empty("sub"));
    EXPECT_FALSE(fs::exists("/dev/zero.bat"));
}

// Usage text on request: status 0.
TEST_F(DriverTest, HelpPrintsTheUsageText) {
    int status = 1;
    EXPECT_EQ(run({"--help"}, {}, &status, false), USAGE);
    EXPECT_EQ(status, 0);
}

// The save replaces the batch file's first line; its other commands stay.
TEST_F(DriverTest, ExistingBatchFileKeepsItsOtherLines) {
    write_text("in.bat", "cardview -s\r\nsecond line\r\nthird line that is long\r\n");
    int status = 1;
    EXPECT_EQ(run({"in.bat"}, {KEY_Y}, &status), "Batch output file successfully written\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text("in.bat"),
              "cardview -a 8193 31 23 27 112 31 31 112 -mi -s -k 52 8 -h 25 -r -d 0 %1\r\n"
              "second line\r\nthird line that is long\r\n");
}

// The built program carries its default block and no earlier copy of the marker;
// so does the sample viewer executable made by the build.
TEST_F(DriverTest, DefaultBlockOfTheBuiltPrograms) {
    const fs::path programs[] = {fs::path(BIN_DIR) / "viewcfg",
                                 fs::path(BIN_DIR) / ".." / "examples" / "cardview.exe"};
    for (const fs::path &program : programs) {
        SCOPED_TRACE(program.string());
        ASSERT_TRUE(fs::exists(program));
        fs::copy_file(program, dir / "self.exe", fs::copy_options::overwrite_existing);
        FILE *f = std::fopen("self.exe", "rb");
        ASSERT_NE(f, nullptr);
        ConfigRecord r;
        std::string viewer = BATCH_DEFAULT_VIEWER;
        const RecordResult result = record_load(f, FILE_EXE, r, viewer);
        EXPECT_EQ(result.message, "");
        std::fclose(f);
        ASSERT_TRUE(result.ok);
        uint8_t got[CONFIG_RECORD_SIZE];
        record_encode(r, got);
        EXPECT_EQ(0, std::memcmp(got, default_block, CONFIG_RECORD_SIZE));
    }
}

}  // namespace

namespace {

TEST_F(DriverTest, WithoutATerminalTheRunEndsBeforeTheEditor) {
    write_text("in.bat", "cardview -s\r\n");
    char prog[] = "viewcfg", in[] = "in.bat", out[] = "out.bat";
    char *argv[] = {prog, in, out, nullptr};
    DriverTerminal none;
    none.available = false;
    ::testing::internal::CaptureStdout();
    int status = viewcfg_main(3, argv, none);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(TTY_NO_TERMINAL) + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists("out.bat"));
}

}  // namespace
