// cardview's own block: the first marker in the built executable is its
// default block (no copy of the marker before it), a patched copy gives its
// settings, and a file without a block, or none, gives none.
#include "cardview/own_block.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/test_files.h"

namespace {

using test_files::WorkDir;

TEST(OwnBlock, TheFirstMarkerInTheExecutableIsItsDefaultBlock) {
    const std::string image = test_files::read_file(BIN_DIR "/cardview");
    ASSERT_FALSE(image.empty());
    const std::string marker(reinterpret_cast<const char *>(default_block), CONFIG_MARKER_SIZE);
    const size_t first = image.find(marker);
    ASSERT_NE(first, std::string::npos);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(image.compare(first, CONFIG_RECORD_SIZE,
                            std::string(reinterpret_cast<const char *>(default_block), CONFIG_RECORD_SIZE)),
              0);
    ConfigRecord record{};
    ASSERT_TRUE(own_block_read(BIN_DIR "/cardview", record));
    EXPECT_FALSE(record_differs(record, default_record));
    EXPECT_EQ(std::memcmp(record.product, default_record.product, CONFIG_PRODUCT_SIZE), 0);
}

TEST(OwnBlock, APatchedCopyGivesItsSettings) {
    WorkDir dir("own_block_test");
    std::string image = test_files::read_file(BIN_DIR "/cardview");
    const size_t at = image.find(std::string(reinterpret_cast<const char *>(default_block), CONFIG_MARKER_SIZE));
    ASSERT_NE(at, std::string::npos);
    image[at + CFG_OFF_COLORS + COLOR_BORDER] = 0x4E;
    image[at + CFG_OFF_HISTORY] = 7;
    test_files::write_file(dir / "cv", image);
    ConfigRecord record{};
    ASSERT_TRUE(own_block_read(dir / "cv", record));
    EXPECT_EQ(record.colors[COLOR_BORDER], 0x4E);
    EXPECT_EQ(record.history, 7);
    test_files::write_file(dir / "none", "no block here");
    EXPECT_FALSE(own_block_read(dir / "none", record));
    EXPECT_FALSE(own_block_read(dir / "missing", record));
}

}  // namespace
