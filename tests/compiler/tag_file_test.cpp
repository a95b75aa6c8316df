// Tag files: which names become tags and in what order, the exact lines of
// both formats, how they name the card file, and mkdeck --tags / --etags run
// for real (files beside the deck, a --utf8 source, a source with errors, a
// tags file that cannot be written).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "compiler/tag_file.h"
#include "tests/support/test_files.h"

namespace {

using test_files::read_file;
using test_files::write_file;

std::vector<std::string> names_of(const std::vector<TagEntry> &entries) {
    std::vector<std::string> out;
    for (const TagEntry &e : entries) out.push_back(e.name + "@" + std::to_string(e.line) + (e.keyword ? "k" : "c"));
    return out;
}

TEST(TagFileEntries, CardsFirstOfANameKeywordsNamingNoCardSortedWithCaseFolded) {
    // Cards: intro (line 2), Zeta (5), INTRO again (9: a link to "intro" goes
    // to line 2, so no tag), _under (12), abc (15).
    std::vector<std::string> names = {"intro", "Zeta", "INTRO", "_under", "abc"};
    std::vector<int32_t> lines = {2, 5, 9, 12, 15};
    std::vector<TagKeyword> keywords = {
        {"Index", 0}, {"index", 0},  // one card line writes it twice: one tag
        {"zeta", 1},                 // names a card: the card's tag stands for it
        {"topics", 0}, {"topics", 4},  // on two cards: a tag for each
        {"[", 3},                    // '[' (5Bh) sorts between Z and _ once a-z are folded
    };
    std::vector<TagEntry> entries = tag_file_entries(names, lines, keywords);
    std::vector<std::string> expected = {"abc@15c", "Index@2k", "intro@2c", "topics@2k", "topics@15k",
                                         "Zeta@5c", "[@12k",    "_under@12c"};
    EXPECT_EQ(names_of(entries), expected);
}

TEST(TagFileCompare, FoldsOnlyAToZ) {
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"_", "z", 1},
        {"\x81", "\x9a", -1},  // code page 437 letters keep their bytes, unfolded
        {"\xe9", "Z", 1},
    };
    for (const Case &c : cases) {
        int d = tag_file_compare(c.a, c.b);
        EXPECT_EQ((d > 0) - (d < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(TagFileText, VimLinesWithHeaderKindAndEncoding) {
    std::vector<TagEntry> entries = {{"intro", 2, false}, {"start", 2, true}, {"my card", 7, false}};
    EXPECT_EQ(tag_file_vim_text(entries, "help.txt", false),
              "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
              "!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/\n"
              "!_TAG_PROGRAM_NAME\tmkdeck\t//\n"
              "intro\thelp.txt\t2;\"\tc\n"
              "start\thelp.txt\t2;\"\tk\n"
              "my card\thelp.txt\t7;\"\tc\n");
    std::string utf8 = tag_file_vim_text({}, "help.txt", true);
    EXPECT_NE(utf8.find("!_TAG_FILE_ENCODING\tutf-8\t//\n"), std::string::npos) << utf8;
}

TEST(TagFileText, EmacsSectionWithLineTextOffsetsAndSize) {
    // CRLF lines: the carriage return is no part of the line's text, and the
    // offset counts every byte before the line.
    const std::string source = "#rem x\r\n#card @intro start\r\ntext\r\n#end\r\n#card more\r\n";
    std::vector<TagEntry> entries = {{"intro", 2, false}, {"more", 5, false}, {"start", 2, true}};
    const std::string body =
        "#card @intro start\x7fintro\x01" "2,8\n"
        "#card more\x7fmore\x01" "5,40\n"
        "#card @intro start\x7fstart\x01" "2,8\n";
    EXPECT_EQ(tag_file_emacs_text(entries, "help.txt", source),
              "\f\nhelp.txt," + std::to_string(body.size()) + "\n" + body);
}

TEST(TagFileSourceName, FromTheTagsDirectoryThroughSymlinks) {
    test_files::WorkDir dir("tag_file_test");
    ASSERT_EQ(mkdir((dir / "src").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    ASSERT_EQ(symlink((dir / "src").c_str(), (dir / "link").c_str()), 0);
    struct Case {
        std::string tags_dir, card, expected;
    } cases[] = {
        {dir / "src", dir / "src/help.txt", "help.txt"},
        {dir.path, dir / "src/help.txt", "src/help.txt"},
        {dir / "out", dir / "src/help.txt", "../src/help.txt"},
        {dir / "link", dir / "src/help.txt", "help.txt"},
        {dir / "out", dir / "link/help.txt", "../src/help.txt"},
        {dir / "gone", dir / "src/help.txt", dir / "src/help.txt"},  // cannot be resolved
    };
    for (const Case &c : cases) EXPECT_EQ(tag_file_source_name(c.tags_dir, c.card), c.expected) << c.tags_dir;
}

struct MkdeckTags : ::testing::Test {
    test_files::WorkDir dir{"tag_file_test"};
    test_files::RunResult mkdeck(const std::vector<std::string> &args) {
        return test_files::run_program(dir.path, BIN_DIR "/mkdeck", args);
    }
};

const char SOURCE[] =
    "#deck title Tags\n"
    "#card @intro start\n"
    "See !more!the next card!.\n"
    "#end\n"
    "#card more\n"
    "Back to !!intro!.\n"
    "#end\n";

TEST_F(MkdeckTags, BothFilesBesideTheDeckNamingTheSource) {
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    write_file(dir / "help.txt", SOURCE);
    test_files::RunResult r = mkdeck({"--tags", "--etags", "--output", "out/", "help.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(test_files::path_exists(dir / "out/help.dck"));
    EXPECT_EQ(read_file(dir / "out/tags"),
              "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
              "!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/\n"
              "!_TAG_PROGRAM_NAME\tmkdeck\t//\n"
              "intro\t../help.txt\t2;\"\tc\n"
              "more\t../help.txt\t5;\"\tc\n"
              "start\t../help.txt\t2;\"\tk\n");
    std::string etags = read_file(dir / "out/TAGS");
    const std::string body =
        "#card @intro start\x7fintro\x01" "2,17\n"
        "#card more\x7fmore\x01" "5,67\n"
        "#card @intro start\x7fstart\x01" "2,17\n";
    EXPECT_EQ(etags, "\f\n../help.txt," + std::to_string(body.size()) + "\n" + body);
    // No tag file without its option.
    r = mkdeck({"help.txt"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(test_files::dir_names(dir.path), (std::vector<std::string>{"help.dck", "help.txt", "out"}));
}

TEST_F(MkdeckTags, Utf8SourceGivesUtf8Names) {
    write_file(dir / "help.txt", "#card Gr\xc3\xb6\xc3\x9f" "e \xc3\xa9t\xc3\xa9\nx\n#end\n");
    test_files::RunResult r = mkdeck({"--utf8", "--tags", "help.txt"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::string tags = read_file(dir / "tags");
    EXPECT_NE(tags.find("!_TAG_FILE_ENCODING\tutf-8\t//\n"), std::string::npos);
    EXPECT_NE(tags.find("\nGr\xc3\xb6\xc3\x9f" "e\thelp.txt\t1;\"\tc\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("\n\xc3\xa9t\xc3\xa9\thelp.txt\t1;\"\tk\n"), std::string::npos) << tags;
}

TEST_F(MkdeckTags, WrittenForASourceWithErrorsAndAnUnwritableTagsIsAnError) {
    // The cards of a source that does not compile are still there to jump to.
    write_file(dir / "help.txt", "#card one\nA !broken link\n#end\n#card two\n#end\n");
    test_files::RunResult r = mkdeck({"--tags", "help.txt"});
    EXPECT_EQ(r.status, 2);
    std::string tags = read_file(dir / "tags");
    EXPECT_NE(tags.find("\none\thelp.txt\t1;\"\tc\ntwo\thelp.txt\t4;\"\tc\n"), std::string::npos) << tags;

    write_file(dir / "help.txt", SOURCE);
    ASSERT_EQ(unlink((dir / "tags").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "tags").c_str(), 0755), 0);  // no file can be renamed over a directory
    r = mkdeck({"--tags", "help.txt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("ERROR: Unable to create file tags\n"), std::string::npos) << r.out;
    EXPECT_FALSE(test_files::path_exists(dir / "help.dck"));
    EXPECT_EQ(test_files::dir_names(dir.path), (std::vector<std::string>{"help.txt", "tags"}));  // no temporary left
}

}  // namespace
