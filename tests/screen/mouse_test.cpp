// Mouse module over a fake driver: detection, pointer on and off, cells and
// buttons, event classification in get_event, and the hide / show bracket
// around every screen write of the drawing layer and the windows.
#include "screen/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/headless.h"
#include "screen/keyboard.h"
#include "screen/region.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

// A driver with a scripted state. It checks, as a pointer drawn on the screen
// would need, that the page changes only while the pointer is hidden.
struct FakeDriver : MouseDriver {
    uint32_t vec = 0xC0001234;
    uint8_t first_byte = 0x55;
    uint16_t reset_answer = 0xFFFF;
    int resets = 0;
    uint16_t buttons = 0, x = 0, y = 0;
    uint16_t press_count[2] = {0, 0}, release_count[2] = {0, 0};
    int hides = 0, shows = 0, depth = 0;  // depth 0: pointer visible
    int writes_while_visible = 0;
    std::vector<uint8_t> visible_page;
    uint16_t pos_x = 0, pos_y = 0;

    uint32_t vector() override { return vec; }
    uint8_t vector_byte() override { return first_byte; }
    uint16_t reset() override {
        resets++;
        return reset_answer;
    }
    void show() override {
        shows++;
        if (--depth == 0) visible_page = headless_page();
    }
    void hide() override {
        hides++;
        if (depth++ == 0) check_unchanged();
    }
    void check_unchanged() {
        if (!visible_page.empty() && headless_page() != visible_page) writes_while_visible++;
    }
    uint16_t read(uint16_t *px, uint16_t *py) override {
        *px = x;
        *py = y;
        return buttons;
    }
    void set_pos(uint16_t px, uint16_t py) override {
        pos_x = px;
        pos_y = py;
    }
    uint16_t presses(uint16_t index) override {
        uint16_t n = press_count[index];
        press_count[index] = 0;
        return n;
    }
    uint16_t releases(uint16_t index) override {
        uint16_t n = release_count[index];
        release_count[index] = 0;
        return n;
    }
    int wheel_count = 0;
    int wheel() override {
        int n = wheel_count;
        wheel_count = 0;
        return n;
    }
};

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        win_init();
        mouse_set_driver(&driver);
        // A driver starts with its pointer hidden once; showing it makes it visible.
        driver.depth = 1;
    }
    void TearDown() override { mouse_reset(); }
    FakeDriver driver;
};

TEST_F(MouseTest, DetectionAndReset) {
    struct Case {
        const char *name;
        bool installed;
        uint32_t vec;
        uint8_t first_byte;
        uint16_t reset_answer;
        int manage;
        int present, resets, shows;
    };
    const Case cases[] = {
        {"no driver", false, 0, 0, 0xFFFF, 1, 0, 0, 0},
        {"empty vector", true, 0, 0x55, 0xFFFF, 1, 0, 0, 0},
        {"vector to IRET", true, 0xC0001234, 0xCF, 0xFFFF, 1, 0, 0, 0},
        {"reset finds no mouse", true, 0xC0001234, 0x55, 0, 1, 0, 1, 0},
        {"managed", true, 0xC0001234, 0x55, 0xFFFF, 1, 1, 1, 1},
        {"unmanaged: no reset, no show", true, 0xC0001234, 0x55, 0, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeDriver d;
        d.vec = c.vec;
        d.first_byte = c.first_byte;
        d.reset_answer = c.reset_answer;
        d.x = 80;
        d.y = 40;
        mouse_reset();
        mouse_set_driver(c.installed ? &d : nullptr);
        mouse_init(c.manage);
        EXPECT_EQ(mouse_found(), c.present);
        EXPECT_EQ(mouse_is_on(), c.present);
        EXPECT_EQ(mouse_manage, c.manage);
        EXPECT_EQ(d.resets, c.resets);
        EXPECT_EQ(d.shows, c.shows);
        EXPECT_EQ(mouse_col, c.present ? 10 : 0);
        EXPECT_EQ(mouse_prev_row, c.present ? 5 : 0);
        EXPECT_EQ(mouse_dcol, 0);
    }
}

TEST_F(MouseTest, OffMouseAnswersZeroAndNeverCallsTheDriver) {
    // Installed but never initialised: the mouse stays off.
    driver.buttons = 3;
    driver.press_count[0] = 2;
    driver.x = 100;
    int col = -1, row = -1;
    EXPECT_EQ(mouse_read(&col, &row), 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(mouse_buttons(), 0);
    EXPECT_EQ(mouse_presses(MOUSE_LEFT), 0);
    EXPECT_EQ(mouse_releases(MOUSE_LEFT), 0);
    EXPECT_EQ(mouse_event(&col, &row), 0);
    EXPECT_EQ(mouse_moved(), 0);
    mouse_hide();
    mouse_show();
    mouse_set_pos(3, 3);
    EXPECT_EQ(driver.hides + driver.shows, 0);
    EXPECT_EQ(driver.pos_x, 0);
    EXPECT_EQ(driver.press_count[0], 2) << "the driver's count is not consumed";

    headless_keys({0x1E61});
    EXPECT_EQ(get_event(0, &col, &row), 0x1E61);
}

TEST_F(MouseTest, CellsAndMovement) {
    mouse_init(1);
    driver.x = 639;
    driver.y = 199;
    int col = 0, row = 0;
    EXPECT_EQ(mouse_read(&col, &row), 0);
    EXPECT_EQ(col, 79);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(mouse_moved(), 1);
    EXPECT_EQ(mouse_col, 79);
    EXPECT_EQ(mouse_prev_col, 0);
    EXPECT_EQ(mouse_dcol, 79);
    EXPECT_EQ(mouse_drow, 24);
    driver.x = 632;
    EXPECT_EQ(mouse_moved(), 0) << "still cell 79";
    EXPECT_EQ(mouse_dcol, 0);
    mouse_set_pos(10, 3);
    EXPECT_EQ(driver.pos_x, 80);
    EXPECT_EQ(driver.pos_y, 24);
}

TEST_F(MouseTest, OnAndOffShowAndHideTheManagedPointer) {
    mouse_init(1);
    EXPECT_EQ(driver.shows, 1);
    mouse_off();
    EXPECT_EQ(driver.hides, 1);
    EXPECT_EQ(mouse_is_on(), 0);
    mouse_off();
    EXPECT_EQ(driver.hides, 1);
    mouse_on();
    EXPECT_EQ(driver.shows, 2);

    // Unmanaged: on and off leave the driver's pointer alone, the guards do not.
    FakeDriver unmanaged;
    mouse_set_driver(&unmanaged);
    mouse_init(0);
    mouse_off();
    mouse_on();
    EXPECT_EQ(unmanaged.hides + unmanaged.shows, 0);
    mouse_hide();
    mouse_show();
    EXPECT_EQ(unmanaged.hides, 1);
    EXPECT_EQ(unmanaged.shows, 1);
}

TEST_F(MouseTest, EventsAreClassifiedBeforeKeys) {
    mouse_init(1);
    int col = 0, row = 0;
    driver.x = 16;
    driver.y = 24;
    headless_keys({0x1E61});

    driver.buttons = 1;
    driver.press_count[0] = 1;
    EXPECT_EQ(get_event(0, &col, &row), MOUSE_LEFT_DOWN);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 3);
    // A held button repeats at its pace, through a wait with a timer; a key
    // typed meanwhile does not wait for it.
    EXPECT_EQ(get_event(0, &col, &row), 0x1E61);
    EXPECT_EQ(get_event(0, &col, &row), MOUSE_LEFT_HELD);
    EXPECT_GE(headless().last_wait_ms, 0);
    EXPECT_LE(headless().last_wait_ms, MOUSE_REPEAT_MS);
    EXPECT_EQ(get_event(0, &col, &row), MOUSE_LEFT_HELD);
    driver.buttons = 0;
    driver.release_count[0] = 1;
    EXPECT_EQ(get_event(0, &col, &row), MOUSE_LEFT_UP);
    // Nothing held, nothing typed: the wait has no timer, and the script ends.
    EXPECT_THROW(get_event(0, &col, &row), HeadlessOutOfKeys);
    EXPECT_EQ(headless().last_wait_ms, -1);
    headless_keys({0x1E61});
    EXPECT_EQ(get_event(1, &col, &row), 0x1E41) << "then the loop reaches the keyboard";

    // Both buttons down: the left one decides.
    driver.buttons = 3;
    driver.press_count[1] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_LEFT_HELD);
    driver.press_count[0] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_LEFT_DOWN);

    driver.buttons = 2;
    driver.press_count[1] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_RIGHT_DOWN);
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_RIGHT_HELD);
    driver.buttons = 0;
    driver.release_count[1] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_RIGHT_UP);
    EXPECT_EQ(mouse_event(&col, &row), 0);

    // A quick click between two polls: the press first, the release next.
    driver.press_count[0] = 1;
    driver.release_count[0] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_LEFT_DOWN);
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_LEFT_UP);
    driver.press_count[1] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_RIGHT_DOWN);
}

// Wheel notches come one event each, before the buttons, and keep their order
// with what the driver reports meanwhile.
TEST_F(MouseTest, WheelNotchesAreEventsOfTheirOwn) {
    mouse_init(1);
    int col = 0, row = 0;
    driver.x = 8;
    driver.y = 16;
    driver.wheel_count = 2;
    driver.press_count[0] = 1;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_WHEEL_DOWN);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 2);
    driver.wheel_count = -1;  // arrives while the first batch is given out
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_WHEEL_DOWN);
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_WHEEL_UP);
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_LEFT_DOWN);
    EXPECT_EQ(mouse_event(&col, &row), 0);
    // A new start forgets notches not given out.
    driver.wheel_count = 3;
    EXPECT_EQ(mouse_event(&col, &row), MOUSE_WHEEL_DOWN);
    mouse_init(1);
    EXPECT_EQ(mouse_event(&col, &row), 0);
    // With the pointer off the wheel is not asked.
    driver.wheel_count = 1;
    mouse_off();
    EXPECT_EQ(mouse_event(&col, &row), 0);
    EXPECT_EQ(driver.wheel_count, 1);
}

TEST_F(MouseTest, PollingWithNothingToComeFailsInsteadOfWaiting) {
    mouse_init(1);
    EXPECT_THROW(get_key(0), HeadlessOutOfKeys);
}

TEST_F(MouseTest, EveryScreenWriteIsBracketedByHideAndShow) {
    mouse_init(1);
    ASSERT_EQ(driver.depth, 0);
    Window *a = win_open(5, 3, 30, 10, "A", WIN_SAVE | WIN_SHADOW | BORDER_DOUBLE, &colors_normal);
    region_print(0, 0, "text", 0x70, 80, 1);
    region_print(0, 1, "", 0x1F, -10, 0);
    Window *b = win_open(20, 8, 30, 10, "B", WIN_SAVE | WIN_SHADOW | BORDER_SINGLE, &colors_alert);
    Window *c = win_open(50, 2, 20, 6, "C", WIN_SAVE | BORDER_SINGLE, &colors_normal);
    draw_box(1, 1, 5, 3, BORDER_ASCII, 0x4E);
    rect_fill(&b->client, '.', 0x1E);
    win_draw_frame(b, BORDER_DOUBLE, 0x2F, 0xFF, 0);
    win_swap(c);
    win_swap(c);
    win_shadow(b, 0);
    win_shadow(b, 1);
    win_remove(a, 1);
    win_remove(b, 0);
    region_clear(0xB2, 0x07);
    win_remove(c, 0);
    win_remove(a, 0);
    driver.check_unchanged();
    EXPECT_EQ(driver.writes_while_visible, 0);
    EXPECT_EQ(driver.depth, 0) << "every hide has its show";
    EXPECT_GT(driver.hides, 15);

    // A box of type 0 draws nothing and leaves the pointer alone.
    int hides = driver.hides;
    draw_box(1, 1, 5, 3, BORDER_NONE, 0x4E);
    EXPECT_EQ(driver.hides, hides);
}

TEST_F(MouseTest, TheBracketCheckCatchesAnUnguardedWrite) {
    mouse_init(1);
    vid_fill(video_cell(0, 0), 'x', 0x70, 3);  // straight to video memory, unguarded
    mouse_hide();
    mouse_show();
    EXPECT_EQ(driver.writes_while_visible, 1);
}

}  // namespace
