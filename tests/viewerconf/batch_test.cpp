// Batch option line: the written line, the option table of the reader with its
// case rules and limits, and round trips between the two.
#include "viewerconf/batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// This is the full line the writer gives for default_for_writing(), without a line break, so tests
// add the ending they need. It carries every option group in the writer's order: colours, mouse,
// snow, hot key, history, start mode, card, deck.
const char DEFAULT_LINE[] = "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1";

// Puts the text into an anonymous temporary file and rewinds it. C requires a positioning call
// between writing and reading on one stream, and the reader must start at the first byte. The
// caller closes the file, which also deletes it.
FILE *file_with(const std::string &text) {
    FILE *f = std::tmpfile();
    // Writing by size rather than as a C string keeps NUL bytes, which one of the cases for kept
    // lines contains.
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    return f;
}

// Rewinds first, so the result is the whole file wherever the writer left the position. The stream
// stays open and at its end.
std::string file_text(FILE *f) {
    std::string text;
    std::rewind(f);
    // An int keeps the byte 0xFF apart from EOF; a signed char would end the loop at that byte.
    int c;
    while ((c = std::getc(f)) != EOF) text += static_cast<char>(c);
    return text;
}

// The record as record_save hands it to the writer for the default block.
ConfigRecord default_for_writing() {
    // The copy leaves the shared default_record untouched. Its colour mode is 0, for which the
    // writer leaves out both -m and -a, so mode 1 is set here to get the colour values onto the
    // line.
    ConfigRecord r = default_record;
    r.color_mode = 1;
    r.style |= STYLE_FIXED;
    return r;
}

// GoogleTest builds a new fixture for each test, so the viewer name starts from the default every
// time. Within one test it is shared state: read() may replace it, and a later write() begins its
// line with whatever it then holds.
struct BatchTest : ::testing::Test {
    // The viewer name that the lines are written with and read into.
    std::string viewer = BATCH_DEFAULT_VIEWER;

    // Reads a line; returns batch_read's result.
    int read(const std::string &text, ConfigRecord &r) {
        FILE *f = file_with(text);
        // The result is 0 when the line was taken. Otherwise it is the position of the refused
        // word, counting the program word as 0, except that a bad program word has its own code.
        int result = batch_read(f, r, viewer);
        std::fclose(f);
        return result;
    }

    // Writes a record; returns the file's bytes, and the message in *message.
    // The writer prints nothing itself.
    std::string write(const ConfigRecord &r, bool *ok = nullptr, std::string *message = nullptr) {
        // The text must be fetched before the file is closed, because a temporary file disappears
        // at that point.
        FILE *f = std::tmpfile();
        ::testing::internal::CaptureStdout();
        const RecordResult result = batch_write(f, r, viewer);
        // Fetching the captured text also ends the capture, so later test output reaches the
        // terminal again.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        if (ok) *ok = result.ok;
        if (message) *message = result.message;
        std::string text = file_text(f);
        std::fclose(f);
        return text;
    }
};

TEST_F(BatchTest, DefaultBlockWritesTheDefaultLineWithCrLf) {
    bool ok = false;
    EXPECT_EQ(write(default_for_writing(), &ok), std::string(DEFAULT_LINE) + "\r\n");
    EXPECT_TRUE(ok);
}

TEST_F(BatchTest, DefaultLineReadsBackAsTheDefaultBlock) {
    // The three endings cover a DOS line break, a bare line feed and a line that simply stops at
    // the end of the file.
    for (const char *end : {"\r\n", "\n", ""}) {
        ConfigRecord r;
        ASSERT_EQ(read(std::string(DEFAULT_LINE) + end, r), 0) << end;
        // The line carries 8193, which is 0x2001. The reader adds the bits 0x1700 that the writer
        // leaves out, which gives 0x3701.
        EXPECT_EQ(r.style, 0x3701);
        EXPECT_EQ(r.colors, default_record.colors);
        EXPECT_EQ(r.color_mode, 1);
        EXPECT_EQ(r.mouse_mode, 3);
        EXPECT_EQ(r.snow_mode, 0);
        EXPECT_EQ(r.hotkey_scan, 52);
        EXPECT_EQ(r.hotkey_mask, 8);
        EXPECT_EQ(r.history, 25);
        EXPECT_EQ(r.context_mode, 2);
        // "-d 0" sets only the card number; the start mode 2 checked above comes from "-r".
        EXPECT_EQ(r.card_number, 0);
        EXPECT_STREQ(r.deck_name, "");
        // Fields the line does not carry come from the default block.
        EXPECT_EQ(r.mono_colors, default_record.mono_colors);
        EXPECT_EQ(0, std::memcmp(r.reserved, default_record.reserved, 2));
        EXPECT_EQ(0, std::memcmp(r.marker, default_record.marker, CONFIG_MARKER_FIELD));
    }
}

// One line of the reader's table: the line after "cardview ", the expected result,
// and a check of the fields it sets (starting from the default block).
struct ReadCase {
    const char *id;
    std::string line;
    int result;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It is null
    // for refused lines, where only the position is checked.
    void (*check)(const ConfigRecord &r);
};

TEST_F(BatchTest, ReaderOptionTable) {
    const std::string a72(72, 'a');
    // The name fields hold 80 bytes including the closing NUL, so 79 characters is the longest
    // word that fits and 80 the shortest that is refused.
    const std::string w79(79, 'w'), w80(80, 'w');
    // Positions count "cardview" as 0, so in "-s -x -s" the unknown option is word 2. When value
    // words are missing, the option itself is reported: "-s -k 30" gives 2. When a value is too
    // long, the value is reported: "-c" with 80 characters gives 2, not 1. A history outside 2 to
    // 100 is no error but becomes 25.
    const ReadCase cases[] = {
        {"history 1", "-h 1", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 25); }},
        {"history 101", "-h 101", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 25); }},
        {"history 2", "-h 2", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 2); }},
        {"history 100", "-h 100", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 100); }},
        {"number stops at non-digit", "-h 3x", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 3); }},
        {"no digits read as 0", "-h abc", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 25); }},
        {"-n cuts to 16 bits", "-n 65535", 0, [](const ConfigRecord &r) {
             // 65535 is 0xFFFF, which reads as -1 in a signed 16-bit field. "-n" also switches the
             // start mode to 0.
             EXPECT_EQ(r.card_number, -1);
             EXPECT_EQ(r.context_mode, 0);
         }},
        {"-d keeps the mode", "-d -1", 0, [](const ConfigRecord &r) {
             // Unlike "-n", "-d" leaves the start mode alone, so the default 2 remains.
             EXPECT_EQ(r.card_number, -1);
             EXPECT_EQ(r.context_mode, 2);
         }},
        {"-a style, colours cut to 8 bits", "-a 1 2 3 4 5 6 7 264", 0, [](const ConfigRecord &r) {
             // Style 1 gains the bits 0x1700 and becomes 0x1701. The last colour, 264, keeps its
             // low 8 bits: 264 - 256 = 8.
             EXPECT_EQ(r.style, 0x1701);
             EXPECT_EQ(r.colors, (ColorSet{2, 3, 4, 5, 6, 7, 8}));
             EXPECT_EQ(r.color_mode, 1);
         }},
        {"-m then -a", "-m -a 1 2 3 4 5 6 7 8", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.color_mode, 3); }},
        {"-a then -m", "-a 1 2 3 4 5 6 7 8 -m", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.color_mode, 3); }},
        {"-m alone", "-m %1", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.color_mode, 2); }},
        {"-mx is -m", "-mx", 0, [](const ConfigRecord &r) {
             // The second letter decides between the mouse options and the monochrome one. An "x"
             // matches no mouse option, so the word counts as "-m" and the mouse mode keeps its
             // default 3.
             EXPECT_EQ(r.color_mode, 2);
             EXPECT_EQ(r.mouse_mode, 3);
         }},
        {"-nm any case, any tail", "-nMouse", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.mouse_mode, 0); }},
        {"-MA any case", "-MA", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.mouse_mode, 2); }},
        {"-mI any case", "-nm -mI", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.mouse_mode, 3); }},
        {"-NS any case", "-s -NS", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.snow_mode, 0); }},
        {"-s with any tail", "-sure", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.snow_mode, 1); }},
        {"-nsx is -n with a value", "-nsx 7", 0, [](const ConfigRecord &r) {
             // "-ns" must match as a whole word. With a further letter the word falls back to "-n"
             // and takes 7 as its card number, while the snow mode stays untouched.
             EXPECT_EQ(r.card_number, 7);
             EXPECT_EQ(r.context_mode, 0);
             EXPECT_EQ(r.snow_mode, 0);
         }},
        {"-k", "-k 30 4", 0, [](const ConfigRecord &r) {
             EXPECT_EQ(r.hotkey_scan, 30);
             EXPECT_EQ(r.hotkey_mask, 4);
         }},
        {"-c takes the next word", "-c -INTRO", 0, [](const ConfigRecord &r) {
             // The word after "-c" is taken as its value without looking for a dash, so "-INTRO"
             // is not refused as an unknown option.
             EXPECT_STREQ(r.context, "-INTRO");
             EXPECT_EQ(r.context_mode, 1);
         }},
        {"-r after -c", "-c X -r", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.context_mode, 2); }},
        {"later option wins", "-h 10 -h 20", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.history, 20); }},
        {"deck word", "guide.dck", 0, [](const ConfigRecord &r) { EXPECT_STREQ(r.deck_name, "guide.dck"); }},
        {"%1 empties the deck", "guide.dck %1", 0, [](const ConfigRecord &r) { EXPECT_STREQ(r.deck_name, ""); }},
        {"deck of 79 characters", w79, 0, [](const ConfigRecord &r) { EXPECT_EQ(std::strlen(r.deck_name), 79u); }},
        {"capital M is unknown", "-s -M", 2, nullptr},
        {"unknown option in word 2", "-s -x -s", 2, nullptr},
        {"bare dash", "-", 1, nullptr},
        {"-k missing its mask", "-s -k 30", 2, nullptr},
        {"-a missing values", "-a 1 2 3", 1, nullptr},
        {"-c at the end", "-c", 1, nullptr},
        {"deck of 80 characters", "-s " + w80, 2, nullptr},
        {"context of 80 characters", "-c " + w80, 2, nullptr},
        {"only the first line", "-s\r\n-X second line", 0, [](const ConfigRecord &r) { EXPECT_EQ(r.snow_mode, 1); }},
        {"tabs and form feeds separate", "-h\t40\f-s\v%1", 0, [](const ConfigRecord &r) {
             EXPECT_EQ(r.history, 40);
             EXPECT_EQ(r.snow_mode, 1);
         }},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.id);
        // A new record for each case keeps one line's options from showing up in the next. The
        // reader starts from the default block, which is why unchanged fields can be compared with
        // default values.
        ConfigRecord r;
        EXPECT_EQ(read("cardview " + c.line + "\r\n", r), c.result);
        if (c.check && c.result == 0) c.check(r);
    }
}

// A line is read whole or refused: the first word past the thirtieth, or the
// first that reaches past the 126th character, is reported, and nothing of a
// shortened line is taken.
TEST_F(BatchTest, WordsBeyondTheLimitsAreRefusedAtTheFirstOfThem) {
    // "cardview" and n - 1 words "-s": n words in all.
    auto words = [](int n) {
        std::string s = "cardview";
        // The count starts at 1 because "cardview" is already the first word. For n = 30 the last
        // word therefore has position 29, and the first one too many has position 30.
        for (int i = 1; i < n; ++i) s += " -s";
        return s;
    };
    // A line of exactly `length` characters: a context of 50 characters, then
    // the deck name (63 characters at 126).
    auto line_of = [](size_t length) {
        // The fixed part is 12 + 50 + 1 = 63 characters, so a length of 126 leaves 63 for the deck
        // name. Both names stay well below their own limit of 79, so only the line limit can
        // refuse the line. The length must be at least 63, since the unsigned subtraction would
        // otherwise wrap.
        std::string s = "cardview -c " + std::string(50, 'c') + " ";
        return s + std::string(length - s.size(), 'd');
    };
    ASSERT_EQ(line_of(126).size(), 126u);
    // The result is the position of the first word beyond a limit, unless an earlier word is wrong
    // in itself. After words(25), "-a" stands at 25 and its eight values at 26 to 33, so position
    // 30 is reported and not the option. After words(21) the values end at 29 and the line is
    // accepted. A deck word cut by the limit is word 3 after "cardview", "-c" and the context; a
    // word that starts past it is word 4.
    const struct Case {
        const char *id;
        std::string text;
        int result;
    } cases[] = {
        {"30 words", words(30) + "\r\n", 0},
        {"31 words", words(31) + "\r\n", 30},
        {"40 words", words(40) + "\n", 30},
        {"an option earlier on is reported first", "cardview -s -X" + words(40).substr(8) + "\n", 2},
        {"-a whose values go past word 30", words(25) + " -a 1 2 3 4 5 6 7 8\n", 30},
        {"-a ending at word 29", words(21) + " -a 1 2 3 4 5 6 7 8\n", 0},
        {"126 characters", line_of(126) + "\r\n", 0},
        {"126 characters and blanks", line_of(126) + "      \r\n", 0},
        {"126 characters at the end of the file", line_of(126), 0},
        {"a deck word cut by the limit", line_of(127) + "\r\n", 3},
        {"a word that starts past the limit", line_of(126) + " -X\r\n", 4},
        {"a word past the limit after blanks", line_of(126) + "   \t guide.dck\n", 4},
        {"a word beyond both limits", words(30) + " " + std::string(60, 'x') + " -s\n", 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ConfigRecord r;
        EXPECT_EQ(read(c.text, r), c.result);
    }
    ConfigRecord r;
    ASSERT_EQ(read(line_of(126) + "\r\n", r), 0);
    EXPECT_EQ(std::string(r.deck_name), std::string(63, 'd'));

    // The words within the limits, for a reader that takes a line as far as it
    // goes; batch_read_line says where the words beyond begin.
    for (const Case &c : {cases[2], cases[9], cases[10], cases[6]}) {
        // The cases are picked by index, so adding or moving a table entry means adjusting these
        // numbers. They stand for 40 words, a cut deck word, a word starting past the limit, and a
        // line that fits.
        SCOPED_TRACE(c.id);
        FILE *f = file_with(c.text);
        const std::vector<std::string> within = batch_read_words(f);
        // Both functions read from the current position, so the second needs the rewind to see the
        // same line.
        std::rewind(f);
        const BatchLineWords line = batch_read_line(f);
        std::fclose(f);
        // Because positions count from 0, the position of the first word beyond the limit is also
        // the number of words within it: 40 words give position 30, and words 0 to 29 are within.
        EXPECT_EQ(line.limit, c.result == 0 ? BATCH_NO_LIMIT : static_cast<size_t>(c.result));
        EXPECT_EQ(within.size(), c.result == 0 ? line.words.size() : static_cast<size_t>(c.result));
        // Only the leading part is compared, since line.words may go on beyond the limit.
        EXPECT_EQ(std::vector<std::string>(line.words.begin(), line.words.begin() + within.size()), within);
    }

    // The program word itself beyond the limit: position 0, which record_load reports.
    viewer = "kept";
    for (const std::string &text : {std::string(127, 'v') + "\n", std::string(126, ' ') + "v -s\n"}) {
        // Position 0 would look like success, hence the separate code. The first text has a word
        // of 127 characters; the second has a word that starts only after 126 blanks. In both, the
        // viewer name must stay as it was.
        EXPECT_EQ(read(text, r), BATCH_BAD_PROGRAM);
        EXPECT_EQ(viewer, "kept");
        // The file used inside read() is already closed, so record_load gets a new one with the
        // same text.
        FILE *f = file_with(text);
        const RecordResult result = record_load(f, FILE_BAT, r, viewer);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, "Invalid batch file format at argument 0\n");
        std::fclose(f);
    }
}

TEST_F(BatchTest, ProgramWordSetsViewerNameAndIsNeverAnOption) {
    ConfigRecord r;
    ASSERT_EQ(read("view2 -s\n", r), 0);
    EXPECT_EQ(viewer, "view2");

    viewer = "kept";
    // The first word is always the program's place. Here it begins with a dash, so it does not
    // replace the viewer name, yet it is not applied as "-m" either: the colour mode stays 0.
    ASSERT_EQ(read("-m %1\n", r), 0);
    EXPECT_EQ(viewer, "kept");
    EXPECT_EQ(r.color_mode, 0);

    // Empty and blank lines, and a program word alone, carry no options and must give exactly the
    // default block.
    for (const char *text : {"", "\r\n", "   \n", "onlyname"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(read(text, r), 0);
        uint8_t got[CONFIG_RECORD_SIZE], want[CONFIG_RECORD_SIZE];
        // Comparing the encoded bytes covers the whole block as it is stored and leaves any
        // padding inside the struct out of the comparison.
        record_encode(r, got);
        record_encode(default_record, want);
        EXPECT_EQ(0, std::memcmp(got, want, CONFIG_RECORD_SIZE));
    }
}

TEST_F(BatchTest, WriterPiecesByMode) {
    // Each edit changes a record for the default line, so a case differs from that line only in
    // the piece it is about. Card -1 is written as 65535 after "-n" but as -1 after "-d", and the
    // reader turns both into -1. A style of 0xFFF3 loses the bits 0x1700 and becomes 0xE8F3,
    // written as 59635. An unknown start mode writes neither start option nor card number.
    struct Case {
        const char *id;
        void (*edit)(ConfigRecord &r);
        const char *line;
    } cases[] = {
        {"card -1 in mode 0", [](ConfigRecord &r) { r.context_mode = 0; r.card_number = -1; },
         "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -n 65535 %1"},
        {"card -1 in mode 2", [](ConfigRecord &r) { r.card_number = -1; },
         "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d -1 %1"},
        {"context in mode 1", [](ConfigRecord &r) {
             r.context_mode = 1; r.card_number = -1; std::strcpy(r.context, "INTRO");
         },
         "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -c INTRO -d -1 %1"},
        {"unknown start mode", [](ConfigRecord &r) { r.context_mode = 7; },
         "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 %1"},
        {"monochrome only", [](ConfigRecord &r) { r.color_mode = 2; },
         "cardview -m -mi -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"monochrome and colours", [](ConfigRecord &r) { r.color_mode = 3; r.colors[6] = 255; },
         "cardview -m -a 8193 31 23 27 112 31 31 255 -mi -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"no colour option", [](ConfigRecord &r) { r.color_mode = 0; },
         "cardview -mi -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"style bits of the viewer carried", [](ConfigRecord &r) { r.style = 0xFFF3; },
         "cardview -a 59635 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"mouse off, snow on", [](ConfigRecord &r) { r.mouse_mode = 0; r.snow_mode = 5; },
         "cardview -a 8193 31 23 27 112 31 31 112 -nm -s -k 52 8 -h 25 -r -d 0 %1"},
        {"mouse assumed on", [](ConfigRecord &r) { r.mouse_mode = 2; },
         "cardview -a 8193 31 23 27 112 31 31 112 -ma -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"mouse value 1 writes nothing", [](ConfigRecord &r) { r.mouse_mode = 1; },
         "cardview -a 8193 31 23 27 112 31 31 112 -ns -k 52 8 -h 25 -r -d 0 %1"},
        {"deck name", [](ConfigRecord &r) { std::strcpy(r.deck_name, "guide.dck"); },
         "cardview -a 8193 31 23 27 112 31 31 112 -mi -ns -k 52 8 -h 25 -r -d 0 guide.dck"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ConfigRecord r = default_for_writing();
        c.edit(r);
        EXPECT_EQ(write(r), std::string(c.line) + "\r\n");
    }
    viewer = "VIEW.EXE";
    // "VIEW.EXE -a " is 12 characters long, so this checks the name, the blank and the first
    // option after it.
    EXPECT_EQ(write(default_for_writing()).substr(0, 12), "VIEW.EXE -a ");
}

TEST_F(BatchTest, WrittenLinesReadBack) {
    // The values differ from the defaults, so a piece lost on the way shows up as a difference
    // instead of being filled in by the reader.
    ConfigRecord r = default_for_writing();
    r.color_mode = 3;
    r.colors[0] = 0xFE;
    // The style must contain all of the bits 0x1700, because the reader always adds them. Here
    // 0x4803 goes onto the line and 0x5F03 comes back.
    r.style = 0x5F03;
    r.mouse_mode = 0;
    r.snow_mode = 1;
    r.hotkey_scan = 83;
    r.hotkey_mask = 0x8F;
    r.history = 100;
    r.context_mode = 1;
    r.card_number = -2;
    std::strcpy(r.context, "CTX");
    std::strcpy(r.deck_name, "my.dck");
    // Mode 1 has to come first: the other rounds clear the context and nothing restores it.
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        r.context_mode = static_cast<int16_t>(mode);
        // The context goes into the line only in mode 1.
        if (mode != 1) r.context[0] = '\0';
        ConfigRecord back;
        ASSERT_EQ(read(write(r), back), 0);
        EXPECT_FALSE(record_differs(r, back)) << write(back);
        EXPECT_STREQ(back.deck_name, "my.dck");
    }
}

// The common end of the refusal messages for unsafe words. It has to match the writer's text
// character by character.
const char UNSAFE[] =
    " holds white space, a control character or one of & | < > ^ \" % ; ` $ ( ) ' \\ * ? [ ] ~ # ! { }\n";

// Takes the name of the word as the message has it: "deck name", "context" or "viewer name".
std::string refusal(const char *what) { return std::string("Batch output file not written: the ") + what + UNSAFE; }

// A save replaces the first line of a batch file that exists, with its line
// break; the lines after it are the user's other commands and stay byte for
// byte, whatever line breaks and bytes they hold.
TEST_F(BatchTest, WriteKeepsTheLinesAfterTheFirst) {
    const std::string line = std::string(DEFAULT_LINE) + "\r\n";
    // The new first line ends in CR LF even where the old one ended in LF. The case with 300 extra
    // characters makes the file shorter, so no old bytes may remain at its end; the short first
    // lines make it longer, so the following lines must not be overwritten. The strings with a
    // given length of 4 keep their leading NUL.
    struct Case {
        std::string before;
        std::string after;  // what follows the new first line
    } cases[] = {
        {"cardview -s %1\r\necho done\r\npause\r\n", "echo done\r\npause\r\n"},
        {"cardview -s\nrem one\n\nrem three", "rem one\n\nrem three"},
        {"\r\nan empty first line\r\n", "an empty first line\r\n"},
        {"a first line far longer than the new one " + std::string(300, 'x') + "\nshort\n", "short\n"},
        {"cardview\n" + std::string("\0\xff\x1a\r", 4) + "\n", std::string("\0\xff\x1a\r", 4) + "\n"},
        {"only one line, no break", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        FILE *f = file_with(c.before);
        const RecordResult result = batch_write(f, default_for_writing(), viewer);
        EXPECT_TRUE(result.ok) << result.message;
        EXPECT_EQ(file_text(f), line + c.after);
        std::fclose(f);
    }
}

TEST_F(BatchTest, UnsafeWordsAreRefusedAndNothingIsWritten) {
    struct Case {
        const char *id;
        void (*edit)(ConfigRecord &r);
        std::string message;
    } cases[] = {
        {"ampersand in the deck", [](ConfigRecord &r) { std::strcpy(r.deck_name, "a&del"); }, refusal("deck name")},
        {"blank in the deck", [](ConfigRecord &r) { std::strcpy(r.deck_name, "my deck"); }, refusal("deck name")},
        {"percent in the deck", [](ConfigRecord &r) { std::strcpy(r.deck_name, "%2"); }, refusal("deck name")},
        {"option-like deck", [](ConfigRecord &r) { std::strcpy(r.deck_name, "-s"); },
         "Batch output file not written: the deck name begins with \"-\" and would read as an option\n"},
        {"pipe in the context", [](ConfigRecord &r) { r.context_mode = 1; std::strcpy(r.context, "A|B"); },
         refusal("context")},
        {"control character in the context", [](ConfigRecord &r) { r.context_mode = 1; std::strcpy(r.context, "A\x1b"); },
         refusal("context")},
        {"empty context", [](ConfigRecord &r) { r.context_mode = 1; },
         "Batch output file not written: the context is empty\n"},
        // Text fields as an executable's block may hold them: all 80 bytes used, no NUL.
        {"deck name without its NUL", [](ConfigRecord &r) {
             // Colour mode 2 leaves out "-a" and its eight values. Even with 79 letters of the
             // deck name the line would have only 118 characters, so the refusal can come only
             // from the field without its NUL and not from the line limit.
             r.color_mode = 2;
             r.context_mode = 0;
             std::memset(r.deck_name, 'D', sizeof r.deck_name);
         },
         "Batch output file not written: the deck name is longer than 79 characters\n"},
        {"context without its NUL", [](ConfigRecord &r) {
             // Colour mode 2 keeps this line short as well: with 79 letters of context it would
             // have 124 characters, still within 126.
             r.color_mode = 2;
             r.context_mode = 1;
             std::memset(r.context, 'C', sizeof r.context);
         },
         "Batch output file not written: the context is longer than 79 characters\n"},
        {"too long", [](ConfigRecord &r) {
             // Each word fits its own field here, but together with the default options the line
             // would reach 189 characters.
             r.context_mode = 1;
             std::memset(r.context, 'C', 39);
             std::memset(r.deck_name, 'D', 79);
         },
         "Batch output file not written: the line would be longer than 126 characters\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ConfigRecord r = default_for_writing();
        c.edit(r);
        // Starts as true, so the check below passes only if the writer really reports failure.
        bool ok = true;
        std::string printed;
        EXPECT_EQ(write(r, &ok, &printed), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(printed, c.message);
    }
    // The context is written only in mode 1; in the other modes it does not matter.
    ConfigRecord r = default_for_writing();
    // The record is in start mode 2, so the blank in this context never reaches the line.
    std::strcpy(r.context, "A B");
    bool ok = false;
    EXPECT_NE(write(r, &ok), "");
    EXPECT_TRUE(ok);

    viewer = "my view";
    std::string printed;
    EXPECT_EQ(write(default_for_writing(), &ok, &printed), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed, refusal("viewer name"));
}

// Every character that the DOS command interpreter or a POSIX shell acts on is
// refused in each of the three words: `cv -c x;touch${IFS}P1` would create
// files when the batch file is run by sh.
TEST_F(BatchTest, ShellCharactersAreRefusedInEveryWord) {
    const std::string shell = "&|<>^\"%;`$()'\\*?[]~#!{}";
    for (char ch : shell) {
        SCOPED_TRACE(std::string(1, ch));
        // The character stands between two letters, so the word is neither empty nor begins with a
        // dash, and only the character itself can cause the refusal.
        const std::string word = std::string("x") + ch + "y";
        EXPECT_TRUE(batch_char_unsafe(static_cast<uint8_t>(ch)));
        std::string printed;
        bool ok = true;

        ConfigRecord deck = default_for_writing();
        std::strcpy(deck.deck_name, word.c_str());
        EXPECT_EQ(write(deck, &ok, &printed), "");
        EXPECT_EQ(printed, refusal("deck name"));

        ConfigRecord context = default_for_writing();
        context.context_mode = CONTEXT_STRING;
        std::strcpy(context.context, word.c_str());
        EXPECT_EQ(write(context, &ok, &printed), "");
        EXPECT_EQ(printed, refusal("context"));

        viewer = word;
        EXPECT_EQ(write(default_for_writing(), &ok, &printed), "");
        EXPECT_EQ(printed, refusal("viewer name"));
        EXPECT_FALSE(ok);
        // The name must be restored, or the next round would write its deck and context cases with
        // an unsafe viewer name.
        viewer = BATCH_DEFAULT_VIEWER;
    }
    ConfigRecord r = default_for_writing();
    r.context_mode = CONTEXT_STRING;
    std::strcpy(r.context, "x;touch${IFS}P1");
    // batch_refusal gives the message without needing a file; an empty string means that the
    // record can be written.
    EXPECT_NE(batch_refusal(r, viewer), "");
    // What a batch line carries: letters, digits and the other punctuation.
    for (const char *word : {"guide.dck", "sub/dir/my-deck_2.dck", "v1.2+x@y:z"}) {
        SCOPED_TRACE(word);
        ConfigRecord ok_record = default_for_writing();
        std::strcpy(ok_record.deck_name, word);
        EXPECT_EQ(batch_refusal(ok_record, viewer), "");
    }
    // A context is the value of "-c", read as such even when it begins with "-".
    r = default_for_writing();
    r.context_mode = CONTEXT_STRING;
    std::strcpy(r.context, "-INTRO");
    ConfigRecord back;
    ASSERT_EQ(read(write(r), back), 0);
    EXPECT_STREQ(back.context, "-INTRO");
    EXPECT_EQ(back.context_mode, CONTEXT_STRING);
}

// The word-wise reader behind batch_read, as the viewer's command line uses it:
// options land on whatever record it is given, and the counts say how many
// words each option took.
TEST_F(BatchTest, WordsApplyOnTopOfAGivenRecord) {
    // Unlike batch_read, batch_apply_words does not start from the default block, so values set
    // beforehand survive unless a word changes them. Position 0, "prog", is skipped as the program
    // word, and options may follow the deck name.
    ConfigRecord r = default_record;
    r.history = 40;
    r.colors[COLOR_HOT] = 0x4E;
    r.color_mode = COLOR_MODE_GIVEN;
    const std::vector<std::string> words = {"prog", "-m", "-h", "7", "guide.dck", "-n", "3"};
    EXPECT_EQ(batch_apply_words(words, r), 0);
    EXPECT_EQ(r.history, 7);
    EXPECT_EQ(r.colors[COLOR_HOT], 0x4E);  // not on the line: kept
    EXPECT_EQ(r.color_mode, 3);             // -m adds its bit to the given one
    EXPECT_EQ(r.context_mode, CONTEXT_CARD);
    EXPECT_EQ(r.card_number, 3);
    EXPECT_STREQ(r.deck_name, "guide.dck");

    // The call looks at the word at position "at". "used" counts the option with its values, so
    // "-k 1 2" gives 3, and 0 means that nothing was taken. "bad" matters only in that case: it is
    // the option's own position for an unknown option or missing values, and the value's position
    // when the value is too long.
    struct Case {
        std::vector<std::string> words;
        size_t at;
        int used;
        size_t bad;
    };
    const Case cases[] = {
        {{"-ns"}, 0, 1, 0},
        {{"x", "-k", "1", "2"}, 1, 3, 1},
        {{"-a", "1", "2", "3", "4", "5", "6", "7", "8"}, 0, 9, 0},
        {{"-a", "1", "2"}, 0, 0, 0},            // value words missing
        {{"x", "-Q"}, 1, 0, 1},                 // unknown option
        {{"-c", std::string(80, 'w')}, 0, 0, 1}, // value longer than its field
        {{"deck"}, 0, 0, 0},                    // not an option
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words[c.at]);
        ConfigRecord record = default_record;
        // No word list here reaches position 99, so a failing call that leaves the variable unset
        // is noticed.
        size_t bad = 99;
        EXPECT_EQ(batch_take_option(c.words, c.at, record, bad), c.used);
        if (c.used == 0) {
            EXPECT_EQ(bad, c.bad);
        }
    }
    // The record still holds "guide.dck" from above, so the empty name shows that "%1" clears it.
    EXPECT_TRUE(batch_take_deck("%1", r));
    EXPECT_STREQ(r.deck_name, "");
    EXPECT_FALSE(batch_take_deck(std::string(80, 'd'), r));
}

}  // namespace
