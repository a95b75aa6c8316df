// Mouse module over the mouse driver interface. Every query and guard tests
// pointer_off first, so without mouse_init (and a driver that answers) nothing
// reaches the driver and every query reads 0.
#include "screen/mouse.h"

namespace {

MouseDriver *installed = nullptr;  // what mouse_init will look for
MouseDriver *driver = nullptr;     // what mouse_init found
int wheel_pending = 0;             // notches read from the driver, not given out yet

constexpr uint8_t OPCODE_IRET = 0xCF;

// The null test comes first because the other two call the driver; a zero vector or a handler that
// is a bare IRET counts as no driver.
bool mouse_driver_installed(MouseDriver *d) {
    return d != nullptr && d->vector() != 0 && d->vector_byte() != OPCODE_IRET;
}

}  // namespace

int mouse_present = 0;
int pointer_off = 1;
int mouse_manage = 1;
int mouse_col = 0, mouse_row = 0;
int mouse_prev_col = 0, mouse_prev_row = 0;
int mouse_dcol = 0, mouse_drow = 0;

void mouse_set_driver(MouseDriver *d) { installed = d; }

void mouse_reset() {
    installed = nullptr;
    driver = nullptr;
    mouse_present = 0;
    pointer_off = 1;
    mouse_manage = 1;
    mouse_col = mouse_row = 0;
    mouse_prev_col = mouse_prev_row = 0;
    mouse_dcol = mouse_drow = 0;
    wheel_pending = 0;
}

// Can be called again: the state is cleared first, and pointer_off must be 1 here or mouse_on
// below would return at once. If the reset fails, driver stays set but the pointer stays off, so
// the guards keep calls from reaching it.
void mouse_init(int manage) {
    wheel_pending = 0;
    mouse_present = 0;
    pointer_off = 1;
    mouse_manage = 1;
    mouse_present = mouse_driver_installed(installed) ? 1 : 0;
    driver = mouse_present ? installed : nullptr;
    mouse_manage = manage;
    if (mouse_present && manage != 0 && driver->reset() == 0) mouse_present = 0;
    if (!mouse_present) return;
    mouse_on();
    // Takes the present cell as the starting point, so the first mouse_moved does not report a
    // jump from (0, 0).
    mouse_read(&mouse_col, &mouse_row);
    mouse_prev_col = mouse_col;
    mouse_prev_row = mouse_row;
    mouse_dcol = mouse_drow = 0;
}

// A second call in a row does nothing, which keeps the driver's count of show requests balanced
// with mouse_off.
void mouse_on() {
    if (!mouse_present || pointer_off != 1) return;
    // Cleared before mouse_show, which does nothing while the pointer is off; mouse_off hides
    // first for the same reason.
    pointer_off = 0;
    if (mouse_manage) mouse_show();
}

void mouse_off() {
    if (!mouse_present || pointer_off != 0) return;
    if (mouse_manage) mouse_hide();
    pointer_off = 1;
}

int mouse_is_on() { return pointer_off == 0 ? 1 : 0; }

void mouse_hide() {
    if (!pointer_off) driver->hide();
}

void mouse_show() {
    if (!pointer_off) driver->show();
}

int mouse_read(int *col, int *row) {
    if (pointer_off) {
        *col = 0;
        *row = 0;
        return 0;
    }
    uint16_t x = 0, y = 0;
    // Eight driver units make a cell, so x = 639 is column 79.
    uint16_t state = driver->read(&x, &y);
    *col = x / 8;
    *row = y / 8;
    return state;
}

int mouse_buttons() {
    int col = 0, row = 0;
    return mouse_read(&col, &row);
}

int mouse_presses(int button) {
    if (pointer_off) return 0;
    // Turns the button bit into the driver's index: 1 / 2 is 0 for left, 2 / 2 is 1 for right.
    return driver->presses(static_cast<uint16_t>(button / 2));
}

int mouse_releases(int button) {
    if (pointer_off) return 0;
    return driver->releases(static_cast<uint16_t>(button / 2));
}

// Polls once without waiting; the cell is filled in even when the result is 0.
uint16_t mouse_event(int *col, int *row) {
    if (pointer_off) {
        *col = 0;
        *row = 0;
        return 0;
    }
    int state = mouse_read(col, row);
    // The driver is asked only when no notches are left over, since asking resets its count. A
    // reading of -3 gives MOUSE_WHEEL_UP on this call and the next two.
    if (wheel_pending == 0) wheel_pending = driver->wheel();
    if (wheel_pending < 0) {
        wheel_pending++;
        return MOUSE_WHEEL_UP;
    }
    if (wheel_pending > 0) {
        wheel_pending--;
        return MOUSE_WHEEL_DOWN;
    }
    // No button is down now, but the counts still show a click that began and ended between two
    // calls: the first call gives the down event, the next one the up event. Reading a count
    // resets it, so several presses in between merge into one event.
    if (state == 0) {
        if (mouse_presses(MOUSE_LEFT) > 0) return MOUSE_LEFT_DOWN;
        if (mouse_presses(MOUSE_RIGHT) > 0) return MOUSE_RIGHT_DOWN;
        if (mouse_releases(MOUSE_LEFT) > 0) return MOUSE_LEFT_UP;
        if (mouse_releases(MOUSE_RIGHT) > 0) return MOUSE_RIGHT_UP;
        return 0;
    }
    // With both buttons down the left one wins. A press not yet counted gives the down event once,
    // and later calls give the held event.
    if (state & 1) return mouse_presses(MOUSE_LEFT) > 0 ? MOUSE_LEFT_DOWN : MOUSE_LEFT_HELD;
    return mouse_presses(MOUSE_RIGHT) > 0 ? MOUSE_RIGHT_DOWN : MOUSE_RIGHT_HELD;
}

int mouse_moved() {
    // The cells and differences keep their last values while the pointer is off.
    if (pointer_off) return 0;
    mouse_prev_col = mouse_col;
    mouse_prev_row = mouse_row;
    mouse_read(&mouse_col, &mouse_row);
    mouse_dcol = mouse_col - mouse_prev_col;
    mouse_drow = mouse_row - mouse_prev_row;
    return (mouse_dcol != 0 || mouse_drow != 0) ? 1 : 0;
}

void mouse_set_pos(int col, int row) {
    if (pointer_off) return;
    driver->set_pos(static_cast<uint16_t>(col * 8), static_cast<uint16_t>(row * 8));
}

int mouse_found() { return mouse_present; }
