// Text formatting into strings of any length: texts on both sides of the
// buffer the short ones are formatted in, and what a second pass needs kept.
#include "decklib/text_format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextFormat, TextsOfEveryLengthComeBackWhole) {
    for (size_t length : {0u, 1u, 254u, 255u, 256u, 257u, 4096u, 70000u}) {
        const std::string word(length, 'w');
        const std::string text = text_format("<%s|%d|%.2f>", word.c_str(), -42, 1.5);
        EXPECT_EQ(text, "<" + word + "|-42|1.50>") << length;
    }
}

// A long text is formatted a second time from the same arguments: every one
// of them, the '*' widths too, must still be there.
TEST(TextFormat, ALongTextKeepsEveryArgument) {
    const std::string long_name(300, 'n');
    EXPECT_EQ(text_format("%s %*d %lld %zu %c", long_name.c_str(), 5, 7, -9000000000LL, size_t{12}, 'x'),
              long_name + "     7 -9000000000 12 x");
}

}  // namespace
