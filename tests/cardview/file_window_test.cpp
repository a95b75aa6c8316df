// The $FILE window in the viewer: its lines as code page 437 cells (tabs,
// line ends, control bytes), the scroll keys and the wheel, q, Esc and the
// close glyph, a file cut at its first MiB, what cannot be read (a FIFO
// never opened), and the window drawn over the page with its title, bars and keys.
#include "cardview/file_window.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "cardview/notice_window.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
#include "tests/cardview/page_fixture.h"

namespace {

const char SOURCE[] = "#card one\n!$FILE notes.txt!notes! !$FILE missing.txt!missing! !$FILE sub!dir!\n#end\n";

constexpr int NOTES = 0, MISSING = 1, DIRECTORY = 2;

struct FileWindowTest : page::Drawn {
    void SetUp() override {
        page::Drawn::SetUp();
        ASSERT_NO_FATAL_FAILURE(open(SOURCE));
        ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    }
    void follow(int link) {
        viewer_close(v);
        viewer_follow(v, link);
    }
    // The window's state; a failure (and an empty state) when it is not open.
    const FileWindow &file() {
        const FileWindow *f = file_window_of(v.window);
        EXPECT_NE(f, nullptr) << "the file window is not open";
        static const FileWindow none;
        return f ? *f : none;
    }
};

TEST_F(FileWindowTest, ShowsTheBytesAsCells) {
    test_files::write_file(dir / "notes.txt", "tab\there\r\nbell \x07 esc \x1b[1m\nlast");
    follow(NOTES);
    ASSERT_EQ(v.window.mode, &FILE_WINDOW);
    EXPECT_EQ(file().title, "notes.txt");
    ASSERT_EQ(file_window_lines(file()), 3);
    EXPECT_EQ(file_window_line(file(), 0), "tab     here");
    EXPECT_EQ(file_window_line(file(), 1), "bell \x07 esc \x1b[1m");
    EXPECT_EQ(file_window_line(file(), 2), "last");
    keys({KEY_DOWN, KEY_END});
    EXPECT_EQ(file().top, 0);  // it fits: nothing to scroll
    keys({key_for_char('q')});
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_FALSE(v.quit);

    std::string many;
    for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + "\n";
    test_files::write_file(dir / "notes.txt", many);
    follow(NOTES);
    keys({KEY_DOWN, KEY_PGDN});
    EXPECT_EQ(file().top, 1 + file_window_rows());
    keys({KEY_END});
    EXPECT_EQ(file().top, 100 - file_window_rows());
    keys({KEY_ESC});
    EXPECT_EQ(v.window.mode, nullptr);
}

TEST_F(FileWindowTest, AFileThatCannotBeReadGivesItsNameAndTheReason) {
    follow(MISSING);
    EXPECT_EQ(v.window.mode, &NOTICE_WINDOW);
    EXPECT_EQ(notice_window_text(v.window),
              "The file \"" + (dir / "missing.txt") + "\" cannot be read: No such file or directory.");
    follow(DIRECTORY);
    EXPECT_EQ(notice_window_text(v.window), "The file \"" + (dir / "sub") + "\" cannot be read: Is a directory.");
}

// A FIFO is refused before it is opened: a writer waiting in its open stays
// waiting (it is neither let through nor cut off by SIGPIPE), and the viewer
// does not wait either.
TEST_F(FileWindowTest, AFifoIsNeverOpened) {
    const std::string fifo = dir / "notes.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        _exit(fd < 0 ? 2 : ::write(fd, "x", 1) == 1 ? 0 : 3);
    }
    ASSERT_GT(writer, 0);
    // Until the writer waits in its open for a reader.
    const std::string wchan = "/proc/" + std::to_string(writer) + "/wchan";
    for (int i = 0; i < 500 && test_files::read_file(wchan) != "wait_for_partner"; ++i) usleep(10 * 1000);
    ASSERT_EQ(test_files::read_file(wchan), "wait_for_partner");
    follow(NOTES);
    EXPECT_EQ(notice_window_text(v.window), "The file \"" + fifo + "\" cannot be read: it is not a regular file.");
    usleep(200 * 1000);  // time for a released writer to end
    int status = 0;
    const pid_t ended = waitpid(writer, &status, WNOHANG);
    ASSERT_EQ(ended, 0) << "the writer was let through: " << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    // Let the writer through here, and see it end well.
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char byte = 0;
    EXPECT_EQ(::read(fd, &byte, 1), 1);
    ::close(fd);
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A file beyond the limit is cut there, and the status line says so.
TEST_F(FileWindowTest, ALargeFileIsCutAtItsFirstMiB) {
    std::string big(FILE_VIEW_MAX - 2, 'x');
    big += "\nab\ncd\n";
    test_files::write_file(dir / "notes.txt", big);
    follow(NOTES);
    ASSERT_EQ(v.window.mode, &FILE_WINDOW);
    EXPECT_TRUE(file().cut);
    EXPECT_EQ(file().bytes.size(), FILE_VIEW_MAX);
    EXPECT_EQ(file_window_line(file(), file_window_lines(file()) - 1), "a");
    EXPECT_EQ(v.status, "Only the first 1024 KiB of the file are shown");
    keys({KEY_DOWN});
    EXPECT_EQ(v.status, "");
    test_files::write_file(dir / "notes.txt", std::string(FILE_VIEW_MAX, 'y'));
    follow(NOTES);
    EXPECT_FALSE(file().cut);  // exactly the limit is whole
    EXPECT_EQ(v.status, "");
}

TEST_F(FileWindowTest, TheWheelScrollsAndTheCloseGlyphCloses) {
    std::string many;
    for (int i = 0; i < 40; ++i) many += "line " + std::to_string(i) + "\n";
    test_files::write_file(dir / "notes.txt", many);
    follow(NOTES);
    viewer_mouse(v, MOUSE_WHEEL_DOWN, 10, 10);
    EXPECT_EQ(file().top, VIEW_WHEEL_LINES);
    viewer_mouse(v, MOUSE_WHEEL_UP, 10, 10);
    viewer_mouse(v, MOUSE_WHEEL_UP, 10, 10);
    EXPECT_EQ(file().top, 0);
    viewer_mouse(v, MOUSE_LEFT_DOWN, FILE_X + 2, FILE_Y);  // the border beside the glyph
    EXPECT_EQ(v.window.mode, &FILE_WINDOW);
    viewer_mouse(v, MOUSE_LEFT_DOWN, FILE_X + 1, FILE_Y);
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_FALSE(v.quit);
}

// The bars: an arrow scrolls a line (held, again and again), the track a page.
TEST_F(FileWindowTest, TheBarsScrollAndAHeldArrowRepeats) {
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + std::string(100, '-') + "\n";
    test_files::write_file(dir / "notes.txt", many);
    follow(NOTES);
    const int right = FILE_X + file_window_width() - 1, down = FILE_Y + file_window_rows();
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, down);
    EXPECT_EQ(file().top, 1);
    for (int i = 0; i < VIEW_HOLD_DELAY + 2; ++i) viewer_mouse(v, MOUSE_LEFT_HELD, right, down);
    EXPECT_EQ(file().top, 4);
    viewer_mouse(v, MOUSE_LEFT_UP, right, down);
    viewer_mouse(v, MOUSE_LEFT_DOWN, right, down - 1);  // the track below the thumb
    EXPECT_EQ(file().top, 4 + file_window_rows());
    const int bottom = FILE_Y + file_window_height() - 1, arrow = FILE_X + file_window_width() - 2;
    viewer_mouse(v, MOUSE_LEFT_DOWN, arrow, bottom);
    for (int i = 0; i < VIEW_HOLD_DELAY; ++i) viewer_mouse(v, MOUSE_LEFT_HELD, arrow, bottom);
    EXPECT_EQ(file().left, 2);
    EXPECT_EQ(v.window.mode, &FILE_WINDOW);
}

// The window fills the page above the hint row, on the PC's page and on a
// larger one: the title, the last text row, the bar in the right border, the
// bottom border, a page down by the rows shown, the keys on the last row.
TEST_F(FileWindowTest, TheWindowDrawn) {
    std::string many;
    for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + "\n";
    test_files::write_file(dir / "notes.txt", many);
    struct Case {
        int cols, rows;
        const char *last_shown, *after_page;
    };
    for (const Case &c : {Case{80, 25, "line 22 ", "line 23 "}, Case{132, 43, "line 40 ", "line 41 "}}) {
        SCOPED_TRACE(c.cols);
        view_close();
        headless_reset();
        platform_set_page_size(c.cols, c.rows);
        win_init();
        viewer_resized(v);
        follow(NOTES);
        keys({KEY_DOWN});
        draw();
        EXPECT_NE(headless_chars(0, 0, c.cols).find(" notes.txt "), std::string::npos);
        EXPECT_EQ(headless_chars(1, 1, 7), "line 1 ");
        EXPECT_EQ(headless_chars(1, c.rows - 3, 8), c.last_shown);
        EXPECT_EQ(headless_char(c.cols - 1, 1), 0x18);         // smart bar: it is longer
        EXPECT_EQ(headless_char(1, c.rows - 2), 0xC4);         // and not wider
        EXPECT_EQ(headless_char(c.cols - 1, c.rows - 2), 0xD9);  // the frame's corner
        EXPECT_EQ(headless_chars(0, c.rows - 1, 15), " Up Down PgUp P");
        keys({KEY_PGDN});
        draw();
        EXPECT_EQ(headless_chars(1, 1, 8), c.after_page);
    }
}

}  // namespace
