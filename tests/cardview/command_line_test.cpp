// cardview's settings: the layers block < --config < command line, the deck
// and word, and the exit statuses of the built program.
#include "cardview/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "helpkit_version.h"
#include "tests/support/test_files.h"

namespace {

using test_files::WorkDir;

// The program's own word goes in front, as in argv, so the words a test passes count from 1. The
// base record stands for the settings block, the lowest layer; a test that isn't about layering
// leaves it at the defaults.
CommandLine read(const std::vector<std::string> &words, const ConfigRecord &base = default_record) {
    std::vector<std::string> args{"cardview"};
    args.insert(args.end(), words.begin(), words.end());
    return command_line_read(args, base);
}

TEST(CommandLine, LayersBlockThenConfigThenCommandLine) {
    WorkDir dir("command_line_test");
    test_files::write_file(dir / "view.bat", "cardview -a 8193 79 23 27 112 31 31 112 -h 40 -n 3 other.dck\r\n");
    // History has a different value in each layer (60 here, 40 in the file, 9 on the command
    // line), so the result names the layer it came from.
    ConfigRecord block = default_record;
    block.history = 60;
    block.colors[COLOR_TEXT] = 0x1E;
    block.mouse_mode = MOUSE_OFF;
    // The -h stands before --config on purpose: the file's 40 must not replace the 9, so the layer
    // decides and not the position.
    CommandLine c = read({"-h", "9", "--config", dir / "view.bat", "guide"}, block);
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.settings.history, 9);                    // the command line wins over --config
    EXPECT_EQ(c.settings.colors[COLOR_BORDER], 79);      // --config wins over the block
    EXPECT_EQ(c.settings.colors[COLOR_TEXT], 23);
    EXPECT_EQ(c.settings.mouse_mode, MOUSE_OFF);         // neither sets it: the block's
    EXPECT_EQ(c.settings.card_number, 3);
    EXPECT_EQ(c.deck, "guide.dck");                      // the command line's deck
    // Without a deck on the command line, the --config line's deck word.
    c = read({"--config=" + (dir / "view.bat")}, block);
    EXPECT_EQ(c.deck, "other.dck");
    // The %1 is a batch parameter and doesn't count as a deck name, so this file leaves the deck
    // unset.
    test_files::write_file(dir / "plain.bat", "cardview -m %1\n");
    c = read({"--config", dir / "plain.bat"}, block);
    EXPECT_EQ(c.error, "no deck named");
    // A FIFO is refused at once, with the reason.
    ASSERT_EQ(mkfifo((dir / "pipe.bat").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, and none comes here. The
    // deck word is given so that a missing deck can't be the error.
    EXPECT_EQ(read({"--config", dir / "pipe.bat", "guide"}).error, dir / "pipe.bat" + ": cannot open: Not a regular file");
}

TEST(CommandLine, TheLineViewcfgWritesIsACommandLine) {
    // Each option must take exactly its own numbers: one left over would count as a name and, with
    // guide.dck and printf, make three, which is an error.
    CommandLine c = read({"-a", "8193", "31", "23", "27", "112", "31", "31", "112", "-mi", "-ns", "-k", "52",
                          "8", "-h", "25", "-r", "-d", "0", "guide.dck", "printf"});
    ASSERT_EQ(c.error, "");
    // 8193 is 0x2001; the expected style has 0x1700 on top of it.
    EXPECT_EQ(c.settings.style, 0x3701);
    EXPECT_EQ(c.settings.color_mode, 1);
    EXPECT_EQ(c.settings.context_mode, CONTEXT_SCREEN);
    EXPECT_EQ(c.deck, "guide.dck");
    EXPECT_EQ(c.word, "printf");
}

TEST(CommandLine, NamesAndErrors) {
    struct Case {
        std::vector<std::string> words;
        std::string deck, error;
    };
    // A dot in a directory name is no extension, so dir.x/guide still gets .dck. The -1 is the
    // value of -n and not an option, and after -- even -odd is a name. /dev/zero has no end, so it
    // has to be refused before it is read.
    const Case cases[] = {
        {{"guide"}, "guide.dck", ""},
        {{"dir.x/guide"}, "dir.x/guide.dck", ""},
        {{"guide.deck"}, "guide.deck", ""},
        {{"-n", "-1", "guide"}, "guide.dck", ""},
        {{"--", "-odd"}, "-odd.dck", ""},
        {{}, "", "no deck named"},
        {{"a", "b", "c"}, "", "too many names: c"},
        {{"-Q", "guide"}, "", "unknown option or missing value: -Q"},
        {{"guide", "-h"}, "", "unknown option or missing value: -h"},
        {{"--colour", "guide"}, "", "unknown option --colour"},
        {{"guide", "--config"}, "", "option --config needs a file"},
        {{"-c", std::string(80, 'w'), "guide"}, "", "value not accepted: " + std::string(80, 'w')},
        {{"--config", "/nonexistent/view.bat", "guide"}, "", "/nonexistent/view.bat: cannot open: No such file or directory"},
        {{"--config", "/dev/zero", "guide"}, "", "/dev/zero: cannot open: Not a regular file"},
        {{"--config", "/", "guide"}, "", "/: cannot open: Is a directory"},
    };
    for (const Case &c : cases) {
        // The case without words has no first element to name.
        SCOPED_TRACE(c.words.empty() ? "" : c.words[0]);
        CommandLine got = read(c.words);
        EXPECT_EQ(got.error, c.error);
        // The deck is compared only for accepted lines; the refused cases leave theirs empty.
        if (got.error.empty()) {
            EXPECT_EQ(got.deck, c.deck);
        }
    }
    WorkDir dir("command_line_test");
    test_files::write_file(dir / "bad.bat", "cardview -h 5 -Z\n");
    // Words count from the program word as 0: -h is 1, 5 is 2, -Z is 3.
    EXPECT_EQ(read({"--config", dir / "bad.bat", "g"}).error, dir / "bad.bat" + ": invalid batch line at word 3 (\"-Z\")");
    // A line beyond the batch line's limits is refused at its first word past
    // them, as viewcfg refuses it: the 31st word (30 counted from the
    // program word's 0), or one reaching past 126 characters.
    std::string words = "cardview";
    // Fifteen rounds give words 1 to 30, the last an -ns. The line stays at 115 characters with
    // the deck, so the word limit is what stops it.
    for (int i = 0; i < 15; ++i) words += " -s -ns";
    test_files::write_file(dir / "long.bat", words + " g\n");
    EXPECT_EQ(read({"--config", dir / "long.bat", "g"}).error, dir / "long.bat" + ": invalid batch line at word 30 (\"-ns\")");
    // Here the length is what stops it: 14 characters before the long word plus its 120 make 134,
    // in only four words.
    test_files::write_file(dir / "wide.bat", "cardview -h 5 " + std::string(120, 'd') + "\n");
    EXPECT_EQ(read({"--config", dir / "wide.bat", "g"}).error.rfind(dir / "wide.bat" + ": invalid batch line at word 3", 0), 0u);
    EXPECT_TRUE(read({"--no-exec", "g"}).no_exec);
    EXPECT_FALSE(read({"g"}).no_exec);
    // Options are still read after the deck name.
    const CommandLine reload = read({"--follow", "g", "--no-reload"});
    EXPECT_TRUE(reload.follow && reload.no_reload && reload.error.empty() && reload.deck == "g.dck");
    EXPECT_FALSE(read({"g"}).follow || read({"g"}).no_reload);
    EXPECT_TRUE(read({"--help"}).help);
    EXPECT_TRUE(read({"x", "y", "z", "--version"}).version);  // no other checks then
}

TEST(CardviewProgram, ExitStatusesAndMessages) {
    WorkDir dir("cardview_program_test");
    test_files::write_file(dir / "junk.dck", std::string(2000, 'j'));
    test_files::write_file(dir / "one.txt", "#card one\nText.\n#end\n");
    // The last case needs this real deck: a deck that can't be opened is reported before the
    // terminal is missed.
    ASSERT_EQ(test_files::run_program(dir.path, BIN_DIR "/mkdeck", {"one.txt"}).status, 0);
    // A deck word that would set the terminal's clipboard (OSC 52), and one
    // with the 8-bit CSI.
    test_files::write_file(dir / "osc.bat", "cardview \x1b]52;c;ZWNobw==\x07\r\n");
    // The literal is split because a hex escape takes every hex digit after it, and the 2 would
    // become part of it.
    test_files::write_file(dir / "csi.bat", "cardview \x9b" "2J\r\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out_start, err_start;
    };
    // Status 2 is for a command line or --config file that can't be used, 1 for a deck that can't
    // be opened or shown. Control bytes must appear in messages as \x text, whether they come from
    // a batch file's deck word or from a file name.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: cardview [options] [deck] [word]\n", ""},
        {{"--version"}, 0, std::string("cardview (helpkit) ") + HELPKIT_VERSION + "\n", ""},
        {{"missing"}, 1, "", "cardview: missing.dck: cannot open: No such file or directory\n"},
        {{"junk"}, 1, "", "cardview: junk.dck: not a deck: "},
        {{"--config", "osc.bat"}, 1, "", "cardview: \\x1B]52;c;ZWNobw==\\x07.dck: cannot open: "},
        {{"--config", "csi.bat"}, 1, "", "cardview: \\x9B2J.dck: cannot open: "},
        {{"--config", "gone\x1b[2J.bat"}, 2, "", "cardview: gone\\x1B[2J.bat: cannot open: "},
        {{"-Q"}, 2, "", "cardview: unknown option or missing value: -Q\nUsage: cardview"},
        {{}, 2, "", "cardview: no deck named\n"},
        {{"one"}, 1, "", "cardview: No terminal: the full-screen display needs one"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        test_files::RunResult r = test_files::run_program(dir.path, BIN_DIR "/cardview", c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out.rfind(c.out_start, 0), 0u) << r.out;
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
        // An empty prefix matches any output, so silence on stdout needs its own check.
        if (c.out_start.empty()) {
            EXPECT_EQ(r.out, "");
        }
    }
}

}  // namespace
