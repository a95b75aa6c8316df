// The card as text: code page 437 in UTF-8, links as their shown text,
// trailing blanks dropped; the target's kinds; the write through a new file
// renamed over the target (permission bits kept, a failure leaving it as it
// was); and $EXPT in the viewer with its question before a new file is
// written and before a file is replaced.
#include "cardview/card_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"
#include "cardview/notice_window.h"
#include "cardview/question_window.h"

namespace {

int mode_of(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The names in a directory (to see that no temporary file stays).
std::vector<std::string> names_in(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.')) names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CardExport, TextIsUtf8OneLinePerCardLine) {
    const std::vector<std::string> lines = {"  centred  ", "box \xC4\xB3 and \x01 face", "", std::string("a\0", 2)};
    EXPECT_EQ(export_text(lines), "  centred\nbox \u2500\u2502 and \u263A face\n\na\n");
    EXPECT_EQ(export_text({}), "");
}

TEST(CardExport, TargetsAndWrites) {
    test_files::WorkDir dir("card_export_test");
    std::string why;
    EXPECT_EQ(export_target(dir / "new.txt", why), ExportTarget::ABSENT);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    EXPECT_EQ(export_target(dir / "sub", why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is a directory");
    ASSERT_EQ(symlink("new.txt", (dir / "link").c_str()), 0);
    EXPECT_EQ(export_target(dir / "link", why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is a symbolic link");
    EXPECT_EQ(export_target("/dev/null", why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is not a regular file");

    std::string error;
    const mode_t mask = umask(022);
    ASSERT_TRUE(export_write(dir / "new.txt", "one\n", error)) << error;
    EXPECT_EQ(test_files::read_file(dir / "new.txt"), "one\n");
    EXPECT_EQ(mode_of(dir / "new.txt"), 0644);
    EXPECT_EQ(export_target(dir / "new.txt", why), ExportTarget::REGULAR);
    ASSERT_EQ(chmod((dir / "new.txt").c_str(), 0600), 0);
    ASSERT_TRUE(export_write(dir / "new.txt", "two\n", error)) << error;
    EXPECT_EQ(test_files::read_file(dir / "new.txt"), "two\n");
    EXPECT_EQ(mode_of(dir / "new.txt"), 0600);  // a replaced file keeps its bits
    umask(mask);
    EXPECT_FALSE(export_write(dir / "missing/x.txt", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"link", "new.txt", "sub"}));
}

TEST(CardExport, TheViewerAsksBeforeWritingAndBeforeReplacing) {
    fixture::ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\nTo a file: !$EXPT out.txt!export! \xB0\n#end\n"));
    on.v.tools.writer = export_write;
    const std::string out = on.dir / "out.txt";
    const std::string text = "To a file: export \u2591\n";
    on.keys({KEY_ENTER});
    ASSERT_EQ(on.v.window.mode, &QUESTION_WINDOW);
    EXPECT_EQ(question_window_of(on.v.window)->title, " Write a file? ");
    EXPECT_EQ(question_window_of(on.v.window)->lines[1], "  " + out);
    on.keys({KEY_ENTER});  // not "y"
    EXPECT_EQ(on.v.status, "The card was not written");
    EXPECT_FALSE(test_files::path_exists(out));
    on.keys({KEY_ENTER, key_for_char('y')});
    EXPECT_EQ(on.v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(on.v.window), "The card was written to \"" + out + "\".");
    EXPECT_EQ(test_files::read_file(out), text);
    test_files::write_file(out, "old\n");
    on.keys({KEY_SPACE, KEY_ENTER});
    ASSERT_EQ(on.v.window.mode, &QUESTION_WINDOW);
    EXPECT_EQ(question_window_of(on.v.window)->title, " Replace a file? ");
    EXPECT_EQ(question_window_of(on.v.window)->lines[1], "  " + out);
    on.keys({key_for_char('n')});
    EXPECT_EQ(on.v.window.mode, nullptr);
    EXPECT_EQ(on.v.status, "The file was not replaced");
    EXPECT_EQ(test_files::read_file(out), "old\n");
    on.keys({KEY_ENTER, key_for_char('y')});
    EXPECT_EQ(notice_window_text(on.v.window), "The card was written to \"" + out + "\".");
    EXPECT_EQ(test_files::read_file(out), text);
    // A directory in the way: never written, and said so.
    ASSERT_EQ(unlink(out.c_str()), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    on.keys({KEY_SPACE, KEY_ENTER});
    EXPECT_EQ(notice_window_text(on.v.window), "The card is not written to \"" + out + "\": it is a directory.");
    // A failed write names the reason; without a writer nothing is written.
    ASSERT_EQ(rmdir(out.c_str()), 0);
    on.v.tools.writer = [](const std::string &, const std::string &, std::string &error) {
        error = "No space left on device";
        return false;
    };
    on.keys({KEY_SPACE, KEY_ENTER, key_for_char('y')});
    EXPECT_EQ(notice_window_text(on.v.window), "The card cannot be written to \"" + out + "\": No space left on device.");
    on.v.tools.writer = nullptr;
    on.keys({KEY_SPACE, KEY_ENTER, key_for_char('y')});
    EXPECT_EQ(notice_window_text(on.v.window), "Files cannot be written here.");
    EXPECT_FALSE(test_files::path_exists(out));
}

}  // namespace
