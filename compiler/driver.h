// Compiler driver of mkdeck: the compiler's settings, counters and deck-wide
// state (owned here, read and raised by the reader, the commands, the card
// compiler, the keyword table and the global menu), the run of one compilation
// and its final header writes.
// Calls: the commands (both passes), the global menu, the keyword table, the
// record store, the card index, the Huffman coder, the path utilities, the
// diagnostics reporter and the console.
#pragma once

#include <cstdint>
#include <string>

struct RecordStore;
struct CardIndex;
struct DeckHeader;

// ---- Settings (command line, and the command character / link marker commands)
extern int tab_size;          // columns per tab stop, 0..80 (0: a tab is one space)
extern bool old_style;        // -os: old-style input (cards may end at any command)
extern bool extra_stats;      // -st: print the extra statistics
extern char command_char;     // first character of a command line, '#' by default
extern char link_marker;      // link marker, '!' by default
extern bool size_to_biggest;  // window sized to the biggest card (off with -os or #size)

// The command character and link marker as the options left them; both passes
// start from these.
extern char option_command_char;
extern char option_link_marker;

// ---- Counters and totals. Counters are 32-bit so that they never wrap.
extern int32_t warning_count;   // warnings reported so far (the reporting code raises it)
extern int32_t error_count;     // errors reported so far (the reporting code raises it)
extern int32_t line_number;     // 1-based number of the source line in hand; callers
                                // add 1 after each read_card_line
extern int32_t pass_number;     // 1 in pass 1 and the menu, 2 in pass 2
extern uint32_t total_card_bytes;  // sum of the lengths of all card records stored
extern uint16_t max_card_size;     // longest card record; goes into the deck header
extern uint32_t link_count;        // links compiled so far, menu links included
extern uint32_t keyword_count;     // keywords collected in pass 2

// ---- Deck-wide state
// The deck header image, filled by the commands, the menu and the final steps;
// written once at the end (layout and field names in decklib/deck_format.h).
extern DeckHeader deck_header;
// Upper bounds of the window size; the global menu sets them (23, or 21 with a
// menu line).
extern int16_t max_width;
extern int16_t max_height;
// Largest card width and line count stored in pass 2 (the card compiler raises them).
extern uint16_t biggest_card_width;
extern uint16_t biggest_card_lines;
// Set from the last location command.
extern bool location_valid;

// The deck's record store and card index, one of each for the whole run.
extern RecordStore deck_store;
extern CardIndex card_index;

// The open card file (a descriptor), -1 when none.
extern int card_file;

// Full path of the card file and name of the deck file (in the current directory).
extern std::string card_path;
extern std::string deck_name;

// ---- Reporting with counting: report a warning or an error through the
// diagnostics reporter ("WARNING: ..." / "ERROR: ...") and raise warning_count
// or error_count. The format is one of the compiler's message texts (ends "\n").
void report_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Puts every setting, counter and table of the compiler back to its initial
// value (start of a run; tests run several compilations in one process).
void driver_reset();

// One run of mkdeck over its arguments, after the console is open (argv[0] is the program name). Returns
// the exit status: 1 for the early failures (usage, path, open, create), 0 after
// "Compilation complete", 2 after "Compilation not completed".
int mkdeck_main(int argc, char **argv);
