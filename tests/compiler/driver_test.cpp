// Driver in-process: the options as they set the compiler's settings.
#include "compiler/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Runs mkdeck_main on arguments naming a card file that does not exist, so
// that the run ends right after the options were read.
int run_options(std::vector<std::string> args) {
    args.insert(args.begin(), "mkdeck");
    args.push_back("/nonexistent/card");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    int status = mkdeck_main(static_cast<int>(argv.size()), argv.data());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ERROR: Unable to open file /nonexistent/card.txt\n");
    return status;
}

TEST(MkdeckDriver, OptionsSetTheSettings) {
    struct TabCase {
        const char *value;
        int tab;
    };
    for (const TabCase &c : {TabCase{"4", 4}, TabCase{"12abc", 12}, TabCase{"abc", 0},
                             TabCase{"100", 80}, TabCase{"-3", 0}, TabCase{"99999999999999", 80},
                             TabCase{"", 0}}) {
        EXPECT_EQ(run_options({"-TS", c.value}), 1);
        EXPECT_EQ(tab_size, c.tab) << c.value;
    }
    EXPECT_EQ(run_options({}), 1);
    EXPECT_EQ(tab_size, 8);
    EXPECT_TRUE(size_to_biggest);
    EXPECT_FALSE(old_style);
    EXPECT_FALSE(extra_stats);

    EXPECT_EQ(run_options({"-Os", "-ST", "-cc", "%x", "-LM", "*"}), 1);
    EXPECT_TRUE(old_style);
    EXPECT_FALSE(size_to_biggest);
    EXPECT_TRUE(extra_stats);
    EXPECT_EQ(command_char, '%');
    EXPECT_EQ(link_marker, '*');
    EXPECT_EQ(option_command_char, '%');
    EXPECT_EQ(option_link_marker, '*');

    // A value-taking option consumes the next argument, which is never the card file.
    EXPECT_EQ(run_options({"-cc", "/nonexistent/other"}), 1);
    EXPECT_EQ(command_char, '/');
}

}  // namespace
