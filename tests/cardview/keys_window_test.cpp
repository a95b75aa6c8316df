// The key list in the viewer: F1 and "?" open it, the key table's lines are
// drawn in it with the line back to the card, and any key or a click closes
// it without doing anything else.
#include "cardview/keys_window.h"

#include <gtest/gtest.h>

#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/page_fixture.h"

namespace {

struct KeysWindowTest : page::Drawn {
    void SetUp() override {
        page::Drawn::SetUp();
        ASSERT_NO_FATAL_FAILURE(open("#card one\n!two!a link!\n#end\n#card two\nTwo.\n#end\n"));
    }
};

TEST_F(KeysWindowTest, TheTablesLinesOverTheCard) {
    keys({KEY_F1});
    ASSERT_EQ(v.window.mode, &KEYS_WINDOW);
    draw();
    const std::vector<std::string> lines = key_table_help(viewer_keys());
    const int first = page::row_of(lines[0]);
    ASSERT_GT(first, 0);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(page::row_of(lines[i]), first + static_cast<int>(i)) << i;
    EXPECT_EQ(page::row_of("Press any key to go back to the card."), first + static_cast<int>(lines.size()) + 1);
    EXPECT_NE(headless_chars(0, first - 1, 80).find("Keys"), std::string::npos);
}

TEST_F(KeysWindowTest, AnyKeyOrAClickCloses) {
    for (uint16_t key : {KEY_ESC, KEY_ENTER, key_for_char('q')}) {
        keys({key_for_char('?')});
        ASSERT_EQ(v.window.mode, &KEYS_WINDOW);
        viewer_key(v, key);
        EXPECT_EQ(v.window.mode, nullptr);
        EXPECT_FALSE(v.quit);
        EXPECT_EQ(v.card.number, 0);  // Enter followed nothing
    }
    keys({KEY_F1});
    viewer_mouse(v, MOUSE_WHEEL_UP, 1, 1);
    EXPECT_EQ(v.window.mode, &KEYS_WINDOW);
    viewer_mouse(v, MOUSE_LEFT_DOWN, 1, 1);
    EXPECT_EQ(v.window.mode, nullptr);
}

}  // namespace
