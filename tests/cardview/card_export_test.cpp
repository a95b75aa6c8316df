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
#include <climits>
#include <cstdlib>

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

std::string real(const std::string &path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

ExportTarget resolve(const std::string &path, ExportPlace &place, std::string &why) {
    why.clear();
    return export_resolve(path, place, why);
}

TEST(CardExport, TargetsAndWrites) {
    test_files::WorkDir dir("card_export_test");
    std::string why;
    ExportPlace place;
    EXPECT_EQ(resolve(dir / "new.txt", place, why), ExportTarget::ABSENT);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    EXPECT_EQ(resolve(dir / "sub", place, why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is a directory");
    ASSERT_EQ(symlink("new.txt", (dir / "link").c_str()), 0);
    EXPECT_EQ(resolve(dir / "link", place, why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is a symbolic link");
    EXPECT_EQ(resolve("/dev/null", place, why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "it is not a regular file");

    std::string error;
    const mode_t mask = umask(022);
    ASSERT_EQ(resolve(dir / "new.txt", place, why), ExportTarget::ABSENT);
    ASSERT_TRUE(export_write(place, "one\n", error)) << error;
    EXPECT_EQ(test_files::read_file(dir / "new.txt"), "one\n");
    EXPECT_EQ(mode_of(dir / "new.txt"), 0644);
    EXPECT_EQ(resolve(dir / "new.txt", place, why), ExportTarget::REGULAR);
    ASSERT_EQ(chmod((dir / "new.txt").c_str(), 0600), 0);
    ASSERT_TRUE(export_write(place, "two\n", error)) << error;
    EXPECT_EQ(test_files::read_file(dir / "new.txt"), "two\n");
    EXPECT_EQ(mode_of(dir / "new.txt"), 0600);  // a replaced file keeps its bits
    umask(mask);
    EXPECT_EQ(resolve(dir / "missing/x.txt", place, why), ExportTarget::REFUSED);
    EXPECT_EQ(why, "No such file or directory");
    EXPECT_FALSE(export_write(place, "x", error));
    EXPECT_EQ(names_in(dir.path), (std::vector<std::string>{"link", "new.txt", "sub"}));
}

// A deck's folder with a link to a folder outside it: the place is the one
// the links lead to, and what cannot be a file is refused.
TEST(CardExport, ThePlaceHasEveryLinkAndDotDotResolved) {
    test_files::WorkDir dir("card_export_links");
    ASSERT_EQ(mkdir((dir / "deck").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "victim").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "deck/sub").c_str(), 0755), 0);
    test_files::write_file(dir / "victim/.bashrc", "mine\n");
    ASSERT_EQ(symlink("../victim", (dir / "deck/docs").c_str()), 0);
    ASSERT_EQ(symlink("../victim/.bashrc", (dir / "deck/rc").c_str()), 0);
    const std::string top = real(dir.path), deck = top + "/deck";
    struct Case {
        std::string name;  // after the deck's folder
        ExportTarget kind;
        std::string shown;  // the place's path, or the reason
    } cases[] = {
        {"docs/.bashrc", ExportTarget::REGULAR, top + "/victim/.bashrc"},
        {"docs/../x.txt", ExportTarget::ABSENT, top + "/x.txt"},  // ".." after the link: the link's parent
        {"sub/../sub/./a.txt", ExportTarget::ABSENT, deck + "/sub/a.txt"},
        {"../deck/docs/new", ExportTarget::ABSENT, top + "/victim/new"},
        {"rc", ExportTarget::REFUSED, "it is a symbolic link"},
        {"docs/..", ExportTarget::REFUSED, "it is a directory"},
        {"sub/", ExportTarget::REFUSED, "it is a directory"},
        {"rc/x", ExportTarget::REFUSED, "Not a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExportPlace place;
        std::string why;
        ASSERT_EQ(resolve(deck + "/" + c.name, place, why), c.kind);
        EXPECT_EQ(c.kind == ExportTarget::REFUSED ? why : place.path(), c.shown);
    }
}

// After the question, links swapped into the path change nothing: the
// directory held is written, a name that turned into a link is left alone.
TEST(CardExport, ALinkSwappedInAfterTheQuestionChangesNothing) {
    test_files::WorkDir dir("card_export_swap");
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "victim").c_str(), 0755), 0);
    test_files::write_file(dir / "victim/f.txt", "victim\n");
    test_files::write_file(dir / "sub/f.txt", "old\n");
    std::string why, error;
    ExportPlace fresh, existing, taken;
    ASSERT_EQ(resolve(dir / "sub/new.txt", fresh, why), ExportTarget::ABSENT);
    ASSERT_EQ(resolve(dir / "sub/f.txt", existing, why), ExportTarget::REGULAR);
    ASSERT_EQ(resolve(dir / "sub/taken.txt", taken, why), ExportTarget::ABSENT);
    // The folder itself moved away and a link to the victim put in its place.
    ASSERT_EQ(rename((dir / "sub").c_str(), (dir / "moved").c_str()), 0);
    ASSERT_EQ(symlink("victim", (dir / "sub").c_str()), 0);
    ASSERT_TRUE(export_write(fresh, "card\n", error)) << error;
    EXPECT_EQ(test_files::read_file(dir / "moved/new.txt"), "card\n");
    EXPECT_FALSE(test_files::path_exists(dir / "victim/new.txt"));
    // The file asked about turned into a link; a free name taken by one.
    ASSERT_EQ(unlink((dir / "moved/f.txt").c_str()), 0);
    ASSERT_EQ(symlink("../victim/f.txt", (dir / "moved/f.txt").c_str()), 0);
    ASSERT_EQ(symlink("../victim/f.txt", (dir / "moved/taken.txt").c_str()), 0);
    EXPECT_FALSE(export_write(existing, "card\n", error));
    EXPECT_EQ(error, "it is a symbolic link now");
    EXPECT_FALSE(export_write(taken, "card\n", error));
    EXPECT_EQ(error, "a file of that name was made since the question");
    EXPECT_EQ(test_files::read_file(dir / "victim/f.txt"), "victim\n");
    EXPECT_EQ(names_in(dir / "moved"), (std::vector<std::string>{"f.txt", "new.txt", "taken.txt"}));
    EXPECT_EQ(names_in(dir / "victim"), std::vector<std::string>{"f.txt"});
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
    on.v.tools.writer = [](const ExportPlace &, const std::string &, std::string &error) {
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

// Through a linked folder the question names the file the links lead to, and
// that file is the one written.
TEST(CardExport, TheQuestionNamesTheFileReallyWritten) {
    fixture::ViewerOn on;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\n!$EXPT docs/.bashrc!save!\n#end\n"));
    on.v.tools.writer = export_write;
    ASSERT_EQ(mkdir((on.dir / "victim").c_str(), 0755), 0);
    ASSERT_EQ(symlink("victim", (on.dir / "docs").c_str()), 0);
    test_files::write_file(on.dir / "victim/.bashrc", "mine\n");
    const std::string target = real(on.dir / "victim") + "/.bashrc";
    on.keys({KEY_ENTER});
    ASSERT_EQ(on.v.window.mode, &QUESTION_WINDOW);
    EXPECT_EQ(question_window_of(on.v.window)->title, " Replace a file? ");
    EXPECT_EQ(question_window_of(on.v.window)->lines[1], "  " + target);
    on.keys({key_for_char('y')});
    EXPECT_EQ(notice_window_text(on.v.window), "The card was written to \"" + target + "\".");
    EXPECT_EQ(test_files::read_file(target), "save\n");
}

}  // namespace
