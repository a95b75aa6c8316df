// The viewcfg program: the terminal backend under the driver.
#include "screen/tty_backend.h"
#include "viewcfg/driver.h"

int main(int argc, char **argv) {
    DriverTerminal terminal;
    terminal.available = tty_install();
    terminal.release = tty_release;
    int status = viewcfg_main(argc, argv, terminal);
    tty_release();
    return status;
}
