// mdcards' driver: the command line, the Markdown files read, converted and
// planned as cards, the limit of a deck checked, and the card source written
// (to standard output or -o FILE) or compiled into a deck (--deck).
// Calls: the Markdown converter, the cards, the in-process deck compilation.
#pragma once

// One run over the arguments (argv[0] the program's name). Returns the exit
// status: 0 done, 1 usage, files or a deck limit, 2 when the compiler did not
// complete the deck.
int mdcards_main(int argc, char **argv);
