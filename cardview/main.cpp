// The cardview program: the terminal backend under the driver.
// Calls: the driver and the terminal backend.
#include <string>
#include <vector>

#include "cardview/driver.h"
#include "screen/tty_backend.h"

int main(int argc, char **argv) {
    CardviewTerminal terminal;
    terminal.available = tty_install();
    terminal.release = tty_release;
    terminal.mouse = tty_mouse_driver();
    terminal.page_follows = tty_page_follows_terminal;
    terminal.plain = tty_plain_glyphs;
    const std::vector<std::string> args(argv, argv + argc);
    int status = cardview_main(args, terminal);
    tty_release();
    return status;
}
