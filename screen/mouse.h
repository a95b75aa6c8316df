// Mouse module: detects the mouse driver, keeps the library's pointer on or
// off, reads its cell and buttons, classifies button activity into event codes
// and guards screen writes with mouse_hide / mouse_show. Calls only the mouse
// driver interface below. Without mouse_init the mouse stays off and every
// query returns 0.
#pragma once

#include <cstdint>

// Event codes, in the key word space (high byte FFh).
constexpr uint16_t MOUSE_LEFT_DOWN = 0xFF01;
constexpr uint16_t MOUSE_RIGHT_DOWN = 0xFF02;
constexpr uint16_t MOUSE_LEFT_HELD = 0xFF04;
constexpr uint16_t MOUSE_RIGHT_HELD = 0xFF08;
constexpr uint16_t MOUSE_LEFT_UP = 0xFF10;
constexpr uint16_t MOUSE_RIGHT_UP = 0xFF20;
constexpr uint16_t MOUSE_WHEEL_UP = 0xFF40;    // one notch away from the user
constexpr uint16_t MOUSE_WHEEL_DOWN = 0xFF80;  // one notch towards the user

// Button bits (arguments of mouse_presses / mouse_releases, and button states).
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 2;

// The mouse driver as the library sees it. Coordinates are the driver's
// virtual screen of 8 units per text cell (640 x 200 on the 80 x 25 page).
struct MouseDriver {
    virtual ~MouseDriver() = default;
    // What the interrupt vector of the driver holds: 0 when nothing is
    // installed, and the first byte of the handler (CFh is a bare IRET).
    virtual uint32_t vector() = 0;
    virtual uint8_t vector_byte() = 0;
    // Reset (function 0): 0 when there is no mouse.
    virtual uint16_t reset() = 0;
    virtual void show() = 0;  // function 1; the driver counts show and hide requests
    virtual void hide() = 0;  // function 2
    // Function 3: the button state (bit 0 left, bit 1 right), x and y.
    virtual uint16_t read(uint16_t *x, uint16_t *y) = 0;
    virtual void set_pos(uint16_t x, uint16_t y) = 0;  // function 4
    // Functions 5 and 6 for button index 0 (left) or 1 (right): the presses or
    // releases counted since the last such call, which resets the count.
    virtual uint16_t presses(uint16_t index) = 0;
    virtual uint16_t releases(uint16_t index) = 0;
    // The wheel's movement since the last call, which resets it, in notches:
    // negative away from the user, positive towards. A driver without a wheel
    // reports 0.
    virtual int wheel() { return 0; }
};

// Installs the driver (null: none, as on a machine without one). Not owned.
// Takes effect at the next mouse_init.
void mouse_set_driver(MouseDriver *driver);

// State, as the driver was last seen.
extern int mouse_present;   // a driver was found and answered its reset
extern int pointer_off;     // 1 while the library's pointer is off
extern int mouse_manage;    // the library resets and shows / hides the driver's pointer
extern int mouse_col, mouse_row;            // pointer cell at the last mouse_moved
extern int mouse_prev_col, mouse_prev_row;  // at the one before
extern int mouse_dcol, mouse_drow;          // the change between the two

void mouse_init(int manage);
void mouse_on();
void mouse_off();
int mouse_is_on();
// While the pointer is on: ask the driver to hide / show it. Every screen
// write sits between one of each.
void mouse_hide();
void mouse_show();
// Pointer cell and button state; 0 with (0, 0) while the pointer is off.
int mouse_read(int *col, int *row);
int mouse_buttons();
int mouse_presses(int button);
int mouse_releases(int button);
// The next event code, or 0; the pointer cell in col, row. Wheel notches come
// first, one event each, then the button activity.
uint16_t mouse_event(int *col, int *row);
int mouse_moved();
void mouse_set_pos(int col, int row);
int mouse_found();

// Back to the state at start: no driver, pointer off.
void mouse_reset();
