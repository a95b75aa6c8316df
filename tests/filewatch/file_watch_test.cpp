// The file watch: the merge of a burst of events, the inotify records read as
// the kernel lays them out, and the watch of a real directory seeing a save in
// place and a save by rename of the watched name only.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "filewatch/file_watch.h"
#include "tests/support/test_files.h"

namespace {

TEST(FileWatchMerge, ABurstIsOneCompileOnceQuietOrAtTheLongest) {
    struct Case {
        const char *what;
        std::vector<int64_t> events;  // times of the events, ms
        int64_t due;                  // when the one compile is due
    } cases[] = {
        {"one save", {1000}, 1100},
        {"saves 50 ms apart", {1000, 1050, 1120}, 1220},
        {"saves that go on", {1000, 1080, 1160, 1240, 1320, 1400, 1480, 1560, 1640, 1720, 1800, 1880, 1960}, 2000},
    };
    for (const Case &c : cases) {
        FileWatchMerge merge;
        EXPECT_EQ(file_watch_merge_timeout(merge, 0), -1) << c.what;  // idle: no limit on the wait
        for (int64_t t : c.events) {
            EXPECT_FALSE(file_watch_merge_due(merge, t)) << c.what << " at " << t;
            file_watch_merge_event(merge, t);
        }
        int64_t last = c.events.back();
        EXPECT_EQ(file_watch_merge_timeout(merge, last), static_cast<int>(c.due - last)) << c.what;
        EXPECT_FALSE(file_watch_merge_due(merge, c.due - 1)) << c.what;
        EXPECT_EQ(file_watch_merge_timeout(merge, c.due + 5), 0) << c.what;
        EXPECT_TRUE(file_watch_merge_due(merge, c.due)) << c.what;
        EXPECT_FALSE(file_watch_merge_due(merge, c.due + 1)) << c.what;  // one compile for the burst
        EXPECT_EQ(file_watch_merge_timeout(merge, c.due + 1), -1) << c.what;
    }
}

// An inotify record as the kernel writes it: the fixed header, then the name
// padded with zero bytes to `padded` bytes (0: no name).
std::string record(uint32_t mask, const std::string &name, size_t padded) {
    struct inotify_event event {};
    event.wd = 1;
    event.mask = mask;
    event.len = static_cast<uint32_t>(padded);
    std::string bytes(sizeof event, '\0');
    std::memcpy(bytes.data(), &event, sizeof event);
    std::string field = name;
    field.resize(padded, '\0');
    return bytes + field;
}

TEST(FileWatchEvents, TheFilesNameWithAChangeMask) {
    struct Case {
        const char *what;
        std::string events;
        bool changed, gone;
    } cases[] = {
        {"write closed", record(IN_CLOSE_WRITE, "guide.txt", 16), true, false},
        {"renamed onto the name", record(IN_MOVED_TO, "guide.txt", 16), true, false},
        {"created", record(IN_CREATE, "guide.txt", 16), true, false},
        {"renamed away", record(IN_MOVED_FROM, "guide.txt", 16), false, false},
        {"another name", record(IN_CLOSE_WRITE, "guide.txt~", 16) + record(IN_CLOSE_WRITE, "guide.tx", 16), false,
         false},
        {"the deck beside it", record(IN_MOVED_TO, "guide.dck", 16) + record(IN_CLOSE_WRITE, "guide.txt", 16), true,
         false},
        {"a name filling its field", record(IN_CLOSE_WRITE, "guide.txt", 9), false, false},
        {"queue overflow", record(IN_Q_OVERFLOW, "", 0), true, false},
        {"directory gone", record(IN_IGNORED, "", 0), false, true},
        {"record cut short", record(IN_CLOSE_WRITE, "guide.txt", 16).substr(0, 20), false, false},
    };
    for (const Case &c : cases) {
        bool gone = false;
        EXPECT_EQ(file_watch_events_name(c.events.data(), c.events.size(), "guide.txt", gone), c.changed) << c.what;
        EXPECT_EQ(gone, c.gone) << c.what;
    }
}

TEST(FileWatchDir, TheDirectoryPart) {
    EXPECT_EQ(file_watch_dir_of("/a/b/guide.dck"), "/a/b");
    EXPECT_EQ(file_watch_dir_of("/guide.dck"), "/");
    EXPECT_EQ(file_watch_dir_of("guide.dck"), ".");
    EXPECT_EQ(file_watch_dir_of("docs/guide.dck"), "docs");
}

// The watch on a real directory: a write closed on the name, a file renamed
// onto it; other names in the directory do not count, and nothing is there to
// read between saves.
TEST(FileWatchDir, SavesInPlaceAndByRenameOfTheNameOnly) {
    test_files::WorkDir dir("file_watch_test");
    test_files::write_file(dir / "guide.dck", "old");
    const int fd = file_watch_open(dir.path);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    bool gone = false;
    EXPECT_FALSE(file_watch_read(fd, "guide.dck", gone));

    test_files::write_file(dir / "other.dck", "x");
    test_files::write_file(dir / "guide.tmp", "new");
    EXPECT_FALSE(file_watch_read(fd, "guide.dck", gone));
    ASSERT_EQ(std::rename((dir / "guide.tmp").c_str(), (dir / "guide.dck").c_str()), 0);
    EXPECT_TRUE(file_watch_read(fd, "guide.dck", gone));
    EXPECT_FALSE(file_watch_read(fd, "guide.dck", gone));  // all read
    test_files::write_file(dir / "guide.dck", "in place");
    EXPECT_TRUE(file_watch_read(fd, "guide.dck", gone));
    EXPECT_FALSE(gone);
    ::close(fd);

    EXPECT_EQ(file_watch_open(dir / "missing"), -1);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
