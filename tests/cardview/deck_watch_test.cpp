// The watch on the deck file through the wait for keys on the headless
// screen: a deck renamed onto its name and one written in place each come as
// one KEY_WATCHED event and one change (a burst of writes merged), other
// files of the directory are no change, nothing is left to wake the wait
// after a change, a directory removed stops the watch, and one that cannot be
// watched says why.
#include "cardview/deck_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "tests/support/test_files.h"

namespace {

// The next event of the wait: KEY_WATCHED with the descriptor, or 0 when the
// wait has nothing (the headless wait then runs out).
int next_watched() {
    int col = -1, row = -1;
    try {
        const uint16_t key = get_event(0, &col, &row);
        return key == KEY_WATCHED ? col : -2;
    } catch (const HeadlessOutOfKeys &) {
        return -1;
    }
}

struct DeckWatchTest : ::testing::Test {
    test_files::WorkDir dir{"deck_watch_test"};
    DeckWatch watch;
    void SetUp() override {
        headless_reset();
        test_files::write_file(dir / "guide.dck", "old");
        std::string reason;
        ASSERT_TRUE(deck_watch_start(watch, dir / "guide.dck", reason)) << reason;
        ASSERT_EQ(next_watched(), -1);  // idle: nothing wakes the wait
    }
    void TearDown() override { deck_watch_stop(watch); }
};

TEST_F(DeckWatchTest, ARenameAndAWriteInPlaceAreEachOneChange) {
    test_files::write_file(dir / "guide.new", "new");
    ASSERT_EQ(std::rename((dir / "guide.new").c_str(), (dir / "guide.dck").c_str()), 0);
    ASSERT_TRUE(deck_watch_owns(watch, next_watched()));
    EXPECT_EQ(deck_watch_read(watch), DeckWatchEvent::CHANGED);
    EXPECT_EQ(next_watched(), -1);

    // Three writes closed one after the other: one change, all read.
    for (const char *text : {"a", "ab", "abc"}) test_files::write_file(dir / "guide.dck", text);
    ASSERT_TRUE(deck_watch_owns(watch, next_watched()));
    EXPECT_EQ(deck_watch_read(watch), DeckWatchEvent::CHANGED);
    EXPECT_EQ(next_watched(), -1);
}

TEST_F(DeckWatchTest, OtherFilesAreNoChange) {
    test_files::write_file(dir / "guide.txt", "the source");
    test_files::write_file(dir / "guide.dck~", "a backup");
    ASSERT_TRUE(deck_watch_owns(watch, next_watched()));
    EXPECT_EQ(deck_watch_read(watch), DeckWatchEvent::NONE);
    EXPECT_EQ(next_watched(), -1);
}

TEST_F(DeckWatchTest, ADirectoryRemovedStopsTheWatch) {
    deck_watch_stop(watch);  // the directory above sees "sub" made
    std::filesystem::remove_all(dir / "sub");
    std::filesystem::create_directory(dir / "sub");
    test_files::write_file(dir / "sub/guide.dck", "x");
    DeckWatch sub;
    std::string reason;
    ASSERT_TRUE(deck_watch_start(sub, dir / "sub/guide.dck", reason)) << reason;
    std::filesystem::remove_all(dir / "sub");
    ASSERT_TRUE(deck_watch_owns(sub, next_watched()));
    EXPECT_EQ(deck_watch_read(sub), DeckWatchEvent::GONE);
    EXPECT_EQ(sub.fd, -1);
    EXPECT_EQ(next_watched(), -1);  // out of the wait

    EXPECT_FALSE(deck_watch_start(sub, dir / "missing/guide.dck", reason));
    EXPECT_NE(reason.find("missing: No such file or directory"), std::string::npos) << reason;
    EXPECT_EQ(sub.fd, -1);
}

}  // namespace
