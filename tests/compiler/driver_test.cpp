// Driver in-process: the options as the command line sets them, and runs of
// mkdeck_main one after another in one process (each as a program run of its
// own makes it).
#include "compiler/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/options.h"
#include "tests/support/test_files.h"

namespace {

std::vector<char *> argv_of(std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    return argv;
}

// Reads the options from arguments after the program name.
OptionsAction read_action(std::vector<std::string> args, CompileOptions &options, std::string &card) {
    args.insert(args.begin(), "mkdeck");
    std::vector<char *> argv = argv_of(args);
    return options_read(options, static_cast<int>(argv.size()), argv.data(), card);
}

// True when the arguments ask for a compilation.
bool read(std::vector<std::string> args, CompileOptions &options, std::string &card) {
    return read_action(std::move(args), options, card) == OptionsAction::compile;
}

TEST(MkdeckOptions, ArgumentsSetTheOptions) {
    struct TabCase {
        const char *value;
        int tab;
    };
    for (const TabCase &c : {TabCase{"4", 4}, TabCase{"12abc", 12}, TabCase{"abc", 0}, TabCase{"100", 80},
                             TabCase{"-3", 0}, TabCase{"99999999999999", 80}, TabCase{"", 0}}) {
        CompileOptions options;
        std::string card;
        EXPECT_TRUE(read({"-TS", c.value, "card"}, options, card));
        EXPECT_EQ(options.tab_size, c.tab) << c.value;
        EXPECT_EQ(card, "card");
    }
    CompileOptions options;
    std::string card;
    EXPECT_TRUE(read({"card"}, options, card));
    EXPECT_EQ(options.tab_size, 8);
    EXPECT_FALSE(options.old_style);
    EXPECT_FALSE(options.extra_stats);
    EXPECT_EQ(options.command_char, '#');
    EXPECT_EQ(options.link_marker, '!');

    EXPECT_TRUE(read({"a", "-Os", "-ST", "-cc", "%x", "-LM", "*", "b"}, options, card));
    EXPECT_TRUE(options.old_style);
    EXPECT_TRUE(options.extra_stats);
    EXPECT_EQ(options.command_char, '%');
    EXPECT_EQ(options.link_marker, '*');
    EXPECT_EQ(card, "b");  // a later card file replaces an earlier one

    // A value-taking option consumes the next argument, which is never the card file.
    card.clear();
    EXPECT_TRUE(read({"-cc", "/nonexistent/other"}, options, card));
    EXPECT_EQ(options.command_char, '/');
    EXPECT_EQ(card, "");
    // Without its value, or -cc / -lm with an empty one: the usage text is due.
    EXPECT_EQ(read_action({"card", "-ts"}, options, card), OptionsAction::usage);
    EXPECT_EQ(read_action({"-lm", "", "card"}, options, card), OptionsAction::usage);
}

// The options of two dashes: exact words, off unless given; --help and
// --version end the reading where they stand. Every other argument is the
// card file, whatever it begins with.
TEST(MkdeckOptions, OptionsOfTwoDashes) {
    CompileOptions options;
    std::string card;
    EXPECT_TRUE(read({"card"}, options, card));
    EXPECT_FALSE(options.werror);
    EXPECT_FALSE(options.gnu_messages);
    EXPECT_FALSE(options.utf8);
    EXPECT_EQ(options.output, "");
    EXPECT_TRUE(read({"--werror", "--gnu-messages", "--output", "-x", "--utf8", "card"}, options, card));
    EXPECT_TRUE(options.werror);
    EXPECT_TRUE(options.gnu_messages);
    EXPECT_TRUE(options.utf8);
    EXPECT_EQ(options.output, "-x");  // the value of --output, not a card file
    EXPECT_EQ(card, "card");
    struct Case {
        std::vector<std::string> args;
        OptionsAction action;
        std::string card;
    } cases[] = {
        {{"card", "--help"}, OptionsAction::help, ""},
        {{"--version", "card", "-ts"}, OptionsAction::version, ""},
        {{"--help", "--version"}, OptionsAction::help, ""},
        {{"-ts", "--help", "card"}, OptionsAction::compile, "card"},  // the value of -ts
        {{"card", "--output"}, OptionsAction::usage, ""},
        {{"--output", "", "card"}, OptionsAction::usage, ""},
        {{"--HELP"}, OptionsAction::compile, "--HELP"},
        {{"--werror=yes"}, OptionsAction::compile, "--werror=yes"},
        {{"--xyz"}, OptionsAction::compile, "--xyz"},
        {{"-xyz"}, OptionsAction::compile, "-xyz"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        CompileOptions o;
        std::string got;
        EXPECT_EQ(read_action(c.args, o, got), c.action);
        if (c.action == OptionsAction::compile) {
            EXPECT_EQ(got, c.card);
        }
    }
}

// Under --utf8 the values of -cc and -lm are characters, given before or
// after it: the code page 437 byte the first one is written as.
TEST(MkdeckOptions, CharacterValuesUnderUtf8) {
    struct Case {
        std::vector<std::string> args;
        OptionsAction action;
        char command_char;
        char link_marker;
    } cases[] = {
        {{"-cc", "\xc2\xa7", "--utf8", "-lm", "\xe2\x80\x99", "card"}, OptionsAction::compile, '\x15', '\''},
        {{"--utf8", "-cc", "\xc3\xa9x", "card"}, OptionsAction::compile, '\x82', '!'},
        {{"-cc", "\xc3\xa9", "card"}, OptionsAction::compile, '\xc3', '!'},  // without it: the first byte
        {{"--utf8", "-cc", "\xe2\x82\xac", "card"}, OptionsAction::usage, '#', '!'},  // no code page 437 byte
        {{"-lm", "\xe2\x80\x94", "--utf8", "card"}, OptionsAction::usage, '#', '!'},  // written as two
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[1]);
        CompileOptions o;
        std::string card;
        EXPECT_EQ(read_action(c.args, o, card), c.action);
        if (c.action == OptionsAction::compile) {
            EXPECT_EQ(o.command_char, c.command_char);
            EXPECT_EQ(o.link_marker, c.link_marker);
        }
    }
}

// Runs mkdeck_main in-process; returns its exit status, its standard output in `out`.
int run_in_process(std::vector<std::string> args, const CompileOptions &defaults, std::string &out) {
    args.insert(args.begin(), "mkdeck");
    std::vector<char *> argv = argv_of(args);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = mkdeck_main(static_cast<int>(argv.size()), argv.data(), defaults);
    out = testing::internal::GetCapturedStdout();
    out += "<stderr>" + testing::internal::GetCapturedStderr();
    return status;
}

TEST(MkdeckDriver, EarlyFailureEndsTheRun) {
    std::string out;
    EXPECT_EQ(run_in_process({"/nonexistent/card"}, CompileOptions{}, out), 1);
    EXPECT_EQ(out, "ERROR: Unable to open file /nonexistent/card.txt\n<stderr>");
}

// Compilations one after another in one process give each the deck, output
// and exit status of a program run of its own: nothing of one run (options,
// command character and marker the source changed, counters, tables, the
// Huffman counts) reaches the next. The deck goes to the options' output
// directory, not the current one.
TEST(MkdeckDriver, CompilationsInOneProcessMatchSeparateRuns) {
    test_files::WorkDir sources("driver_test_src");
    const std::string small =
        "#deck title Small\n#command character \"@\"\n@card one kw1 kw2\n\tTab and !two!a link!\n"
        "@link marker \"~\"\n@end\n@card two\n~one~back~ \\~ here\nunknown ~nowhere~x~\n@end\n";
    const std::string broken = "#card only\nbad !one!open\n#end\n";
    test_files::write_file(sources / "small.txt", small);
    test_files::write_file(sources / "broken.txt", broken);
    const std::string guide = PROJECT_SOURCE_DIR "/examples/guide.txt";
    struct Run {
        std::vector<std::string> args;
        std::string deck;
        int status;
    };
    const Run runs[] = {
        {{guide}, "guide.dck", 0},
        {{"-st", "-ts", "3", "-cc", "@", "-lm", "|", sources / "small"}, "small.dck", 0},
        {{"-os", sources / "small.txt"}, "small.dck", 0},
        {{sources / "broken"}, "broken.dck", 2},
        {{guide}, "guide.dck", 0},
    };
    test_files::WorkDir in_process("driver_test_in");
    CompileOptions defaults;
    defaults.output_dir = in_process.path;
    for (const Run &run : runs) {
        SCOPED_TRACE(run.args.back());
        std::string out;
        const int status = run_in_process(run.args, defaults, out);
        test_files::WorkDir alone("driver_test_alone");
        test_files::RunResult separate = test_files::run_program(alone.path, BIN_DIR "/mkdeck", run.args);
        EXPECT_EQ(status, run.status);
        EXPECT_EQ(status, separate.status);
        EXPECT_EQ(out, separate.out + "<stderr>" + separate.err);
        EXPECT_EQ(test_files::path_exists(in_process / run.deck), run.status == 0);
        EXPECT_EQ(test_files::read_file(in_process / run.deck), test_files::read_file(alone / run.deck));
        EXPECT_FALSE(test_files::path_exists(run.deck));  // nothing in the current directory
        ::unlink((in_process / run.deck).c_str());
    }
}

// A message sink given with the options takes every warning and error with
// its line and kind, and counts as before: nothing of them reaches standard
// output, the totals and the outcome are those of a run without it.
TEST(MkdeckDriver, MessageSinkTakesTheMessages) {
    struct Collect : MessageSink {
        std::vector<std::string> got;
        void message(int kind, int32_t line, const std::string &text) override {
            got.push_back(std::to_string(kind) + ":" + std::to_string(line) + ":" + text);
        }
    };
    test_files::WorkDir dir("driver_test_sink");
    test_files::write_file(dir / "warn.txt", "#card one\nsee !nowhere!x!\n#end\n");
    test_files::write_file(dir / "fail.txt", "#card one\nok\n#end\n#card two\nbad !one!open\n#end\n");
    CompileOptions defaults;
    defaults.output_dir = dir.path;
    Collect sink;
    defaults.message_sink = &sink;
    std::string out;
    EXPECT_EQ(run_in_process({"--gnu-messages", dir / "warn"}, defaults, out), 0);
    EXPECT_EQ(sink.got, std::vector<std::string>{"1:2:Unknown link 'nowhere', '$HOME' substituted ..."});
    EXPECT_EQ(out.find("Unknown link"), std::string::npos);
    EXPECT_NE(out.find("Warnings       : 1\n"), std::string::npos);
    sink.got.clear();
    EXPECT_EQ(run_in_process({dir / "fail"}, defaults, out), 2);
    EXPECT_EQ(sink.got, std::vector<std::string>{"2:5:Missing '!' on line 5, col 14"});
    EXPECT_NE(out.find("Errors         : 1\n"), std::string::npos);
    sink.got.clear();
    EXPECT_EQ(run_in_process({"/nonexistent/card"}, defaults, out), 1);
    EXPECT_EQ(sink.got, std::vector<std::string>{"2:0:Unable to open file /nonexistent/card.txt"});

    // A sink that names the lines itself has them so named in the texts.
    struct Naming : Collect {
        std::string line_name(int32_t line) override { return "place " + std::to_string(line * 10); }
    };
    Naming naming;
    defaults.message_sink = &naming;
    test_files::write_file(dir / "more.txt", "#card one\n#card two\n#end\n#card\n#end\n");
    EXPECT_EQ(run_in_process({dir / "fail"}, defaults, out), 2);
    EXPECT_EQ(run_in_process({dir / "more"}, defaults, out), 0);
    EXPECT_EQ(naming.got, (std::vector<std::string>{"2:5:Missing '!' on place 50, col 14",
                                                   "1:4:Card on place 40 has no name,\ngiven default - '_card4'",
                                                   "1:2:Command on place 20 out of place, ending card prematurely."}));
}

}  // namespace
