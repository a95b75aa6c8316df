// Pass 1 of mkdeck over the whole card file: the card names and their
// measurements (into the card table), the deck title, the menu text, the
// command character and link marker, and the character counts from which the
// Huffman code is built; it ends by binding the link targets.
// Calls: the source reader, the command arguments, the card table, the link
// compiler's targets, the Huffman coder, the deck layout and the diagnostics.
#pragma once

struct Compilation;

void pass1_run(Compilation &run);
