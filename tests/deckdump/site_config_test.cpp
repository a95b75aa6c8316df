// The look of the site from a viewer configuration: the default block, a
// batch file's first line, a viewer executable's block, and the reasons a
// file gives none.
#include <gtest/gtest.h>

#include <cstring>

#include "deckdump/site_config.h"
#include "tests/support/test_files.h"

namespace {

using test_files::WorkDir;
using test_files::write_file;

// The seven attributes expected both from the built-in look and from a batch line that names no
// colours. In each byte the high four bits are the background and the low four the letters, so
// 0x1F is white on blue.
const ColorSet DEFAULT_COLOURS = {0x1F, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70};
const ColorSet DEFAULT_MONO = {0x0F, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x70};

TEST(SiteConfig, DefaultBlock) {
    SiteLook look = site_default_look();
    EXPECT_EQ(look.colors, DEFAULT_COLOURS);
    EXPECT_EQ(look.style, 0x2701);
}

TEST(SiteConfig, BatchLineGivesColoursOrMonochrome) {
    WorkDir dir("site_config_test");
    // One batch line with the look it must give. The colours on the line are decimal, so 78 48 27
    // 112 31 31 112 is 0x4E 0x30 0x1B 0x70 0x1F 0x1F 0x70. The first number after -a is not the
    // style itself: 8194 is 0x2002 and the look gets 0x3702.
    struct Case {
        std::string line;
        ColorSet colors;
        uint16_t style;
    };
    const Case cases[] = {
        {"cardview -a 8194 78 48 27 112 31 31 112 -mi %1\r\n",
         {0x4E, 0x30, 0x1B, 0x70, 0x1F, 0x1F, 0x70}, 0x3702},
        {"cardview -m -h 30 %1\n", DEFAULT_MONO, 0x2701},                       // always mono
        {"cardview -m -a 8195 30 23 27 112 31 31 112 %1\n",                     // colours as given
         {0x1E, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70}, 0x3703},
        {"cardview -ns %1\n", DEFAULT_COLOURS, 0x2701},                         // the defaults
    };
    for (const Case &c : cases) {
        write_file(dir / "viewer.BAT", c.line);
        // A fresh look each round, so that nothing an earlier line set can make a later one pass.
        SiteLook look;
        std::string error;
        ASSERT_TRUE(site_load_look(dir / "viewer.BAT", look, error)) << c.line << error;
        EXPECT_EQ(look.colors, c.colors) << c.line;
        EXPECT_EQ(look.style, c.style) << c.line;
    }
}

TEST(SiteConfig, ExecutableBlock) {
    WorkDir dir("site_config_test");
    ConfigRecord record = default_record;
    record.colors = {0x2F, 0x20, 0x2E, 0x4F, 0x2A, 0x2F, 0x70};
    record.style = 0x3702;
    record.color_mode = 1;
    uint8_t block[CONFIG_RECORD_SIZE];
    record_encode(record, block);
    // The block starts at offset 702, after two letters and 700 filler bytes, and more bytes
    // follow it, so the loader has to find it inside the file. The string is built with an
    // explicit length because a zero byte in the block would otherwise end it.
    std::string exe = "MZ" + std::string(700, '\x90') +
                      std::string(reinterpret_cast<char *>(block), sizeof block) + "tail";
    write_file(dir / "cardview.exe", exe);
    SiteLook look;
    std::string error;
    ASSERT_TRUE(site_load_look(dir / "cardview.exe", look, error)) << error;
    EXPECT_EQ(look.colors, record.colors);
    EXPECT_EQ(look.style, 0x3702);
}

TEST(SiteConfig, FilesThatGiveNoLook) {
    WorkDir dir("site_config_test");
    uint8_t block[CONFIG_RECORD_SIZE];
    record_encode(default_record, block);
    write_file(dir / "plain.exe", "MZ no block in here");
    // Only the first 100 bytes of the block are kept. They must be enough for the loader to
    // recognise a block, since this file has to fail with another reason than plain.exe.
    write_file(dir / "cut.exe", "MZ" + std::string(reinterpret_cast<char *>(block), 100));
    write_file(dir / "bad.bat", "cardview -zz %1\n");
    write_file(dir / "program.bat", std::string(130, 'p') + " -s\n");  // the program word past the limit
    struct Case {
        std::string name;
        std::string error;
    };
    const Case cases[] = {
        {"missing.exe", "No such file or directory"},
        {"plain.exe", "no configuration block in the viewer executable"},
        {"cut.exe", "the file ends inside its configuration block"},
        {"bad.bat", "Invalid batch file format at argument 1"},
        {"program.bat", "Invalid batch file format at argument 0"},
        {"", "Is a directory"},  // the folder itself
    };
    for (const Case &c : cases) {
        SiteLook look;
        std::string error;
        EXPECT_FALSE(site_load_look(dir / c.name, look, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // A batch line is refused in the words viewcfg's loading refuses it with.
    for (const char *name : {"bad.bat", "program.bat"}) {
        FILE *file = std::fopen((dir / name).c_str(), "r");
        ASSERT_NE(file, nullptr);
        ConfigRecord record;
        std::string viewer;
        const RecordResult loaded = record_load(file, FILE_BAT, record, viewer);
        std::fclose(file);
        SiteLook look;
        std::string error;
        EXPECT_FALSE(site_load_look(dir / name, look, error));
        // record_load ends its message with a newline and site_load_look does not, hence the one
        // added before comparing.
        EXPECT_EQ(error + "\n", loaded.message) << name;
    }
}

}  // namespace
