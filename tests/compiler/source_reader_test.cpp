// Source reader: line conversion (tabs, link codes, escapes, the cut), the line
// sources, character counting and command classification.
#include "compiler/source_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "compiler/diagnostics.h"
#include "deckwrite/huff.h"
#include "tests/support/test_files.h"

using namespace std::string_literals;

namespace {

struct Converted {
    std::string text;  // the converted line without its final line feed
    int visible;
};

// A reader as a pass starts it (tab size 8, "#", "!"), reporting into its
// own counters.
class SourceReaderTest : public testing::Test {
protected:
    SourceReaderTest() { r.diag = &diag; }

    // Reads one line from a text in memory with the given settings.
    Converted convert(const std::string &line, int tabs = 8, char marker = '!') {
        r.tab_size = tabs;
        r.link_marker = marker;
        text_ = line + "\n";
        source_from_text(r, text_.c_str());
        int visible = source_read_line(r, r.converted_line);
        std::string out(r.converted_line);
        EXPECT_EQ(out.back(), '\n');
        out.pop_back();
        return {out, visible};
    }

    std::string next_line(int *visible = nullptr) {
        int v = source_read_line(r, r.converted_line);
        if (visible) *visible = v;
        return v < 0 ? std::string("<none>") : std::string(r.converted_line);
    }

    Diagnostics diag;
    std::unique_ptr<SourceReader> reader_ = std::make_unique<SourceReader>();
    SourceReader &r = *reader_;
    std::string text_;
};

// A card file with the given bytes, opened for reading as the reader's source.
struct TempSource : test_files::ScratchFile {
    TempSource(SourceReader &r, const std::string &bytes) : test_files::ScratchFile("source_reader_test", bytes) {
        source_from_file(r, fd);
    }
};

struct ConversionCase {
    const char *name;
    std::string in;
    int tabs;
    char marker;
    std::string out;
    int visible;
};

TEST_F(SourceReaderTest, ConvertsLines) {
    const ConversionCase cases[] = {
        {"empty", "", 8, '!', "", 0},
        {"blank", "  \t \r", 8, '!', "", 0},
        {"link", "See !intro!the introduction! here.", 8, '!',
         "See \x01intro\x02the introduction\x03 here.", 26},
        {"escaped marker", "Price \\!5", 8, '!', "Price !5", 8},
        {"tab", "a\tb", 8, '!', "a       b", 9},
        {"tab size 0 is one space", "a\tb", 0, '!', "a b", 3},
        {"escape backslash leaves the column", "\\!\tx", 8, '!', "!       x", 9},
        {"link codes do not advance the column", "!t!ab!\tx", 8, '!', "\x01t\x02" "ab\x03      x", 9},
        {"tab in a target belongs to it", "!a\tb!c!\tx", 8, '!',
         "\x01" "a" + std::string(8, ' ') + "b\x02" "c\x03" + std::string(7, ' ') + "x", 9},
        {"other marker", "!a! *t*x*", 8, '*', "!a! \x01t\x02x\x03", 5},
        {"lone CR stays", "a\rb", 8, '!', "a\rb", 3},
        {"CR LF line end", "ab  \r", 8, '!', "ab", 2},
        {"trailing blanks of an open target are not visible", "ab!cd  ", 8, '!', "ab\x01" "cd", 2},
        {"bytes 01h-03h of a text line are blanks", "a\x01" "b\x02" "c\x03" "d!t\x01!\x03!", 8, '!',
         "a b c d\x01t \x02 \x03", 8},
        {"a command line keeps them", "#card a\x01" "b", 8, '!', "#card a\x01" "b", 9},
    };
    for (const ConversionCase &c : cases) {
        Converted got = convert(c.in, c.tabs, c.marker);
        EXPECT_EQ(got.text, c.out) << c.name;
        EXPECT_EQ(got.visible, c.visible) << c.name;
    }
}

TEST_F(SourceReaderTest, CutsAt256VisibleAndReportsInPass2Only) {
    std::string line(300, 'x');
    testing::internal::CaptureStdout();
    Converted quiet = convert(line);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(quiet.visible, 256);
    EXPECT_EQ(quiet.text, std::string(256, 'x'));

    source_report_truncation(r, true);
    std::string text = "one\n" + line + "\n";
    source_from_text(r, text.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(source_read_line(r, r.converted_line), 3);
    EXPECT_EQ(source_read_line(r, r.converted_line), 256);
    // The reader reports the line it delivers, as it counts it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: line 2 was truncated: 300 -> 256 characters\n");
    EXPECT_EQ(r.line_number, 2);
    EXPECT_EQ(diag.warning_count, 1);
}

TEST_F(SourceReaderTest, CutCountsOnlyVisibleBytesAndMayOpenALink) {
    // 250 visible, then a link whose target is invisible: the cut falls after
    // the sixth character of the displayed text, so the link is left open.
    Converted got = convert(std::string(250, 'y') + "!target!abcdefghij! tail");
    EXPECT_EQ(got.visible, 256);
    EXPECT_EQ(got.text, std::string(250, 'y') + "\x01target\x02" "abcdef");
}

TEST_F(SourceReaderTest, TabsAreNeverCutShort) {
    // A whole piece of tabs at tab size 80: every space is written, then the
    // line is cut to 256 visible characters.
    std::string line(1000, '\t');
    line += "x";
    Converted got = convert(line, 80);
    EXPECT_EQ(got.visible, 256);
    EXPECT_EQ(got.text, std::string(256, ' '));
}

TEST_F(SourceReaderTest, FileSourceEndsWithTheEndLine) {
    TempSource src(r, "first\nlast without line feed");
    int v = 0;
    EXPECT_EQ(next_line(&v), "first\n");
    EXPECT_EQ(next_line(&v), "last without line feed\n");
    EXPECT_EQ(v, 22);
    EXPECT_FALSE(source_at_end(r));
    EXPECT_EQ(next_line(&v), "#end\n");
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(source_at_end(r));
    EXPECT_EQ(next_line(&v), "<none>");
    EXPECT_EQ(v, -1);
}

TEST_F(SourceReaderTest, CtrlZAtLineStartEndsTheInputAndNulEndsALine) {
    r.command_char = '%';
    TempSource src(r, "ab\0cd\nx\x1a" "y\n\x1a more\nnever\n"s);
    EXPECT_EQ(next_line(), "ab\n");
    EXPECT_EQ(next_line(), "x\x1ay\n");
    EXPECT_EQ(next_line(), "%end\n");
    EXPECT_EQ(next_line(), "<none>");
}

// Reads every line of the source with truncation reports on: each delivered
// line, and what was reported.
struct ReadOut {
    std::vector<std::string> lines;
    std::string reports;
};

ReadOut read_reported(SourceReader &r) {
    source_report_truncation(r, true);
    ReadOut out;
    testing::internal::CaptureStdout();
    while (source_read_line(r, r.converted_line) >= 0) out.lines.push_back(r.converted_line);
    out.reports = testing::internal::GetCapturedStdout();
    return out;
}

TEST_F(SourceReaderTest, LongPhysicalLineIsOneLine) {
    // Whatever falls past the read limit stays in its line: a command there
    // is text of the cut line, the next line is the next physical line, and
    // the report names the whole line's length. The longest line here spans
    // refills of the read buffer.
    for (size_t n : {size_t{1022}, size_t{1023}, size_t{1024}, size_t{2046}, size_t{2047}, size_t{300000}}) {
        SCOPED_TRACE(n);
        const std::string text = "#card a\n" + std::string(n, 'a') + "#card evil\nnext\n";
        const std::vector<std::string> lines = {"#card a\n", std::string(256, 'a') + "\n", "next\n", "#end\n"};
        const std::string report =
            "WARNING: line 2 was truncated: " + std::to_string(n + 10) + " -> 256 characters\n";
        TempSource src(r, text);
        ReadOut file = read_reported(r);
        EXPECT_EQ(file.lines, lines);
        EXPECT_EQ(file.reports, report);
        EXPECT_EQ(r.line_number, 4);
        source_from_text(r, text.c_str());
        ReadOut memory = read_reported(r);
        EXPECT_EQ(memory.lines, lines);
        EXPECT_EQ(memory.reports, report);
    }
}

TEST_F(SourceReaderTest, LongLineEndsAndWhatFollows) {
    struct Case {
        const char *name;
        std::string source;
        std::vector<std::string> lines;
        std::string reports;
    };
    const std::string cut = std::string(256, 'a') + "\n";
    const Case cases[] = {
        {"exactly the read limit, then its line feed", std::string(1023, 'a') + "\nnext\n", {cut, "next\n", "#end\n"},
         "WARNING: line 1 was truncated: 1023 -> 256 characters\n"},
        {"CR LF line end", std::string(1500, 'a') + "\r\nnext\r\n", {cut, "next\n", "#end\n"},
         "WARNING: line 1 was truncated: 1500 -> 256 characters\n"},
        {"no line feed at the end", "one\n" + std::string(2000, 'a'), {"one\n", cut, "#end\n"},
         "WARNING: line 2 was truncated: 2000 -> 256 characters\n"},
        {"Ctrl-Z past the limit is text", std::string(1023, 'a') + "\x1a more\nnext\n", {cut, "next\n", "#end\n"},
         "WARNING: line 1 was truncated: 1029 -> 256 characters\n"},
        {"blanks past the limit lose nothing", "short" + std::string(3000, ' ') + "\nnext\n",
         {"short\n", "next\n", "#end\n"}, ""},
        {"a target past the limit", "x !" + std::string(1100, 't') + "!shown! y\n", {"x \x01" + std::string(1020, 't') + "\n", "#end\n"},
         "WARNING: line 1 was truncated: 9 -> 2 characters\n"},
        {"tabs past the limit", std::string(1000, 'a') + std::string(30, '\t') + "b\n", {cut, "#end\n"},
         "WARNING: line 1 was truncated: 1241 -> 256 characters\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSource src(r, c.source);
        ReadOut out = read_reported(r);
        EXPECT_EQ(out.lines, c.lines);
        EXPECT_EQ(out.reports, c.reports);
    }
    // The cut line is read alike after a rewind.
    source_report_truncation(r, false);
    TempSource src(r, std::string(1500, 'a') + "\nnext\n");
    source_from_text(r, "menu\n");  // another source in between, as the menu does
    EXPECT_EQ(next_line(), "menu\n");
    source_from_file(r, src.fd);
    ASSERT_TRUE(source_rewind(r));
    EXPECT_EQ(next_line(), cut);
    EXPECT_EQ(next_line(), "next\n");
}

TEST_F(SourceReaderTest, ReportedLengthIsTheWholeLinesVisibleLength) {
    // Read with a smaller limit, each line is cut at every place in turn; the
    // length its report names (or, unreported, the length it is delivered
    // with) is the visible length of the whole line read at once: the rest's
    // measure carries on the conversion's tabs, links, escapes and blanks.
    const std::string lines[] = {
        "a\tb\tc  d",
        "See !intro!the introduction! here.",
        "Price \\!5 and \\\\!x!y! z",
        "!a\tb!c!\tx",
        "ab!cd  ",
        "a\x01" "b\x02" "c\x03" "d!t\x01!\x03!",
        "trail \x01\x02",
        "#card a\x01" "b \x01",
        "x  \t  ",
        "ab  \r",
        "\\!\tx\\",
        "!t!x!\\!",
        "a!b",
    };
    for (int tabs : {8, 3}) {
        r.tab_size = tabs;
        for (const std::string &line : lines) {
            SCOPED_TRACE(testing::PrintToString(line) + " tab size " + std::to_string(tabs));
            const Converted whole = convert(line, tabs);
            TempSource src(r, line + "\nnext\n");
            for (size_t limit = 2; limit <= line.size() + 2; limit++) {
                SCOPED_TRACE(limit);
                ASSERT_TRUE(source_rewind(r));
                source_report_truncation(r, true);
                testing::internal::CaptureStdout();
                const int visible = source_read_line(r, r.converted_line, static_cast<int>(limit));
                const std::string report = testing::internal::GetCapturedStdout();
                int told = visible;
                if (!report.empty()) {
                    int shown = -1;
                    ASSERT_EQ(std::sscanf(report.c_str(), "WARNING: line 1 was truncated: %d -> %d characters\n",
                                          &told, &shown),
                              2)
                        << report;
                    EXPECT_EQ(shown, visible);
                    EXPECT_GT(told, visible);
                }
                EXPECT_EQ(told, whole.visible);
                EXPECT_EQ(next_line(), "next\n");
                EXPECT_EQ(r.line_number, 2);
            }
        }
    }
}

TEST_F(SourceReaderTest, ZeroByteEndsTheLineWithAReport) {
    struct Case {
        const char *name;
        std::string line;
        std::string delivered;
        std::string reports;
    };
    const Case cases[] = {
        {"mid-line", "ab\0cd"s, "ab", "WARNING: line 1 was truncated at a zero byte: 5 -> 2 bytes\n"},
        {"alone", "\0"s, "", "WARNING: line 1 was truncated at a zero byte: 1 -> 0 bytes\n"},
        {"before a CR LF line end", "abc\0\r"s, "abc", "WARNING: line 1 was truncated at a zero byte: 4 -> 3 bytes\n"},
        {"with a tab and a link before it", "\t!t!x! \0!"s, "        \x01t\x02x\x03",
         "WARNING: line 1 was truncated at a zero byte: 9 -> 7 bytes\n"},
        {"after 300 characters", std::string(300, 'x') + "\0y"s, std::string(256, 'x'),
         "WARNING: line 1 was truncated at a zero byte: 302 -> 300 bytes\n"
         "WARNING: line 1 was truncated: 300 -> 256 characters\n"},
        {"in a long line, within the limit", std::string(10, 'a') + "\0"s + std::string(2000, 'b'), std::string(10, 'a'),
         "WARNING: line 1 was truncated at a zero byte: 2011 -> 10 bytes\n"},
        {"in a long line, past the limit", std::string(1500, 'a') + "\0tail"s, std::string(256, 'a'),
         "WARNING: line 1 was truncated at a zero byte: 1505 -> 1500 bytes\n"
         "WARNING: line 1 was truncated: 1500 -> 256 characters\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSource src(r, c.line + "\nnext\n");
        ReadOut out = read_reported(r);
        EXPECT_EQ(out.lines, (std::vector<std::string>{c.delivered + "\n", "next\n", "#end\n"}));
        EXPECT_EQ(out.reports, c.reports);
        // Pass 1 reads the same lines without a word.
        ASSERT_TRUE(source_rewind(r));
        source_report_truncation(r, false);
        testing::internal::CaptureStdout();
        EXPECT_EQ(next_line(), c.delivered + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(SourceReaderTest, ANewCardFileOnAReusedDescriptorStartsEmpty) {
    // A second compilation's card file may get the descriptor number of the
    // first one: none of the first file's buffered bytes may reach it.
    int reused = -1;
    {
        TempSource first(r, "first one\nfirst two\n");
        EXPECT_EQ(next_line(), "first one\n");
        reused = first.fd;
    }
    TempSource second(r, "second\n");
    ASSERT_EQ(second.fd, reused);
    EXPECT_EQ(next_line(), "second\n");
    EXPECT_EQ(next_line(), "#end\n");
}

TEST_F(SourceReaderTest, AReadFailingPartWayIsAnError) {
    // A pipe without a writer's further bytes: the first read gives the
    // bytes, the next one fails (it would block), part way through the source.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    const std::string bytes = "one\ntw";
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    source_from_file(r, ends[0]);
    testing::internal::CaptureStdout();
    EXPECT_EQ(next_line(), "one\n");
    EXPECT_EQ(next_line(), "tw\n");
    EXPECT_EQ(next_line(), "#end\n");
    EXPECT_EQ(next_line(), "<none>");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Read/write error; when reading card file\n");
    EXPECT_EQ(diag.error_count, 1);
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST_F(SourceReaderTest, TextSourceNeverDeliversARestWithoutLineFeed) {
    source_from_text(r, "one\nrest");
    EXPECT_EQ(next_line(), "one\n");
    EXPECT_EQ(next_line(), "#end\n");
    EXPECT_EQ(next_line(), "<none>");
}

TEST_F(SourceReaderTest, CountsCharactersOfTextLinesOnly) {
    r.tab_size = 4;
    huff_reset();
    source_count_characters(r, true);
    source_from_text(r, "#card intro\nab!tt!c! \\!\tz\r\n");
    source_read_line(r, r.converted_line);
    source_read_line(r, r.converted_line);
    source_count_characters(r, false);
    auto count = [](unsigned char b) { return huff_weights[b].count - 1; };
    EXPECT_EQ(count('#'), 0u);
    EXPECT_EQ(count('i'), 0u);
    EXPECT_EQ(count('t'), 0u);  // target characters are not counted
    EXPECT_EQ(count('a'), 1u);
    EXPECT_EQ(count('c'), 1u);
    EXPECT_EQ(count(1), 1u);
    EXPECT_EQ(count(2), 1u);
    EXPECT_EQ(count(3), 1u);
    EXPECT_EQ(count('\\'), 1u);  // taken back from the line, still counted
    EXPECT_EQ(count('!'), 1u);
    // "ab" "c" " " "!" reach column 5 (the backslash is taken back): 3 spaces
    // to column 8, plus the blank after the link.
    EXPECT_EQ(count(' '), 4u);
    EXPECT_EQ(count('\r'), 1u);
    EXPECT_EQ(count('\n'), 1u);
}

// Every line of `text` read as the reader delivers it: the converted line,
// its visible length, the length it tells and its link code flag.
struct Delivered {
    std::string line;
    int visible;
    size_t length;
    bool link_codes;
};

std::vector<Delivered> read_all(SourceReader &r) {
    std::vector<Delivered> lines;
    for (int v; (v = source_read_line(r, r.converted_line)) >= 0;)
        lines.push_back({r.converted_line, v, source_line_length(r), source_line_may_hold_link_codes(r)});
    return lines;
}

TEST_F(SourceReaderTest, CardFileReadsLikeTheSameTextInMemory) {
    // The card file takes a quicker way for lines without tabs, markers, zero
    // bytes or 01h; lines and counts must come out as from a text in memory,
    // at every position of those bytes around the 16-byte blocks of the scan.
    // (A zero byte cannot stand in the text; the file's is tested above.)
    std::string text;
    const char *odd[] = {"\t", "!", "\\!", "\x01", "\r", " ", "\x1a", "#"};
    for (int at = 0; at < 40; at++)
        for (const char *o : odd)  // Ctrl-Z only inside a line: at its start it ends the source
            text += std::string(at + (o[0] == '\x1a'), 'a') + o + std::string(at % 17, 'b') + "\n";
    text += std::string(1500, 'c') + "\n" + std::string(2000, ' ') + "d\n" + "!x!y! tail  \n";
    text += "#card x\n   \n\n";
    for (int n : {1021, 1022, 1023, 1024}) text += std::string(n, 'e') + "\n";  // around the piece limit
    size_t plain = 0;
    for (int n = 0; n <= 300; n += 1 + n / 64, plain++) text += std::string(n, 'p') + "\n";  // around the 256 cut
    // Lines with whole links, which the card file converts in one scan, and
    // their neighbours that it leaves to the general way.
    const std::string with_links[] = {
        "!t!shown!",
        "a !t!shown! b !u!more! c",
        "!!card name! at the start",
        "ends with a link !t!x!   ",
        "!t! spaced text ! and blanks after   \r",
        "#card !t!name! kw",
        std::string(250, 'w') + " !t!x!",          // short enough after the markers go
        std::string(255, 'w') + " !target!x!",     // cut: the general way
        std::string(40, '!'),                      // not whole links
        std::string(48, '!') + "z",                // many links
        std::string(51, '!') + "z",                // more markers than one scan keeps
        "escaped \\!t!x! link",
        std::string(15, 'e') + "\\!t!x!",            // escaped across two blocks of the scan
        "!t!x! " + std::string(260, 'w'),               // cut after the link's hidden bytes
        "tab\tand !t!x! link",
    };
    for (const std::string &line : with_links) text += line + "\n";

    auto counted = [this](auto read) {
        huff_reset();
        source_count_characters(r, true);
        std::vector<Delivered> lines = read();
        source_count_characters(r, false);
        std::vector<uint32_t> counts;
        for (const HuffWeight &w : huff_weights) counts.push_back(w.count);
        return std::make_pair(lines, counts);
    };
    TempSource src(r, text);
    auto from_file = counted([&] {
        source_from_file(r, src.fd);
        source_rewind(r);
        return read_all(r);
    });
    auto from_text = counted([&] {
        source_from_text(r, text.c_str());
        return read_all(r);
    });
    // As the passes read a card: the common lines straight from the buffer,
    // every other line through source_read_line.
    size_t taken = 0;
    auto by_lane = counted([&] {
        source_from_file(r, src.fd);
        source_rewind(r);
        std::vector<Delivered> lines;
        for (;;) {
            size_t length;
            while (const char *line = source_plain_line(r, length)) {
                lines.push_back({std::string(line, length), static_cast<int>(length) - 1, source_line_length(r),
                                 source_line_may_hold_link_codes(r)});
                taken++;
            }
            int v = source_read_line(r, r.converted_line);
            if (v < 0) break;
            lines.push_back({r.converted_line, v, source_line_length(r), source_line_may_hold_link_codes(r)});
        }
        return lines;
    });
    ASSERT_EQ(from_file.first.size(), from_text.first.size());
    ASSERT_EQ(from_file.first.size(), 40 * 8 + 1 + 1 + 1 + 3 + 4 + plain + std::size(with_links) + 1);  // the end line last
    ASSERT_EQ(by_lane.first.size(), from_file.first.size());
    EXPECT_GT(taken, 100u);
    for (size_t i = 0; i < by_lane.first.size(); i++) {
        const Delivered &l = by_lane.first[i], &f = from_file.first[i];
        EXPECT_EQ(l.line, f.line) << "line " << i;
        EXPECT_EQ(l.visible, f.visible) << "line " << i;
        EXPECT_EQ(l.length, f.length) << "line " << i;
        EXPECT_EQ(l.link_codes && !f.link_codes, false) << "line " << i;
    }
    EXPECT_EQ(by_lane.second, from_file.second);
    for (size_t i = 0; i < from_file.first.size(); i++) {
        const Delivered &f = from_file.first[i], &t = from_text.first[i];
        EXPECT_EQ(f.line, t.line) << "line " << i;
        EXPECT_EQ(f.visible, t.visible) << "line " << i;
        EXPECT_EQ(f.length, f.line.size() - 1) << "line " << i;
        EXPECT_EQ(t.length, t.line.size() - 1) << "line " << i;
        if (!f.link_codes) {
            EXPECT_EQ(f.line.find('\x01'), std::string::npos) << "line " << i;
        }
    }
    EXPECT_EQ(from_file.second, from_text.second);
}

TEST_F(SourceReaderTest, PlainLineLeavesWhatItDoesNotTake) {
    // Lines that source_read_line would change, or that may be commands, stay
    // in the buffer for it, under each command character and link marker.
    struct Case {
        const char *name;
        std::string line;
        char command;
        char marker;
        bool taken;
    };
    const Case cases[] = {
        {"plain", "a line\n", '#', '!', true},
        {"empty", "\n", '#', '!', true},
        {"256 characters", std::string(256, 'x') + "\n", '#', '!', true},
        {"257 characters", std::string(257, 'x') + "\n", '#', '!', false},
        {"trailing blank", "a line \n", '#', '!', false},
        {"carriage return", "a line\r\n", '#', '!', false},
        {"tab", "a\tline\n", '#', '!', false},
        {"marker", "a !x!y! line\n", '#', '!', false},
        {"byte 01h", "a \x01 line\n", '#', '!', false},
        {"command", "#card x\n", '#', '!', false},
        {"Ctrl-Z", "\x1a line\n", '#', '!', false},
        {"blank command character", " indented\n", ' ', '!', false},
        {"line feed command character", "\n", '\n', '!', false},
        {"line feed marker", "a line\n", '#', '\n', false},
        {"other marker", "a !line\n", '#', '*', true},
    };
    for (const Case &c : cases) {
        r.command_char = c.command;
        r.link_marker = c.marker;
        // The lane reads only from the buffer: the first line fills it.
        TempSource src(r, "lead\n" + c.line + "next\n");
        source_rewind(r);
        next_line();
        size_t length = 0;
        const char *line = source_plain_line(r, length);
        if (c.marker == '\n') {  // every line feed is a marker: no line is plain
            EXPECT_EQ(line, nullptr) << c.name;
            continue;
        }
        EXPECT_EQ(line != nullptr, c.taken) << c.name;
        if (line) {
            EXPECT_EQ(std::string(line, length), c.line) << c.name;
        } else if (c.line[0] == '\x1a') {
            EXPECT_EQ(next_line(), "#end\n") << c.name;  // Ctrl-Z still ends the source
            continue;
        } else {
            EXPECT_NE(next_line(), "next\n") << c.name;  // the line is still there
        }
        line = source_plain_line(r, length);
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(std::string(line, length), "next\n") << c.name;
    }
}

TEST(SourceReader, ClassifiesCommands) {
    const std::pair<const char *, int> cases[] = {
        {"text", CMD_TEXT},
        {" #card", CMD_TEXT},
        {"#card intro", CMD_CARD},
        {"#cards", CMD_CARD},
        {"#CARD", CMD_CARD},
        {"#ending", CMD_END},
        {"#remark", CMD_COMMENT},
        {"#comment", CMD_COMMENT},
        {"##", CMD_COMMENT},
        {"#- note", CMD_COMMENT},
        {"#center line", CMD_CENTER_LINE},
        {"#centerline", CMD_UNKNOWN},
        {"#center text", CMD_CENTER_TEXT},
        {"#deck title x", CMD_DECK_TITLE},
        {"#menu", CMD_MENU},
        {"#size to biggest", CMD_SIZE_TO_BIGGEST},
        {"#size 40 10", CMD_SIZE},
        {"#location 1 2", CMD_LOCATION},
        {"#default menu link 2", CMD_DEFAULT_MENU_LINK},
        {"#default card link last", CMD_DEFAULT_CARD_LINK},
        {"#default global card link first", CMD_DEFAULT_GLOBAL_LINK},
        {"#Command Character \"%\"", CMD_COMMAND_CHAR},
        {"#link marker \"*\"", CMD_LINK_MARKER},
        {"#", CMD_UNKNOWN},
        {"#what", CMD_UNKNOWN},
    };
    for (const auto &[line, code] : cases) EXPECT_EQ(source_classify_line(line, '#'), code) << line;
    EXPECT_EQ(source_classify_line("#card", '.'), CMD_TEXT);
    EXPECT_EQ(source_classify_line(".card", '.'), CMD_CARD);
    EXPECT_EQ(source_classify_line("..", '.'), CMD_COMMENT);
}

TEST(SourceReader, FirstWordAndTrimBlanks) {
    char plain[] = "  intro help\n";
    EXPECT_STREQ(source_first_word(plain), "intro");
    EXPECT_STREQ(plain + 8, "help\n");  // the rest follows the written zero
    char linked[] = " \x01target words\x02shown\n";
    EXPECT_STREQ(source_first_word(linked), "target words");
    char open[] = "\x01open\n";
    EXPECT_STREQ(source_first_word(open), "open");  // the line feed is never part of a name
    char empty[] = " \t\n";
    EXPECT_STREQ(source_first_word(empty), "");

    char padded[] = " \t title  \r\n";
    EXPECT_STREQ(source_trim_blanks(padded), "title");
    char blank[] = "   ";
    EXPECT_STREQ(source_trim_blanks(blank), "");
}

}  // namespace
