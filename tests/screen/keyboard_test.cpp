// Key reader: BIOS key words through the headless key script, upper-casing of
// the character byte only, the US layout table, and a clear failure when a
// test runs out of keys.
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "screen/headless.h"
#include "screen/region.h"
#include "screen/video.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        video_init(nullptr, 0);
    }
};

TEST_F(KeyboardTest, UpcaseChangesOnlyLettersAndKeepsTheScanCode) {
    struct Case {
        uint16_t key;
        uint16_t upcased;
    };
    const Case cases[] = {
        {0x1E61, 0x1E41},                   // a
        {0x2C7A, 0x2C5A},                   // z
        {0x1E41, 0x1E41},                   // A stays
        {KEY_UP, KEY_UP},                   // extended keys come back unchanged
        {KEY_ALT_X, KEY_ALT_X},
        {0x1A7B, 0x1A7B},                   // {
        {0x0260, 0x0260},                   // ` (60h, just below a)
        {0x00E1, 0x00E1},                   // code page 437 a-acute is not a-z
        {KEY_ENTER, KEY_ENTER},
    };
    for (const Case &c : cases) {
        headless_keys({c.key, c.key});
        EXPECT_EQ(get_key(0), c.key);
        EXPECT_EQ(get_key(1), c.upcased) << std::hex << c.key;
    }
}

TEST_F(KeyboardTest, UsLayoutKeyWords) {
    struct Case {
        uint8_t ch;
        uint16_t key;
    };
    const Case cases[] = {
        {'a', 0x1E61}, {'A', 0x1E41}, {'x', 0x2D78}, {'1', 0x0231}, {'!', 0x0221}, {'0', 0x0B30},
        {' ', KEY_SPACE}, {'\r', KEY_ENTER}, {'\t', KEY_TAB}, {'\b', KEY_BACKSPACE}, {0x1B, KEY_ESC},
        {'/', 0x352F}, {'?', 0x353F}, {'"', 0x2822}, {'\\', 0x2B5C}, {'~', 0x297E},
        {0x00, 0}, {0x7F, 0}, {0xB3, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(key_for_char(c.ch), c.key) << int(c.ch);
    EXPECT_EQ(key_alt('x'), KEY_ALT_X);
    EXPECT_EQ(key_alt('X'), KEY_ALT_X);
    EXPECT_EQ(key_alt('a'), 0x1E00);
    EXPECT_EQ(key_alt('1'), 0);
    EXPECT_EQ(key_function(1), KEY_F1);
    EXPECT_EQ(key_function(10), KEY_F10);
}

TEST_F(KeyboardTest, TypedTextArrivesInOrder) {
    headless_type("Hi!");
    headless_keys({KEY_ESC});
    EXPECT_EQ(get_key(0), 0x2348);
    EXPECT_EQ(get_key(0), 0x1769);
    EXPECT_EQ(get_key(1), 0x0221);
    EXPECT_EQ(get_key(1), KEY_ESC);
}

TEST_F(KeyboardTest, EventWithTheMouseOffIsAKeyAtCellZero) {
    headless_keys({0x3B00});
    int col = -1, row = -1;
    EXPECT_EQ(get_event(1, &col, &row), 0x3B00);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
}

// A watched descriptor ends the wait while it is readable, with its number;
// keys already typed come first, and once the watch ends it is not looked at.
TEST_F(KeyboardTest, WatchedDescriptorsEndTheWait) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_TRUE(key_watch_fd(p[0]));
    ASSERT_EQ(write(p[1], "x", 1), 1);
    headless_keys({KEY_ENTER});
    int col = -1, row = -1;
    EXPECT_EQ(get_event(0, &col, &row), KEY_ENTER);
    EXPECT_EQ(get_event(0, &col, &row), KEY_WATCHED);
    EXPECT_EQ(col, p[0]);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(get_key(0), KEY_WATCHED) << "until it is read, it stays readable";
    char c = 0;
    ASSERT_EQ(read(p[0], &c, 1), 1);
    EXPECT_THROW(get_key(0), HeadlessOutOfKeys) << "read, it no longer ends the wait";
    ASSERT_EQ(write(p[1], "y", 1), 1);
    key_unwatch_fd(p[0]);
    EXPECT_THROW(get_key(0), HeadlessOutOfKeys) << "not watched any more";
    for (int fd = 100; fd < 100 + KEY_WATCH_MAX; fd++) EXPECT_TRUE(key_watch_fd(fd));
    EXPECT_FALSE(key_watch_fd(200)) << "full";
    EXPECT_TRUE(key_watch_fd(100)) << "already watched";
    for (int fd = 100; fd < 100 + KEY_WATCH_MAX; fd++) key_unwatch_fd(fd);
    close(p[0]);
    close(p[1]);
}

TEST_F(KeyboardTest, WaitingForAKeyShowsThePage) {
    region_print(0, 0, "shown", 0x70, 80, 1);
    int before = headless().presents;
    headless_keys({KEY_ENTER});
    get_key(0);
    EXPECT_GT(headless().presents, before);
    ASSERT_EQ(headless().shown.size(), 4000u);
    EXPECT_EQ(headless().shown[0], 's');
    EXPECT_EQ(headless().shown[1], 0x70);
    EXPECT_EQ(headless().shown_col, 5);
    EXPECT_EQ(headless().shown_row, 0);
}

TEST_F(KeyboardTest, RunningOutOfKeysFailsInsteadOfWaiting) {
    headless_keys({KEY_ESC});
    EXPECT_EQ(get_key(0), KEY_ESC);
    EXPECT_THROW(get_key(0), HeadlessOutOfKeys);
}

}  // namespace
