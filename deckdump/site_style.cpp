// The style sheet of a deck's web site.
#include "deckdump/site_style.h"

#include <string_view>
#include <utility>
#include <vector>

#include "screen/region.h"
#include "viewerconf/config_record.h"

namespace {

// The text mode's palette: the CGA colours, brown with its halved green.
constexpr const char *site_palette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

const char *site_fg(uint8_t attribute) { return site_palette[attribute & 0x0F]; }
const char *site_bg(uint8_t attribute) { return site_palette[(attribute >> 4) & 0x07]; }

// One cell of the text screen is 1ch wide and 1.25em high; the frame's line
// runs through the middle of its cells, as the box characters draw it.
constexpr const char *site_sheet_template = R"(/* Card window of the deck's viewer, in the PC's text mode colours. */
html { background: #000000; }
body {
  margin: 0; padding: 1.25em 1ch;
  color: #AAAAAA; background: #000000;
  font-family: "DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace;
  font-size: 1rem; line-height: 1.25;
}
.skip { position: absolute; left: 1ch; top: -10em; padding: 0 1ch; @HOT@ }
.skip:focus { top: 0; }
.screen { overflow-x: auto; text-align: center; }
.window {
  display: inline-block; position: relative; text-align: left;
  padding: .625em .5ch; @WINDOW_BG@
}
.frame { border: @LINE@; padding: calc(.625em - @LINE_WIDTH@) calc(.5ch - @LINE_WIDTH@); }
.window h1 {
  position: absolute; top: 0; left: 0; right: 0; margin: 0;
  font: inherit; text-align: center; white-space: pre;
}
.window h1 span { padding: 0 1ch; @TITLE@ }
.client { @TEXT@ }
.card, .keywords { min-width: @COLUMNS@ch; min-height: calc(@ROWS@ * 1.25em); }
pre { margin: 0; font: inherit; white-space: pre; }
.menu {
  margin: .625em calc(@LINE_WIDTH@ - .5ch) 0; padding: calc(.625em - @LINE_WIDTH@) calc(.5ch - @LINE_WIDTH@) 0;
  border-top: @LINE@;
}
.menu pre { @TEXT@ }
a, .inert { @COLD@ text-decoration: underline; text-underline-offset: .2em; }
.inert { text-decoration-style: dotted; cursor: help; }
a:hover, a:focus, .window:not(:focus-within) a.default { @HOT@ }
a:focus { outline: @FOCUS_OUTLINE@; }
.keywords h2, .keywords h3 { font: inherit; margin: 0; @TITLE@ }
.keywords ul { list-style: none; margin: 0 0 1.25em; padding: 0 0 0 2ch; }
.keywords .initials { margin: 0 0 1.25em; }
)";

std::string site_colours(uint8_t attribute) {
    return std::string("color: ") + site_fg(attribute) + "; background: " + site_bg(attribute) + ";";
}

void site_fill(std::string &text, std::string_view token, const std::string &value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at)) {
        text.replace(at, token.size(), value);
        at += value.size();
    }
}

}  // namespace

const char *site_pc_colour(int colour) { return site_palette[colour & 0x0F]; }

std::string site_style_sheet(const SiteLook &look, int columns, int rows) {
    uint8_t border = look.colors[COLOR_BORDER];
    uint8_t hot = look.colors[COLOR_HOT];
    uint8_t cold = look.colors[COLOR_COLD];
    int type = look.style & STYLE_BORDER_MASK;
    // The solid frame fills its cells with the border colour; the others draw
    // a line in it over the border's background.
    std::string line_width = type == BORDER_DOUBLE ? "5px" : "2px";
    std::string line = line_width + (type == BORDER_DOUBLE ? " double " : " solid ") + site_fg(border);
    std::string window_bg = std::string("background: ") + site_bg(border) + ";";
    if (type == BORDER_SOLID) {
        line = line_width + " solid " + site_fg(border);
        window_bg = std::string("background: ") + site_fg(border) + ";";
    }
    // A hot link that differs from a cold one only in its letters gets an
    // outline as well: focus must show by more than a change of hue.
    bool same_background = (hot & 0x70) == (cold & 0x70);
    std::string outline = same_background ? std::string("2px solid ") + site_fg(hot) : "none";

    std::string sheet = site_sheet_template;
    const std::vector<std::pair<std::string_view, std::string>> fields = {
        {"@HOT@", site_colours(hot)},
        {"@COLD@", site_colours(cold)},
        {"@TEXT@", site_colours(look.colors[COLOR_TEXT])},
        {"@TITLE@", site_colours(look.colors[COLOR_TITLE])},
        {"@WINDOW_BG@", window_bg},
        {"@LINE@", line},
        {"@LINE_WIDTH@", line_width},
        {"@FOCUS_OUTLINE@", outline},
        {"@COLUMNS@", std::to_string(columns)},
        {"@ROWS@", std::to_string(rows)},
    };
    for (const auto &[token, value] : fields) site_fill(sheet, token, value);
    return sheet;
}
