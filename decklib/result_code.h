// Result codes shared by the record store, the card index, the arrays, the path
// utilities and the command parsers: 0 is success, -1 to -16 are failures, each
// with a fixed message text. Calls nothing.
#pragma once

constexpr int RC_OK = 0;
constexpr int RC_NOT_OPEN = -1;       // seek or transfer on a closed file
constexpr int RC_OPEN = -2;           // opening a file
constexpr int RC_CLOSE = -3;          // closing a file
constexpr int RC_SEEK = -4;           // seeking
constexpr int RC_IO = -5;             // reading or writing, a block cut short by the end of the file
constexpr int RC_NO_SYNC = -6;        // a block without its sync byte
constexpr int RC_MISMATCH = -7;       // an index page of a wrong length
constexpr int RC_NO_MEMORY = -8;      // creating or growing an array
constexpr int RC_BOUNDS = -9;         // an index out of range
constexpr int RC_BAD_PATH = -10;      // path resolution
constexpr int RC_SYNTAX = -11;        // command arguments that cannot be read
constexpr int RC_NOT_FOUND = -12;
constexpr int RC_WRONG_FORMAT = -13;  // for readers of decks
constexpr int RC_NOT_DECK = -14;      // for readers of decks
constexpr int RC_NO_VSTR = -15;       // an array operation on an array that is not valid
constexpr int RC_TRUNCATED = -16;     // an insert into a full fixed-capacity array

constexpr int RC_LAST = RC_TRUNCATED;  // the lowest code that has a text of its own

// The message text of a result code; a value outside 0..-16 gets the text
// "Unknown result code". Never null; the text is static.
const char *rc_text(int code);
