// mdcards: Markdown documentation into a card source, or a deck.
#include "mdcards/driver.h"

int main(int argc, char **argv) { return mdcards_main(argc, argv); }
