// Command arguments of mkdeck: the parsers of the size, location and default
// link commands, and the command character and link marker commands, which
// both passes apply, and the warning about a once-only command given again.
// Each is given the converted command line.
// Calls: the source reader's blanks, the record store (the menu record's link
// count), the deck layout and the compiler's diagnostics.
#pragma once

#include <cstdint>

#include "decklib/deck_records.h"

struct DeckBuild;
struct Diagnostics;
struct SourceReader;

// Default link value that stands for "last".
constexpr int LAST_LINK = 127;
// Cards per deck: what the card index holds (64 leaf pages of 64 cards).
constexpr int CARD_LIMIT = INDEX_MAX_CARDS;

// A command's argument starts after the command character and its keyword.
constexpr int ARG_CARD = 1 + 4;
constexpr int ARG_DECK_TITLE = 1 + 10;
constexpr int ARG_MENU = 1 + 4;
constexpr int ARG_COMMAND_CHAR = 1 + 17;
constexpr int ARG_LINK_MARKER = 1 + 11;
constexpr int ARG_SIZE = 1 + 4;
constexpr int ARG_LOCATION = 1 + 8;
constexpr int ARG_DEFAULT_MENU_LINK = 1 + 17;
constexpr int ARG_DEFAULT_CARD_LINK = 1 + 17;
constexpr int ARG_DEFAULT_GLOBAL_LINK = 1 + 24;

// The parsers report their messages about `line_number`, the command's line
// in the source.
// The size command: the deck header's window size, clamped to the bounds.
void commands_parse_size(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line);
// The location command: the header's window position; true when both
// coordinates were in range.
bool commands_parse_location(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line);
// 0-based index into the stored menu's links, or RC_BOUNDS / RC_SYNTAX.
int commands_parse_default_menu_link(DeckBuild &deck, Diagnostics &diag, int32_t line_number, char *line);
// 0, LAST_LINK, or RC_SYNTAX.
int commands_parse_default_global_link(Diagnostics &diag, int32_t line_number, char *line);
// 0, LAST_LINK, n - 1, or RC_SYNTAX.
int commands_parse_default_card_link(Diagnostics &diag, int32_t line_number, char *line);

// Applies a command character or link marker command (`code` CMD_COMMAND_CHAR
// or CMD_LINK_MARKER) to the reader; reports its syntax error, about the
// reader's current line, when `report` is on (pass 1 only, so that each is
// reported once).
void commands_take_character(SourceReader &reader, Diagnostics &diag, char *line, int code, bool report);

// Warns that a command which counts once per deck (`what`: "title", "menu",
// "default menu link") is given again on `line_number`; the first one holds.
void commands_warn_extra(Diagnostics &diag, int32_t line_number, const char *what);
