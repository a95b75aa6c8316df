// UTF-8 card sources: each character to its code page 437 byte, "?" for what
// has none or would be read as a control code, the byte order mark at the
// start, malformed sequences, characters cut between two reads, and the notes
// reported when their lines are read.
#include "compiler/utf8_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/plain_form.h"

namespace {

struct Converted {
    std::string bytes;
    std::vector<std::string> notes;  // "line:U+XXXX" ("control" marked), "line:malformed"
};

std::string note_text(const Utf8Note &n) {
    if (n.ch == 0) return std::to_string(n.line) + ":malformed";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(n.ch));
    return std::to_string(n.line) + ":" + code + (n.control ? " control" : "") + " '" + n.shown + "'";
}

// Converts `text` read in pieces of at most `piece` bytes, as the reader's
// reads take them, into an output of `room` bytes at a time.
Converted convert(const std::string &text, size_t piece = 1 << 20, size_t room = 1 << 20) {
    Utf8Source s;
    s.on = true;
    Converted c;
    std::vector<char> out(room);
    auto drain = [&] {
        while (size_t n = utf8_convert(s, out.data(), room)) c.bytes.append(out.data(), n);
    };
    for (size_t at = 0; at < text.size();) {
        size_t free;
        char *to = utf8_input(s, free);
        const size_t n = std::min({piece, free, text.size() - at});
        text.copy(to, n, at);
        utf8_input_read(s, n);
        at += n;
        drain();
    }
    utf8_input_end(s);
    drain();
    EXPECT_TRUE(utf8_input_done(s));
    for (const Utf8Note &n : s.notes) c.notes.push_back(note_text(n));
    return c;
}

TEST(Utf8Source, CharactersBecomeTheirCodePage437Bytes) {
    struct Case {
        const char *name;
        std::string in;
        std::string out;
        std::vector<std::string> notes;
    } cases[] = {
        {"ASCII and control bytes", "a\tb\r\n\x01z\x7f", "a\tb\r\n\x01z\x7f", {}},
        {"accented letters", "caf\xc3\xa9 na\xc3\xafve \xc3\x87", "caf\x82 na\x8bve \x80", {}},
        {"box drawing and shades", "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\xe2\x96\x91\xe2\x95\x9d", "\xda\xc4\xbf\xb0\xbc",
         {}},
        {"no-break space and the glyphs of control codes", "\xc2\xa0\xe2\x96\xba\xe2\x86\x91\xe2\x8c\x82",
         "\xff\x10\x18\x7f", {}},
        {"a character code page 437 lacks", "1\n\xe2\x82\xac and \xf0\x9f\x98\x80", "1\n? and ?",
         {"2:U+20AC '\xe2\x82\xac'", "2:U+1F600 '\xf0\x9f\x98\x80'"}},
        // Glyphs whose bytes the reader takes for link codes, a tab, line ends
        // or (first on a line) the end of the source; the arrow of 1Ah has a
        // plain form for where its byte cannot stand.
        {"glyphs of the codes the reader acts on", "\xe2\x99\xa5\xe2\x97\x8b\xe2\x97\x99\xe2\x99\xaa x\xe2\x86\x92\n\xe2\x86\x92",
         "???? x\x1a\n->",
         {"1:U+2665 control '\xe2\x99\xa5'", "1:U+25CB control '\xe2\x97\x8b'", "1:U+25D9 control '\xe2\x97\x99'",
          "1:U+266A control '\xe2\x99\xaa'"}},
        // Past the start it is a zero-width no-break space: left out.
        {"a byte order mark at the start only", "\xef\xbb\xbf#x \xef\xbb\xbf.", "#x .", {}},
        // Forms of several characters, or none, as what they are.
        {"plain forms", "\xe2\x80\x9cso\xe2\x80\x9d \xe2\x80\x94 \xc2\xa9\xe2\x84\xa2 a\xe2\x80\x8b" "b \xc5\xa0\xc5\x91\xc5\x82",
         "\"so\" -- (c)(TM) ab Sol", {}},
        // Each maximal malformed part is one "?"; one note per line.
        {"malformed sequences", "\x80 \xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xe2\x82x \xff\n\xc3",
         "? ?? ??? ???? ?x ?\n?", {"1:malformed", "2:malformed"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Converted got = convert(c.in);
        EXPECT_EQ(got.bytes, c.out);
        EXPECT_EQ(got.notes, c.notes);
    }
}

// However the reads cut the bytes, the result is the same: a character cut at
// the end of a read is completed by the next one.
TEST(Utf8Source, CharactersCutBetweenReadsAreJoined) {
    const std::string text = "\xef\xbb\xbf" "a\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xe2\x82\n\xe2\x95\x9d\xc3";
    const Converted whole = convert(text);
    EXPECT_EQ(whole.bytes, "a\x82\xc4??\n\xbc?");
    for (size_t piece = 1; piece < text.size(); piece++) {
        SCOPED_TRACE(piece);
        Converted split = convert(text, piece);
        EXPECT_EQ(split.bytes, whole.bytes);
        EXPECT_EQ(split.notes, whole.notes);
    }
}

// A form that does not fit the room left waits for the next call, whole.
TEST(Utf8Source, FormsAreNeverSplitByTheRoom) {
    const std::string text = "a\xe2\x84\xa2\xe2\x80\xa6" "b\xe2\x80\x94\xc2\xa9\xe2\x82\xac.";
    const std::string expected = "a(TM)...b--(c)?.";
    for (size_t room = PLAIN_FORM_MAX; room < expected.size() + 2; room++) {
        SCOPED_TRACE(room);
        for (size_t piece : {size_t{1}, size_t{2}, size_t{5}, text.size()})
            EXPECT_EQ(convert(text, piece, room).bytes, expected);
    }
}

// A Ctrl-Z that starts a line ends the source: nothing after it is converted
// or noted.
TEST(Utf8Source, NothingAfterTheEndOfTheSource) {
    Converted c = convert("\xc3\xa9\n\x1a\xe2\x82\xac\xff\n\xe2\x82\xac");
    EXPECT_EQ(c.bytes, "\x82\n\x1a\xe2\x82\xac\xff\n\xe2\x82\xac");
    EXPECT_TRUE(c.notes.empty());
}

// The notes are reported when their lines are read, and only when asked.
TEST(Utf8Source, NotesAreReportedWithTheirLines) {
    Utf8Source s;
    s.on = true;
    const std::string text = "\xe2\x82\xac\nok\n\xff\n";
    size_t free;
    text.copy(utf8_input(s, free), text.size());
    utf8_input_read(s, text.size());
    utf8_input_end(s);
    char out[16];
    ASSERT_EQ(utf8_convert(s, out, sizeof out), 7u);
    Diagnostics diag;
    testing::internal::CaptureStdout();
    utf8_report_notes(s, diag, 2, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Character '\xe2\x82\xac' (U+20AC) on line 1 is not in code page 437, '?' substituted\n");
    EXPECT_EQ(diag.warning_count, 1);
    testing::internal::CaptureStdout();
    utf8_report_notes(s, diag, 3, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(s.notes.empty());
    EXPECT_EQ(diag.warning_count, 1);
}

// Each character written in a plain form is reported once, about the line
// it is first on, with how many more times it came.
TEST(Utf8Source, PlainFormsAreReportedOncePerCharacter) {
    const std::string text = "\xe2\x80\x99" "a\xe2\x80\x99\n\n\xe2\x80\x99 \xe2\x80\xa6 x\xe2\x80\x8b\n"
                             "\xe2\x80\xa2 \xe2\x80\xa2\n";
    Utf8Source s;
    s.on = true;
    size_t free;
    text.copy(utf8_input(s, free), text.size());
    utf8_input_read(s, text.size());
    utf8_input_end(s);
    char out[64];
    EXPECT_EQ(std::string(out, utf8_convert(s, out, sizeof out)), "'a'\n\n' ... x\n\xf9 \xf9\n");
    EXPECT_TRUE(s.notes.empty());
    Diagnostics diag;
    testing::internal::CaptureStdout();
    utf8_report_plain(s, diag);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Character '\xe2\x80\x99' (U+2019) written as ''' on line 1 and 2 more times\n"
              "WARNING: Character '\xe2\x80\xa6' (U+2026) written as '...' on line 3\n"
              "WARNING: Character '\xe2\x80\x8b' (U+200B) left out on line 3\n"
              "WARNING: Character '\xe2\x80\xa2' (U+2022) written as '\xe2\x88\x99' on line 4 and 1 more time\n");
    EXPECT_EQ(diag.warning_count, 4);
    diag.located = true;
    diag.card_file = "src.txt";
    testing::internal::CaptureStdout();
    utf8_report_plain(s, diag);
    const std::string located = testing::internal::GetCapturedStdout();
    EXPECT_EQ(located.substr(0, located.find('\n') + 1),
              "src.txt:1: warning: Character '\xe2\x80\x99' (U+2019) written as ''' on line 1 and 2 more times\n");
    EXPECT_NE(located.find("\nsrc.txt:4: warning: Character '\xe2\x80\xa2'"), std::string::npos);
}

// The -cc and -lm values under --utf8: the one byte their first character is
// written as.
TEST(Utf8Source, CharacterByteOfAnOptionValue) {
    const struct {
        const char *value;
        int byte;
    } cases[] = {
        {"#", '#'},
        {"!x", '!'},
        {"\xc2\xa7", 0x15},      // section sign, a glyph of code page 437
        {"\xc3\xa9", 0x82},      // e acute
        {"\xe2\x80\x99", '\''},  // a plain form of one character
        {"\xe2\x80\x94", -1},    // em dash: two characters
        {"\xe2\x80\x8b", -1},    // zero-width space: none
        {"\xe2\x82\xac", -1},    // euro sign: no form
        {"\xe2\x99\xa5", -1},    // heart: byte 03h, a link code
        {"\xff", -1},            // malformed
        {"\xc3", -1},            // incomplete
    };
    for (const auto &c : cases) EXPECT_EQ(utf8_character_byte(c.value), c.byte) << c.value;
}

}  // namespace
