// A small demo of the screen library on the terminal: three overlapping
// windows with borders, shadows and titles open one after another and close
// again in another order, one step per key. Esc quits at any step. Mouse
// events are shown in the top bar, with the page cell they happened on.
// Prints one line on standard output before and one after the full-screen part.
// With --follow the page has the terminal's size; the bottom bar tells it, and
// a change of size redraws the first step.
#include <cstdio>
#include <cstring>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/region.h"
#include "screen/tty_backend.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

constexpr uint8_t DEMO_BACKGROUND_ATTR = 0x19;  // bright blue on blue
constexpr uint8_t DEMO_BAR_ATTR = 0x70;         // black on grey

void demo_line(int row, const char *text, uint8_t attr) {
    char line[PAGE_COLS_MAX];
    std::memset(line, ' ', sizeof line);
    std::memcpy(line, text, std::min(std::strlen(text), sizeof line));
    vid_write_attr(video_cell(0, row), line, attr, static_cast<uint16_t>(page_cols()));
}

void demo_background() {
    for (int row = 1; row < page_rows() - 1; row++)
        vid_fill(video_cell(0, row), 0xB1, DEMO_BACKGROUND_ATTR, static_cast<uint16_t>(page_cols()));
    demo_line(0, " helpkit screen demo", DEMO_BAR_ATTR);
}

const char *demo_mouse_name(uint16_t event) {
    switch (event) {
    case MOUSE_LEFT_DOWN: return "left down";
    case MOUSE_LEFT_HELD: return "left held";
    case MOUSE_LEFT_UP: return "left up";
    case MOUSE_RIGHT_DOWN: return "right down";
    case MOUSE_RIGHT_HELD: return "right held";
    case MOUSE_RIGHT_UP: return "right up";
    case MOUSE_WHEEL_UP: return "wheel up";
    case MOUSE_WHEEL_DOWN: return "wheel down";
    default: return "?";
    }
}

bool demo_follow = false;

// The last mouse event, at the right of the top bar.
constexpr int DEMO_MOUSE_COL = 44;

void demo_show_mouse(uint16_t event, int col, int row) {
    char text[SCREEN_COLS - DEMO_MOUSE_COL + 1];
    std::snprintf(text, sizeof text, "Mouse: %s at %d,%d", demo_mouse_name(event), col, row);
    char field[SCREEN_COLS - DEMO_MOUSE_COL];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, text, std::strlen(text));
    vid_write_attr(video_cell(DEMO_MOUSE_COL, 0), field, DEMO_BAR_ATTR, sizeof field);
}

// Shows what the step is and waits for its key; false when Esc was pressed.
bool demo_step(int step, const char *what) {
    char text[SCREEN_COLS + 1];
    if (demo_follow)
        std::snprintf(text, sizeof text, " Step %d: %s, page %dx%d. A key (Esc quits).", step, what, page_cols(),
                      page_rows());
    else
        std::snprintf(text, sizeof text, " Step %d: %s. Press a key (Esc quits).", step, what);
    demo_line(page_rows() - 1, text, DEMO_BAR_ATTR);
    for (;;) {
        int col = 0, row = 0;
        uint16_t event = get_event(0, &col, &row);
        if (event == KEY_RESIZED && step == 1) {
            win_init();
            demo_background();
            return demo_step(step, what);
        }
        if (event == KEY_RESIZED) continue;
        if ((event >> 8) != 0xFF) return event != KEY_ESC;
        demo_show_mouse(event, col, row);
    }
}

void demo_print(int x, int y, const char *text, uint8_t attr) {
    region_print(x, y, text, attr, static_cast<int>(std::strlen(text)), 0);
}

// The colour chart: '#' in every attribute without blink, foreground across
// (two columns each) and background down, then one row of blinking ones.
constexpr int CHART_LEFT = 12, CHART_TOP = 6;

void demo_chart() {
    for (int row = 0; row < 9; row++)
        for (int fg = 0; fg < 16; fg++) {
            int attr = row < 8 ? row << 4 | fg : 0x80 | 0x10 | fg;
            vid_fill(video_cell(CHART_LEFT + 2 * fg, CHART_TOP + row), '#', static_cast<uint8_t>(attr), 1);
        }
}

const ColorSet demo_green = {0x2F, 0x20, 0x2E, 0x2F, 0x20, 0x20, 0x70};

bool demo_run() {
    demo_background();
    if (!demo_step(1, "the empty screen")) return false;

    Window *alpha = win_open(4, 3, 34, 10, "Alpha", WIN_SAVE | WIN_SHADOW | BORDER_DOUBLE, &colors_normal);
    demo_print(1, 1, "Double border, with a shadow.", 0);
    demo_print(1, 3, "Glyphs: \x18\x19\x1A\x1B \x10\x11 \x04 \xF0 \xF9 \xFE \xB0\xB1\xB2 \x01\x02", 0);
    if (!demo_step(2, "window Alpha")) return false;

    Window *beta = win_open(22, 7, 34, 9, "Beta", WIN_SAVE | WIN_SHADOW | BORDER_SINGLE, &colors_alert);
    demo_print(1, 1, "Single border, over Alpha.", 0);
    if (!demo_step(3, "window Beta")) return false;

    Window *gamma = win_open(40, 11, 34, 9, "Gamma", WIN_SAVE | WIN_SHADOW | BORDER_SOLID, &demo_green);
    demo_print(1, 1, "Solid border, over Beta.", 0);
    demo_print(1, 3, "Blinking", 0xCE);
    if (!demo_step(4, "window Gamma")) return false;

    win_remove(beta, 0);
    if (!demo_step(5, "Beta closed under Gamma")) return false;
    win_remove(alpha, 0);
    if (!demo_step(6, "Alpha closed")) return false;
    win_remove(gamma, 0);
    if (!demo_step(7, "all windows closed")) return false;

    Window *chart = win_open(CHART_LEFT - 2, CHART_TOP - 2, 36, 12, "Colours", WIN_SAVE | BORDER_SINGLE,
                             &colors_normal);
    demo_chart();
    bool more = demo_step(8, "every colour");
    win_remove(chart, 0);
    return more;
}

}  // namespace

int main(int argc, char **argv) {
    std::printf("screen demo: before the windows\n");
    std::fflush(stdout);
    if (!tty_install()) {
        std::fprintf(stderr, "%s\n", TTY_NO_TERMINAL);
        return 1;
    }
    demo_follow = argc > 1 && std::strcmp(argv[1], "--follow") == 0;
    if (demo_follow) tty_page_follows_terminal();
    win_init();
    mouse_set_driver(tty_mouse_driver());
    mouse_init(1);
    bool finished = demo_run();
    tty_release();
    std::printf("screen demo: %s\n", finished ? "after the windows" : "quit");
    return 0;
}
