// A link's file data: a name taken from the deck's directory unless absolute,
// blanks around it dropped, nothing expanded, control bytes refused; a program
// line split at blanks, its program a path or found in PATH's directories.
#include "cardview/file_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_files.h"

namespace {

TEST(FileData, NamesAreTakenFromTheDecksDirectoryAndNothingIsExpanded) {
    struct Case {
        std::string dir, data, path, error;
    };
    const Case cases[] = {
        {"/decks/here", "notes.txt", "/decks/here/notes.txt", ""},
        {"/decks/here", "  notes.txt \t", "/decks/here/notes.txt", ""},
        {"/decks/here", "\tsub/a b.txt", "/decks/here/sub/a b.txt", ""},
        {"/decks/here", "/etc/motd", "/etc/motd", ""},
        {"/decks/here", "~/x", "/decks/here/~/x", ""},
        {"/decks/here", "$HOME/x", "/decks/here/$HOME/x", ""},
        {"/decks/here", "*.txt", "/decks/here/*.txt", ""},
        {"/decks/here", "../up.txt", "/decks/here/../up.txt", ""},
        {"/", "x", "/x", ""},
        {"/decks/here", "", "", "the link names no file"},
        {"/decks/here", "  ", "", "the link names no file"},
        {"/decks/here", std::string("a\0b", 3), "", "the link's file data holds the control byte 00h"},
        {"/decks/here", "a\x1b[31m", "", "the link's file data holds the control byte 1Bh"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        std::string path, error;
        EXPECT_EQ(file_data_path(c.dir, c.data, path, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST(FileData, ProgramLines) {
    test_files::WorkDir dir("file_data_test");
    const std::string deck = dir.path, bin = dir / "bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    for (const std::string &tool : {bin + "/tool", dir / "here", dir / "sub/tool"}) {
        test_files::write_file(tool, "#!/bin/sh\n");
        ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    }
    test_files::write_file(dir / "data", "not a program\n");
    const std::string path_env = "/nonexistent:" + bin;
    struct Case {
        std::string data;
        const char *path_env;
        std::string program;
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"tool a  b", path_env.c_str(), bin + "/tool", {"tool", "a", "b"}, ""},
        {"\ttool $HOME `id` ;rm *", path_env.c_str(), bin + "/tool", {"tool", "$HOME", "`id`", ";rm", "*"}, ""},
        {"./here x", path_env.c_str(), deck + "/./here", {"./here", "x"}, ""},
        {"sub/tool", path_env.c_str(), deck + "/sub/tool", {"sub/tool"}, ""},
        {bin + "/tool -v", nullptr, bin + "/tool", {bin + "/tool", "-v"}, ""},
        {"here", ":", deck + "/./here", {"here"}, ""},  // an empty entry: the program's directory
        {"here", path_env.c_str(), "", {}, "no program \"here\" is found in the directories of PATH"},
        {"./data", path_env.c_str(), "", {}, "\"" + deck + "/./data\" is not a program that can be run"},
        {"sub", ":", "", {}, "no program \"sub\" is found in the directories of PATH"},  // a directory
        {"   ", path_env.c_str(), "", {}, "the link names no program"},
        {"tool\x07", path_env.c_str(), "", {}, "the link's file data holds the control byte 07h"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        ProgramLine line;
        std::string error;
        EXPECT_EQ(file_data_program(deck, c.data, c.path_env, line, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(line.program, c.program);
        EXPECT_EQ(line.args, c.args);
        EXPECT_EQ(line.dir, deck);
    }
}

TEST(FileData, ShownWords) {
    EXPECT_EQ(file_data_shown({"a", "b\"c", "", "d\\"}), "a \"b\\\"c\" \"\" \"d\\\\\"");
    // FFh shows as a blank on the page: "a\xFFb" is one word, not two.
    EXPECT_EQ(file_data_shown({"a\xFF" "b", "c"}), "\"a\\xFFb\" c");
}

// Paths as a question shows them: quoted when a blank at an end or a byte
// that looks like one would hide what the path is.
TEST(FileData, QuotedPaths) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/a/My Docs/x.txt", "/home/a/My Docs/x.txt"},
        {"/home/a/deck /x", "/home/a/deck /x"},
        {"/home/a/deck ", "\"/home/a/deck \""},
        {" /x", "\" /x\""},
        {"/a\xFF/x", "\"/a\\xFF/x\""},
        {"/a\\xFF", "\"/a\\\\xFF\""},  // a backslash itself: never read as the escape
        {"", "\"\""},
    };
    for (const auto &[path, shown] : cases) EXPECT_EQ(file_data_quoted(path), shown) << path;
}

}  // namespace
