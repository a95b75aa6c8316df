// The Context submenu, Card Select, the context string and the card number dialogs.
#include "viewcfg/context_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/viewcfg/viewcfg_dialogs_test.h"

namespace {

TEST(CardNumber, EntriesReadAsNamesOrSixteenBitNumbers) {
    struct Case {
        const char *entry;
        int16_t value;
    } cases[] = {
        {"LAST", -1},     {"LASTING", -1}, {"last", -1},  {"FIRST", 0},      {"First9", 0},
        {"PREVIOUS", -2}, {"PREV", 0},     {"12", 12},    {"12AB", 12},      {"XYZ", 0},
        {"", 0},          {"65535", -1},   {"65534", -2}, {"40000", -25536}, {"65536", 0},
        {"99999999", -7937},  // cut to 16 bits as it is read: 99999999 mod 65536 = 57599
        // A minus sign cannot be typed, but the field shows a rejected or loaded
        // number below -2 with its sign, and reads it back as it shows it.
        {"-25536", -25536}, {"-7", -7}, {"-", 0}, {"5-3", 5},
    };
    for (const Case &c : cases) EXPECT_EQ(context_number_parse(c.entry), c.value) << c.entry;
}

TEST(CardNumber, DisplayNamesTheThreeSpecialValues) {
    struct Case {
        int number;
        const char *text;
    } cases[] = {{0, "FIRST"}, {-1, "LAST"}, {-2, "PREVIOUS"}, {12, "12"}, {-25536, "-25536"}, {32767, "32767"}};
    for (const Case &c : cases) {
        char out[CARD_TEXT_SIZE];
        context_number_text(out, c.number);
        EXPECT_STREQ(out, c.text) << c.number;
    }
}

TEST(ContextBlank, EmptyOrWhiteSpaceOnly) {
    EXPECT_TRUE(context_blank(""));
    EXPECT_TRUE(context_blank(" \t "));
    EXPECT_FALSE(context_blank(" A"));
}

using ContextScreen = DialogScreen;

TEST_F(ContextScreen, SubmenuMovedLeftToFitTheScreen) {
    press({KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_RIGHT});
    EXPECT_EQ(context_menu(66, 1, session), KEY_RIGHT);
    // 17 x 5 at column 63, rows 1 to 5.
    EXPECT_EQ(text(0, 63, 1, 17), "\xDA" + std::string(15, '\xC4') + "\xBF");
    EXPECT_EQ(text(0, 63, 2, 17), "\xB3" "Card Select    \xB3");
    EXPECT_EQ(text(0, 63, 3, 17), "\xB3Set context    \xB3");
    EXPECT_EQ(text(0, 63, 4, 17), "\xB3Set card number\xB3");
    EXPECT_TRUE(attrs_are(0, 64, 2, 15, default_record.colors[COLOR_HOT]));
    // ↓ wraps from the last row to the first.
    EXPECT_TRUE(attrs_are(3, 64, 2, 15, default_record.colors[COLOR_HOT]));
    EXPECT_TRUE(attrs_are(2, 64, 4, 15, default_record.colors[COLOR_HOT]));
}

TEST_F(ContextScreen, CardSelectMakesABlankContextUndefinedEvenOnEsc) {
    press({KEY_ESC});
    EXPECT_EQ(context_select_dialog(41, 3, session), KEY_ESC);
    EXPECT_STREQ(record.context, "UNDEFINED");
    EXPECT_EQ(record.context_mode, 2);
    EXPECT_TRUE(record_differs(record, default_record));
    // Width 28 + 8 at (41, 3): inside from (42, 4); the default marks the screen.
    EXPECT_NE(text(0, 41, 3, 36).find("Card Select"), std::string::npos);
    EXPECT_EQ(text(0, 42, 5, 34), " ( ) Use given context: UNDEFINED ");
    EXPECT_EQ(text(0, 42, 6, 34), " (*) Read context from screen     ");
    EXPECT_EQ(text(0, 42, 7, 34), " ( ) Use given card number: FIRST ");
    EXPECT_EQ(text(0, 42, 9, 20), " < OK >  < Cancel > ");
    EXPECT_EQ(text(0, 0, 24, 80),
              help_row("\x18\x19 selects context control, \x1B\x1A selects \x11\xC4\xD9 action, ESC undoes, ALT-X quits program"));
}

TEST_F(ContextScreen, CardSelectStoresTheModeOfTheChoice) {
    struct Case {
        std::vector<uint16_t> keys;
        int16_t mode;
    } cases[] = {
        {{KEY_UP, KEY_ENTER}, CONTEXT_STRING},
        {{KEY_DOWN, KEY_ENTER}, CONTEXT_CARD},
        {{KEY_ENTER}, CONTEXT_SCREEN},
    };
    for (const Case &c : cases) {
        record.context_mode = CONTEXT_SCREEN;
        press(c.keys);
        context_select_dialog(41, 3, session);
        EXPECT_EQ(record.context_mode, c.mode);
    }
    // A mode the dialog does not offer marks the first choice.
    std::strcpy(record.context, "HELP-INDEX");
    record.card_number = -2;
    record.context_mode = 7;
    press({KEY_ALT_X});
    EXPECT_EQ(context_select_dialog(41, 3, session), KEY_ALT_X);
    EXPECT_EQ(record.context_mode, 7);
    EXPECT_EQ(text(reads() - 1, 42, 5, 34), " (*) Use given context: HELP-INDEX");
    EXPECT_EQ(text(reads() - 1, 42, 7, 34), " ( ) Use given card number: PREVIO");
}

TEST_F(ContextScreen, CardSelectWithALongContextIsMovedLeft) {
    std::memset(record.context, 'C', sizeof record.context);  // a block from a file may hold no NUL
    press({KEY_ESC});
    context_select_dialog(41, 3, session);
    // "Use given context: " and 39 characters: 66 wide, so from column 14.
    EXPECT_EQ(text(0, 14, 5, 66), "\xB3 ( ) Use given context: " + std::string(39, 'C') + " \xB3");
    EXPECT_EQ(std::string(record.context, sizeof record.context), std::string(80, 'C')) << "Esc changes nothing";

    // The context dialog proposes the first 39 characters and stores no more.
    press({KEY_ENTER});
    context_string_dialog(CENTERED, CENTERED, session);
    EXPECT_STREQ(record.context, std::string(39, 'C').c_str());
}

TEST_F(ContextScreen, ContextDialogTakesPrintableCapitalsWithoutBlanks) {
    type("help-index");
    press({KEY_SPACE});
    type("x");
    press({KEY_ENTER});
    EXPECT_EQ(context_string_dialog(CENTERED, CENTERED, session), 0);
    EXPECT_STREQ(record.context, "HELP-INDEXX");
    EXPECT_EQ(record.context_mode, 2) << "the mode is Card Select's business";
    // 50 x 4 centred: columns 15 to 64, rows 10 to 13; the field starts blank,
    // so "UNDEFINED" is proposed and the hint sits on row 1.
    EXPECT_NE(text(0, 15, 10, 50).find("Set Context String"), std::string::npos);
    EXPECT_EQ(text(0, 16, 11, 48), "Context: UNDEFINED" + std::string(30, ' '));
    EXPECT_EQ(text(0, 16, 12, 48), "Use \x11\xC4\xD9 to accept, <ESC> to abort" + std::string(15, ' '));
    EXPECT_EQ(text(1, 16, 11, 20), "Context: H          ");
    EXPECT_EQ(text(1, 16, 12, 48), std::string(48, ' '));
    EXPECT_EQ(text(0, 0, 24, 80), std::string(80, ' '));
}

// With a batch file as the output, the characters its line cannot carry are
// refused as they are typed, each with a note on the help line that the next
// character taken clears again.
TEST_F(ContextScreen, ContextDialogForABatchOutputRefusesShellCharacters) {
    session.batch_output = true;
    type("a;b$c~!-d");
    press({KEY_ENTER});
    EXPECT_EQ(context_string_dialog(CENTERED, CENTERED, session), 0);
    session.batch_output = false;
    EXPECT_STREQ(record.context, "ABC-D");
    EXPECT_EQ(text(2, 0, 24, 80), help_row("The batch output file cannot carry \";\" in the context"));
    EXPECT_EQ(text(2, 16, 11, 20), "Context: A          ");
    EXPECT_EQ(text(3, 0, 24, 80), std::string(80, ' '));
    EXPECT_EQ(text(4, 0, 24, 80), help_row("The batch output file cannot carry \"$\" in the context"));
    EXPECT_EQ(text(7, 0, 24, 80), help_row("The batch output file cannot carry \"!\" in the context"));
    EXPECT_EQ(text(-1, 0, 24, 80), std::string(80, ' '));
    // Every character the batch line refuses is refused here, and only those.
    std::string refused;
    for (int ch = 0x21; ch <= 0x7E; ++ch) {
        record.context[0] = '\0';
        session.batch_output = true;
        press({dialog_key_for(static_cast<char>(ch)), KEY_ENTER});
        context_string_dialog(CENTERED, CENTERED, session);
        session.batch_output = false;
        if (std::strcmp(record.context, "UNDEFINED") == 0) refused += static_cast<char>(ch);
    }
    EXPECT_EQ(refused, "!\"#$%&'()*;<>?[\\]^`{|}~");
    // Into an executable the same characters go.
    type("a;b");
    press({KEY_ENTER});
    context_string_dialog(CENTERED, CENTERED, session);
    EXPECT_STREQ(record.context, "A;B");
}

TEST_F(ContextScreen, ContextDialogRefusesABlankContext) {
    std::strcpy(record.context, "AB");
    press({KEY_DEL, KEY_DEL, KEY_ENTER, KEY_ESC});
    EXPECT_EQ(context_string_dialog(CENTERED, CENTERED, session), 0);
    EXPECT_STREQ(record.context, "AB");
    EXPECT_EQ(text(0, 16, 11, 12), "Context: AB ");
    EXPECT_EQ(text(3, 16, 12, 48), "Error: context cannot be blank" + std::string(18, ' '));
    EXPECT_EQ(text(3, 16, 11, 20), "Context: UNDEFINED  ");

    // Accepting the proposal unchanged stores it; 39 characters at most.
    press({KEY_ENTER});
    context_string_dialog(CENTERED, CENTERED, session);
    EXPECT_STREQ(record.context, "AB");
    record.context[0] = '\0';
    press({KEY_ENTER});
    context_string_dialog(CENTERED, CENTERED, session);
    EXPECT_STREQ(record.context, "UNDEFINED");
    type("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz");
    press({KEY_ENTER});
    context_string_dialog(CENTERED, CENTERED, session);
    EXPECT_STREQ(record.context, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM");
}

TEST_F(ContextScreen, CardNumberDialogEntries) {
    struct Case {
        const char *typed;
        int16_t stored;
    } cases[] = {{"last", -1}, {"12AB", 12}, {"XYZ", 0}, {"65535", -1}, {"65534", -2}, {"previous", -2}};
    for (const Case &c : cases) {
        record.card_number = 5;
        type(c.typed);
        press({KEY_ENTER});
        EXPECT_EQ(context_number_dialog(CENTERED, CENTERED, session), 0);
        EXPECT_EQ(record.card_number, c.stored) << c.typed;
    }
}

TEST_F(ContextScreen, CardNumberDialogRejectsNumbersBelowPrevious) {
    record.card_number = -1;
    type("40000");
    press({KEY_ENTER, KEY_ESC});
    EXPECT_EQ(context_number_dialog(CENTERED, CENTERED, session), 0);
    EXPECT_EQ(record.card_number, -1);
    // 37 x 4 centred: columns 21 to 57, rows 10 to 13.
    EXPECT_NE(text(0, 21, 10, 37).find("Set Card Number"), std::string::npos);
    EXPECT_EQ(text(0, 22, 11, 35), "Card No: LAST" + std::string(22, ' '));
    EXPECT_EQ(text(0, 22, 12, 35), "Use \x11\xC4\xD9 to accept, <ESC> to abort" + std::string(2, ' '));
    EXPECT_EQ(text(6, 22, 11, 18), "Card No: -25536   ");
    EXPECT_EQ(text(6, 22, 12, 35), "Invalid card number" + std::string(16, ' '));

    // Enter on the rejected number as shown rejects it again; so does a number
    // below -2 that came from a file.
    struct Case {
        int16_t start;
        std::vector<uint16_t> keys;
    } cases[] = {
        {5, {dialog_key_for('4'), dialog_key_for('0'), dialog_key_for('0'), dialog_key_for('0'),
             dialog_key_for('0'), KEY_ENTER, KEY_ENTER, KEY_ESC}},
        {-7, {KEY_ENTER, KEY_ESC}},
    };
    for (const Case &c : cases) {
        record.card_number = c.start;
        press(c.keys);
        context_number_dialog(CENTERED, CENTERED, session);
        EXPECT_EQ(record.card_number, c.start);
        EXPECT_EQ(text(reads() - 1, 22, 12, 19), "Invalid card number") << c.start;
        EXPECT_EQ(text(reads() - 1, 22, 11, 18), c.start == 5 ? "Card No: -25536   " : "Card No: -7       ");
    }
}

}  // namespace
