// Byte scans: every version compiled in (the portable one, and the vector one
// where it is there) over the same buffers, each against the result the buffer
// was built for: tabs, link markers, zero bytes, 01h to 03h, line feeds and
// escapes at every place of two blocks of 64 bytes, with bytes past the end
// that would change the result if a scan took them.
#include "compiler/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Version {
    const char *name;
    size_t (*special)(const char *, size_t, char);
    size_t (*plain_line)(const char *, size_t, size_t, char);
    int (*link_markers)(const char *, size_t, char, size_t *, size_t);
};

const std::vector<Version> &versions() {
    static const std::vector<Version> all = {
        {"portable", scan_special_portable, scan_plain_line_portable, scan_link_markers_portable},
#if BYTE_SCAN_VECTOR
        {"vector", scan_special_vector, scan_plain_line_vector, scan_link_markers_vector},
#endif
        {"chosen", scan_special, scan_plain_line, scan_link_markers},
    };
    return all;
}

constexpr size_t MOST = 130;  // every place of two whole blocks of 64, and past them

// `text` followed by bytes that end every scan: a line feed, a tab, markers,
// a backslash and the low bytes, over more than any scan may read past its end.
std::string with_tail(const std::string &text) {
    std::string tail;
    while (tail.size() < 2 * SCAN_PLAIN_PADDING) tail += std::string("\n\t!~\\\0\x01\x02\x03", 9);
    return text + tail;
}

const char STOPS[] = {'\t', '\0', '\x01', '\x02', '\x03'};          // besides the marker
const char OTHERS[] = {'\x04', '\n', '\r', ' ', '\\', '\x1a', '\x7f', '\x80', '\xff', '"'};

TEST(ByteScan, SpecialByteAtEveryPlace) {
    for (const Version &v : versions())
        for (char marker : {'!', '~'})
            for (size_t length = 0; length <= MOST; length++) {
                SCOPED_TRACE(std::string(v.name) + " length " + std::to_string(length) + " marker " + marker);
                const std::string plain = with_tail(std::string(length, 'a'));
                ASSERT_EQ(v.special(plain.data(), length, marker), length);
                std::vector<char> stops(std::begin(STOPS), std::end(STOPS));
                stops.push_back(marker);
                for (size_t at = 0; at < length; at++) {
                    std::string text = plain;
                    for (char c : OTHERS) {
                        text[at] = c;
                        ASSERT_EQ(v.special(text.data(), length, marker), length) << at << " " << int(c);
                    }
                    for (char c : stops) {
                        text[at] = c;
                        ASSERT_EQ(v.special(text.data(), length, marker), at) << at << " " << int(c);
                        // A second one further on changes nothing: the first counts.
                        if (at + 1 < length) {
                            std::string two = text;
                            two[length - 1] = '\t';
                            ASSERT_EQ(v.special(two.data(), length, marker), at);
                        }
                    }
                }
            }
}

// What scan_plain_line gives for a line whose line feed is at `lf` and whose
// first other stop (if any) is at `stop`, within `look` bytes and `longest`.
size_t expected_plain(size_t lf, size_t stop, size_t look, size_t longest) {
    const size_t bound = std::min(look, longest + 1);
    const size_t first = std::min(lf, stop);
    if (first >= bound) return 0;
    return first == lf ? lf + 1 : SCAN_NOT_PLAIN;
}

TEST(ByteScan, PlainLineEndAtEveryPlace) {
    const size_t NONE = ~size_t{0};
    for (const Version &v : versions())
        for (size_t lf = 0; lf <= MOST; lf++) {
            SCOPED_TRACE(std::string(v.name) + " line feed at " + std::to_string(lf));
            std::string line = with_tail(std::string(lf, 'a') + "\n");
            // The bounds: all of it, the look ending before, at or after the
            // line feed, the longest line shorter or just long enough.
            for (size_t look : {size_t{1024}, lf, lf + 1, lf + 2, lf / 2})
                for (size_t longest : {size_t{256}, lf, lf == 0 ? 0 : lf - 1}) {
                    ASSERT_EQ(v.plain_line(line.data(), look, longest, '!'), expected_plain(lf, NONE, look, longest))
                        << "look " << look << " longest " << longest;
                    ASSERT_EQ(v.plain_line(line.data(), look, longest, '\n'), SCAN_NOT_PLAIN);
                }
            // A stop byte before the line feed, at every place.
            for (size_t stop = 0; stop < lf; stop++)
                for (char c : {'\t', '!', '\0', '\x01', '\x03'}) {
                    std::string with_stop = line;
                    with_stop[stop] = c;
                    for (size_t look : {size_t{1024}, stop, stop + 1})
                        ASSERT_EQ(v.plain_line(with_stop.data(), look, 256, '!'),
                                  expected_plain(lf, stop, look, 256))
                            << "stop " << stop << " " << int(c) << " look " << look;
                }
            // Bytes that end no plain line.
            for (size_t at = 0; at < lf; at++)
                for (char c : OTHERS)
                    if (c != '\n') {
                        std::string with_other = line;
                        with_other[at] = c;
                        ASSERT_EQ(v.plain_line(with_other.data(), 1024, 256, '!'), expected_plain(lf, NONE, 1024, 256));
                    }
        }
}

// The markers of a text with markers at the given places (and backslashes
// and bytes from `others` where given), as scan_link_markers reports them.
struct MarkerCase {
    const char *name;
    std::string text;
    int count;  // -1 for a text the scan refuses
    std::vector<size_t> at;
};

TEST(ByteScan, LinkMarkersNamedCases) {
    const MarkerCase cases[] = {
        {"none", "plain text", 0, {}},
        {"empty", "", 0, {}},
        {"one link", "a !t!x! b", 3, {2, 4, 6}},
        {"marker first", "!t!x!", 3, {0, 2, 4}},
        {"escaped", "a \\!t!x!", -1, {}},
        {"backslash not before a marker", "a\\b !t!x!", 3, {4, 6, 8}},
        {"tab", "a\t!t!x!", -1, {}},
        {"zero byte", std::string("a\0!t!x!", 7), -1, {}},
        {"01h", "a\x01!t!x!", -1, {}},
        {"03h", "!t!x!\x03", -1, {}},
        {"line feed and CR are text", "!t!x!\r\n", 3, {0, 2, 4}},
        {"escape across two blocks", std::string(15, 'e') + "\\!t!x!", -1, {}},
        {"48 markers fit", std::string(48, '!'), 48, {}},
        {"49 do not", std::string(49, '!'), -1, {}},
    };
    for (const Version &v : versions())
        for (const MarkerCase &c : cases) {
            SCOPED_TRACE(std::string(v.name) + ": " + c.name);
            const std::string text = with_tail(c.text);
            size_t at[48];
            const int n = v.link_markers(text.data(), c.text.size(), '!', at, 48);
            ASSERT_EQ(n, c.count);
            if (c.count > 0 && !c.at.empty()) {
                ASSERT_EQ(std::vector<size_t>(at, at + n), c.at);
            }
        }
}

TEST(ByteScan, LinkMarkerAtEveryPlace) {
    for (const Version &v : versions())
        for (size_t length = 1; length <= MOST; length++) {
            SCOPED_TRACE(std::string(v.name) + " length " + std::to_string(length));
            const std::string plain = with_tail(std::string(length, 'a'));
            size_t at[4];
            ASSERT_EQ(v.link_markers(plain.data(), length, '!', at, 4), 0);
            for (size_t p = 0; p < length; p++) {
                std::string text = plain;
                text[p] = '!';
                ASSERT_EQ(v.link_markers(text.data(), length, '!', at, 4), 1) << p;
                ASSERT_EQ(at[0], p);
                ASSERT_EQ(v.link_markers(text.data(), length, '!', at, 0), -1) << p;  // no room
                // Two markers, the second at the end.
                if (p + 1 < length) {
                    std::string two = text;
                    two[length - 1] = '!';
                    ASSERT_EQ(v.link_markers(two.data(), length, '!', at, 4), 2) << p;
                    ASSERT_EQ(at[1], length - 1);
                }
                // Escaped by the byte before it, even across blocks.
                if (p > 0) {
                    std::string escaped = text;
                    escaped[p - 1] = '\\';
                    ASSERT_EQ(v.link_markers(escaped.data(), length, '!', at, 4), -1) << p;
                }
                // A backslash at the text's end escapes nothing past it.
                std::string slash_last = plain;
                slash_last[length - 1] = '\\';
                ASSERT_EQ(v.link_markers(slash_last.data(), length, '!', at, 4), 0);
                for (char c : STOPS) {
                    std::string refused = text;
                    refused[p] = c;
                    ASSERT_EQ(v.link_markers(refused.data(), length, '!', at, 4), -1) << p << " " << int(c);
                }
            }
        }
}

TEST(ByteScan, VectorVersionIsCompiledWhereTheBuildAsksForIt) {
#if defined(__SSE2__) && !defined(DECK_NO_VECTOR_SCANS)
    EXPECT_TRUE(SCAN_HAS_VECTOR);
#else
    EXPECT_FALSE(SCAN_HAS_VECTOR);
#endif
    EXPECT_EQ(versions().size(), SCAN_HAS_VECTOR ? 3u : 2u);
}

}  // namespace
