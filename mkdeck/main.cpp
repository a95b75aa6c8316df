// mkdeck: compiles one card source file into one deck file.
#include <csignal>

#include "compiler/console.h"
#include "compiler/driver.h"

int main(int argc, char **argv) {
    // A write beyond the file-size limit must fail as a write (the run then
    // reports it and deletes the deck), not end the program with a partial deck.
    std::signal(SIGXFSZ, SIG_IGN);
    console_open();  // video access, and the terminal when there is one
    int status = mkdeck_main(argc, argv);
    console_close();
    return status;
}
