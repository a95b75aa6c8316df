// mkdeck: compiles one card source file into one deck file.
#include <csignal>

#include "compiler/driver.h"

int main(int argc, char **argv) {
    // A write beyond the file-size limit must fail as a write (the run then
    // reports it and deletes the deck), not end the program with a partial deck.
    std::signal(SIGXFSZ, SIG_IGN);
    return mkdeck_main(argc, argv);
}
