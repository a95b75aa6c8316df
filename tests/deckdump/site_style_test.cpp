// The site's style sheet: each of the card window's attributes lands on the
// parts of the page the viewer draws in it, in the PC's colours.
#include <gtest/gtest.h>

#include "deckdump/site_style.h"

namespace {

bool has(const std::string &sheet, const std::string &text) {
    return sheet.find(text) != std::string::npos;
}

TEST(SiteStyle, PaletteIsThePcTextModeColours) {
    EXPECT_STREQ(site_pc_colour(0), "#000000");
    EXPECT_STREQ(site_pc_colour(1), "#0000AA");
    EXPECT_STREQ(site_pc_colour(6), "#AA5500");  // brown, not dark yellow
    EXPECT_STREQ(site_pc_colour(7), "#AAAAAA");
    EXPECT_STREQ(site_pc_colour(8), "#555555");
    EXPECT_STREQ(site_pc_colour(14), "#FFFF55");
    EXPECT_STREQ(site_pc_colour(15), "#FFFFFF");
}

TEST(SiteStyle, AttributesColourTheirParts) {
    // border yellow on red, text black on cyan, title white on green, hot
    // bright red on grey, cold blue on cyan; blink bits set on two of them.
    SiteLook look{{0x4E, 0x30, 0xAF, 0x7C, 0xB1, 0x1F, 0x70}, 0x2702};
    std::string sheet = site_style_sheet(look, 60, 18);
    EXPECT_TRUE(has(sheet, ".client { color: #000000; background: #00AAAA; }")) << sheet;
    EXPECT_TRUE(has(sheet, ".window h1 span { padding: 0 1ch; color: #FFFFFF; background: #00AA00; }"));
    EXPECT_TRUE(has(sheet, "a, .inert { color: #0000AA; background: #00AAAA;"));
    EXPECT_TRUE(has(sheet, "a:hover, a:focus, .window:not(:focus-within) a.default { color: "
                           "#FF5555; background: #AAAAAA; }"));
    EXPECT_TRUE(has(sheet, "padding: .625em .5ch; background: #AA0000;"));  // the frame's cells
    EXPECT_TRUE(has(sheet, ".frame { border: 5px double #FFFF55;"));       // border type 2
    EXPECT_TRUE(has(sheet, "a:focus { outline: none; }"));  // hot and cold differ in background
    EXPECT_TRUE(has(sheet, ".card, .keywords { min-width: 60ch; min-height: calc(18 * 1.25em); }"));
}

TEST(SiteStyle, BorderTypesAndFocusOutline) {
    SiteLook single{{0x1F, 0x17, 0x1B, 0x1E, 0x1F, 0x1F, 0x70}, 0x2701};
    std::string sheet = site_style_sheet(single, 40, 10);
    EXPECT_TRUE(has(sheet, ".frame { border: 2px solid #FFFFFF;"));
    EXPECT_TRUE(has(sheet, "padding: .625em .5ch; background: #0000AA;"));
    // Hot yellow on blue against cold white on blue: only the letters change,
    // so focus also shows an outline.
    EXPECT_TRUE(has(sheet, "a:focus { outline: 2px solid #FFFF55; }"));

    SiteLook solid = single;
    solid.style = 0x2703;  // solid frame: its cells are filled with the border colour
    sheet = site_style_sheet(solid, 40, 10);
    EXPECT_TRUE(has(sheet, "padding: .625em .5ch; background: #FFFFFF;"));
    EXPECT_TRUE(has(sheet, ".frame { border: 2px solid #FFFFFF;"));
}

}  // namespace
