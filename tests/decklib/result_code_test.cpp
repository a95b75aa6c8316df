// Result code texts, byte for byte, and the text of an unknown code.
#include "decklib/result_code.h"

#include <gtest/gtest.h>

// Checks rc_text against a literal table for the known codes, then with codes on both sides of the
// table's range.
TEST(ResultCode, TextOfEveryCode) {
    struct Case {
        int code;
        const char *text;
    } cases[] = {
        {RC_OK, "No error"},
        {RC_NOT_OPEN, "Trying to access unopend file"},
        {RC_OPEN, "Error opening file"},
        {RC_CLOSE, "Error closing file"},
        {RC_SEEK, "Seek error"},
        {RC_IO, "Read/write error"},
        {RC_NO_SYNC, "Invalid dck file: Sync byte missing"},
        {RC_MISMATCH, "Invalid dck file: Data mismatch"},
        {RC_NO_MEMORY, "Not enough memory"},
        {RC_BOUNDS, "Internal out of bounds error"},
        {RC_BAD_PATH, "Invalid path"},
        {RC_SYNTAX, "Syntax error"},
        {RC_NOT_FOUND, "Not found"},
        {RC_WRONG_FORMAT, "Wrong file format, can't use"},
        {RC_NOT_DECK, "Not an dck file"},
        {RC_NO_VSTR, "Internal error: Vstr not initialized"},
        {RC_TRUNCATED, "Warning: Data was truncated"},
    };
    for (int i = 0; i < 17; ++i) {
        // Codes count down from 0 without gaps, in the order of this table: the entry at index 5,
        // RC_IO, must be -5. A code inserted in the middle would shift those after it.
        EXPECT_EQ(cases[i].code, -i);
        EXPECT_STREQ(rc_text(cases[i].code), cases[i].text);
    }
}

TEST(ResultCode, CodeOutsideTheTableIsUnknown) {
    // 1 and -17 lie directly outside the valid range of 0 to -16; the other two are the 16-bit
    // limits.
    for (int code : {1, -17, -32768, 32767})
        EXPECT_STREQ(rc_text(code), "Unknown result code") << code;
}
