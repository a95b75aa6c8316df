// End to end: viewcfg in tmux at 80x25 sets the hot key (F1 with Ctrl and Alt),
// the start context (HELP-INDEX, used as given) and the hot link colour through
// the palette, checking each dialog's rows on the captured pane on the way, and
// saves once to a batch file and once into a copy of the viewer executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_driver.h"

namespace {

std::vector<uint8_t> read_bytes(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void put16(std::vector<uint8_t> &b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The viewer's block as it ships: the default values, field by field.
std::vector<uint8_t> shipped_block() {
    std::vector<uint8_t> b(215, 0);
    const char marker[] = "%(@#@)", product[] = "Lanternleaf";
    std::copy(marker, marker + 6, b.begin());
    std::copy(product, product + 11, b.begin() + 7);
    const uint8_t colors[] = {0x1F, 0x17, 0x1B, 0x70, 0x1F, 0x1F, 0x70};
    const uint8_t mono[] = {0x0F, 0x07, 0x07, 0x70, 0x0F, 0x0F, 0x70};
    std::copy(colors, colors + 7, b.begin() + 19);
    put16(b, 26, 0x2701);
    std::copy(mono, mono + 7, b.begin() + 28);
    put16(b, 35, 0x2701);
    put16(b, 37, 0);   // color_mode
    put16(b, 39, 3);   // mouse_mode
    put16(b, 41, 0);   // snow_mode
    put16(b, 43, 8);   // hotkey_mask
    put16(b, 45, 52);  // hotkey_scan
    b[47] = 0x00, b[48] = 0xC2;
    put16(b, 49, 25);  // history
    put16(b, 51, 2);   // context_mode
    put16(b, 53, 0);   // card_number
    return b;
}

constexpr size_t BLOCK_AT = 300;

// A stand-in viewer executable: bytes that hold no marker around the block.
std::vector<uint8_t> viewer_image() {
    std::vector<uint8_t> image;
    image.push_back('M'), image.push_back('Z');
    while (image.size() < BLOCK_AT) image.push_back(static_cast<uint8_t>(0x80 + image.size() % 61));
    std::vector<uint8_t> block = shipped_block();
    image.insert(image.end(), block.begin(), block.end());
    for (int i = 0; i < 97; ++i) image.push_back(static_cast<uint8_t>(0x90 + i % 7));
    return image;
}

// The cells of a captured row from col, as UTF-8 (one code point per cell).
std::string cells(const std::string &pane, int row, int col, int count) {
    std::istringstream lines(pane);
    std::string line;
    for (int r = 0; r <= row; ++r)
        if (!std::getline(lines, line)) return "";
    std::vector<std::string> points;
    for (size_t i = 0; i < line.size();) {
        auto c = static_cast<unsigned char>(line[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        points.push_back(line.substr(i, len));
        i += len;
    }
    points.resize(80, " ");  // capture-pane drops trailing blanks
    std::string out;
    for (int i = col; i < col + count && i < 80; ++i) out += points[i];
    return out;
}

std::string spaces(int n) { return std::string(n, ' '); }
std::string line_of(const char *glyph, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += glyph;
    return s;
}
// A help line: the text padded to the 80 columns of row 24 (length in cells).
std::string help(const std::string &text, int length) { return text + spaces(80 - length); }
// A help line longer than the row: its first 80 cells. The text is ASCII after
// its first `prefix_bytes` bytes, which take `prefix_cells` cells.
std::string help_cut(const std::string &text, size_t prefix_bytes, int prefix_cells) {
    return text.substr(0, prefix_bytes + static_cast<size_t>(80 - prefix_cells));
}

class ViewcfgDialogsE2E : public ::testing::Test {
protected:
    TmuxDriver tmux{"viewcfg_dialogs"};
    std::filesystem::path dir;

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("viewcfg_dialogs_e2e_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        write_bytes(dir / "view.exe", viewer_image());
    }
    void TearDown() override {
        stop();
        std::filesystem::remove_all(dir);
    }

    void stop() { tmux.stop(); }

    // viewcfg in an 80 x 25 pane that stays after it, showing that it ended.
    bool start(const std::string &args) {
        return tmux.start("cd " + dir.string() + " && " BIN_DIR "/viewcfg " + args + "; echo VIEWCFG-ENDED; sleep 30");
    }

    void keys(const std::string &k) { tmux.keys(k); }
    std::string pane() { return tmux.pane(); }

    // Set once a screen never came: the keys after it would land on another
    // screen, so later waits give up at once and the first miss is the one reported.
    bool lost = false;

    // Waits until cells (row, col ...) show `text`; returns the pane then.
    std::string wait_cells(int row, int col, const std::string &text) {
        std::string p;
        if (lost) return p;
        int count = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
        if (!tmux.wait_until([&](const std::string &now) { return cells(now, row, col, count) == text; }, &p))
        {
            ADD_FAILURE() << "row " << row << " never showed \"" << text << "\"; pane:\n" << p;
            lost = true;
        }
        return p;
    }
    bool wait_for(const std::string &text) {
        if (lost || !tmux.wait_for(text)) lost = true;
        return !lost;
    }

    // Checks the rows from (col, row) against `want` once the pane shows them
    // all (or never will): a screen reaches the pane in pieces, so rows below
    // the one waited for may still be on their way.
    void expect_rows(int col, int row, const std::vector<std::string> &want) {
        auto shown = [&](const std::string &p, size_t i) {
            int count = 0;
            for (unsigned char c : want[i])
                if ((c & 0xC0) != 0x80) ++count;
            return cells(p, row + static_cast<int>(i), col, count);
        };
        auto all_shown = [&](const std::string &p) {
            for (size_t i = 0; i < want.size(); ++i)
                if (shown(p, i) != want[i]) return false;
            return true;
        };
        std::string p;
        if (lost || !tmux.wait_until(all_shown, &p)) lost = true;
        if (p.empty()) p = pane();
        for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(shown(p, i), want[i]) << "row " << row + i;
    }

    void open_editor(const std::string &args) {
        ASSERT_TRUE(start(args));
        ASSERT_TRUE(wait_for("Press any key to continue")) << pane();
        keys("Space");
        wait_cells(24, 0, "Use ←→ to select command");
    }

    // The three settings, from the bar with "Colors" highlighted; with `check`
    // each dialog's rows are compared on the way.
    void edit_settings(bool check);
    void hot_key(bool check);
    void start_context(bool check);
    void hot_link_colour(bool check);
};

const std::string SUBMENU_HELP = help("↑↓ selects, ◄─┘ executes, ESC aborts, ALT-X quits program", 57);

void ViewcfgDialogsE2E::hot_key(bool check) {
    keys("Right Right Right Right Right Right Enter");  // HotKey
    std::string p = wait_cells(2, 49, "│Set scan code: .  │");
    if (check) {
        expect_rows(49, 1,
                    {"┌" + line_of("─", 18) + "┐", "│Set scan code: .  │", "│Set key mask : ALT│",
                     "└" + line_of("─", 18) + "┘"});
        expect_rows(0, 24, {SUBMENU_HELP});
    }
    keys("Enter");  // the scan code list
    p = wait_cells(2, 3, "│'           40     BREAK        0     F9          67     PGUP        73│");
    if (check) {
        std::string top = cells(p, 1, 3, 73);
        EXPECT_NE(top.find("Scan Codes"), std::string::npos) << top;
        expect_rows(3, 5, {"│.           52     CTRL        29     GREY +      78     RIGHT ARROW 77│"});
        expect_rows(3, 14, {"│7            8     F1          59     LEFT ARROW  75     V           47│"});
        expect_rows(3, 22,
                    {"│BACK SPACE  14     F8          66     PGDN        81     `           41│",
                     "└" + line_of("─", 71) + "┘"});
        expect_rows(0, 24, {help("Use ←↑↓→ to select, ESC to abort, ALT-X to quit program", 55)});
    }
    keys("Right Down Down Down Down Down Down Down Down Down Enter");  // F1, column 1 row 12
    wait_cells(2, 49, "│Set scan code: F1 │");
    keys("Down Enter");  // the key mask
    p = wait_cells(7, 29, "│ [ ] Ins            │");
    if (check) {
        std::string top = cells(p, 6, 29, 22);
        EXPECT_NE(top.find("Key Mask"), std::string::npos) << top;
        expect_rows(29, 7,
                    {"│ [ ] Ins            │", "│ [ ] Caps Lock      │", "│ [ ] Num Lock       │",
                     "│ [ ] Scroll Lock    │", "│ [X] Alt            │", "│ [ ] Ctrl           │",
                     "│ [ ] Left Shift     │", "│ [ ] Right Shift    │", "│" + spaces(20) + "│",
                     "│ < OK >  < Cancel > │", "└" + line_of("─", 20) + "┘"});
        expect_rows(0, 24, {
                  help("↑↓ selects, SPACE BAR toggles state, ←→ selects ◄─┘ action, ESC or ALT-X aborts", 79)});
    }
    keys("Down Down Down Down Down Space");  // Ctrl
    wait_cells(12, 29, "│ [X] Ctrl           │");
    keys("Enter");
    p = wait_cells(2, 49, "│Set scan code: F1 │");
    if (check) expect_rows(49, 3, {"│Set key mask : ALT│"});  // "ALT + CTRL" cut at the border
    keys("Escape");
    wait_cells(24, 0, "Use ←→ to select command");
    if (check) {
        // Opened again, the submenu is fitted to the longer mask text.
        keys("Enter");
        p = wait_cells(3, 49, "│Set key mask : ALT + CTRL│");
        expect_rows(49, 1,
                    {"┌" + line_of("─", 25) + "┐", "│Set scan code: F1" + spaces(8) + "│", "│Set key mask : ALT + CTRL│",
                     "└" + line_of("─", 25) + "┘"});
        keys("Escape");
        wait_cells(24, 0, "Use ←→ to select command");
    }
}

void ViewcfgDialogsE2E::start_context(bool check) {
    // From "HotKey": → History, → Context.
    keys("Right Right Enter");
    std::string p = wait_cells(2, 63, "│Card Select    │");
    if (check)
        expect_rows(63, 1,
                    {"┌" + line_of("─", 15) + "┐", "│Card Select    │", "│Set context    │", "│Set card number│",
                     "└" + line_of("─", 15) + "┘"});
    keys("Enter");  // Card Select: the blank context is proposed as UNDEFINED
    p = wait_cells(5, 41, "│ ( ) Use given context: UNDEFINED │");
    if (check) {
        EXPECT_NE(cells(p, 3, 41, 36).find("Card Select"), std::string::npos);
        expect_rows(41, 5,
                    {"│ ( ) Use given context: UNDEFINED │", "│ (*) Read context from screen     │",
                     "│ ( ) Use given card number: FIRST │", "│" + spaces(34) + "│",
                     "│ < OK >  < Cancel >" + spaces(15) + "│", "└" + line_of("─", 34) + "┘"});
        expect_rows(0, 24, {
                  help_cut("↑↓ selects context control, ←→ selects ◄─┘ action, ESC undoes, ALT-X quits program",
                           std::string("↑↓ selects context control, ←→ selects ◄─┘").size(), 42)});
    }
    keys("Up Enter");  // "Use given context: "
    wait_cells(2, 63, "│Card Select    │");
    keys("Down Enter");  // Set context
    p = wait_cells(11, 15, "│Context: UNDEFINED" + spaces(30) + "│");
    if (check) {
        EXPECT_NE(cells(p, 10, 15, 50).find("Set Context String"), std::string::npos);
        expect_rows(15, 11,
                    {"│Context: UNDEFINED" + spaces(30) + "│", "│Use ◄─┘ to accept, <ESC> to abort" + spaces(15) + "│",
                     "└" + line_of("─", 48) + "┘"});
        expect_rows(0, 24, {spaces(80)});
        // A blank context is refused.
        keys("Delete Delete Delete Delete Delete Delete Delete Delete Delete Enter");
        p = wait_cells(12, 15, "│Error: context cannot be blank" + spaces(18) + "│");
        expect_rows(15, 11, {"│Context: UNDEFINED" + spaces(30) + "│"});
    }
    keys("h e l p - i n d e x Enter");
    p = wait_cells(2, 63, "│Card Select    │");
    if (check) {
        // Set card number: the field, its hint and the message for a number below -2.
        keys("Down Enter");
        p = wait_cells(11, 21, "│Card No: FIRST" + spaces(21) + "│");
        EXPECT_NE(cells(p, 10, 21, 37).find("Set Card Number"), std::string::npos);
        expect_rows(21, 12, {"│Use ◄─┘ to accept, <ESC> to abort" + spaces(2) + "│"});
        keys("4 0 0 0 0 Enter");
        p = wait_cells(12, 21, "│Invalid card number" + spaces(16) + "│");
        expect_rows(21, 11, {"│Card No: -25536" + spaces(20) + "│"});
        keys("Escape");
        wait_cells(24, 0, SUBMENU_HELP);
        keys("Up Up Enter");  // Card Select again: the context as accepted, and its mode
        p = wait_cells(5, 41, "│ (*) Use given context: HELP-INDEX │");
        keys("Escape");
        wait_cells(24, 0, "Use ←→ to select command");
    } else {
        keys("Escape");
        wait_cells(24, 0, "Use ←→ to select command");
    }
}

void ViewcfgDialogsE2E::hot_link_colour(bool check) {
    // From "Context": ← eight times to "Colors", then "Set colors".
    keys("Left Left Left Left Left Left Left Left Enter");
    wait_cells(2, 3, "│Color control│");
    keys("Down Enter");
    std::string p = wait_cells(13, 44, "│-----│");
    if (check) {
        expect_rows(44, 12, {"┌─────┐", "│-----│", "└─────┘"});
        expect_rows(0, 24, {
                  help_cut("←↑↓→ selects, TAB changes border color, ◄─┘ keeps, ESC aborts, ALT-X quits program",
                           std::string("←↑↓→ selects, TAB changes border color, ◄─┘").size(), 43)});
    }
    if (check) {
        // Every element's box over the card, walked as the arrows lead.
        struct Box {
            const char *key;
            int col, row;
            const char *inside;
        } walk[] = {
            {"Right", 51, 13, "│Sample Card│"}, {"Left", 44, 13, "│-----│"},   {"Up", 49, 21, "│-----│"},
            {"Right", 71, 21, "│→│"},           {"Down", 51, 13, "│Sample Card│"}, {"Down", 46, 15, "│normal text│"},
        };
        for (const Box &b : walk) {
            keys(b.key);
            p = wait_cells(b.row, b.col, b.inside);
        }
        expect_rows(46, 14, {"┌" + line_of("─", 11) + "┐", "│normal text│", "└" + line_of("─", 11) + "┘"});
        keys("Down");
    } else {
        keys("Down Down");  // normal text, hot link
    }
    p = wait_cells(17, 48, "│\"hot\" hypertext link│");
    if (check) expect_rows(48, 16, {"┌" + line_of("─", 20) + "┐", "│\"hot\" hypertext link│", "└" + line_of("─", 20) + "┘"});
    keys("Tab");  // the palette at 0x70: foreground 0 on the bottom row
    p = wait_cells(24, 0, help("←↑↓→ selects hot link color, TAB keeps, <ESC> undoes, ALT-X quits program", 74));
    if (check) expect_rows(3, 18, {"┌─┐", "│♦│", "└─┘"});
    keys("Right Right Up Tab");  // 0x72, then 0x62; the walk goes on to the cold link
    wait_cells(19, 55, "│cold link│");
    keys("Enter");  // keeps the colours; back in the Colors submenu
    wait_cells(24, 0, SUBMENU_HELP);
    keys("Escape");
    wait_cells(24, 0, "Use ←→ to select command");
}

void ViewcfgDialogsE2E::edit_settings(bool check) {
    hot_key(check);
    start_context(check);
    hot_link_colour(check);
    keys("M-x");
    ASSERT_TRUE(wait_for("Save changes (y/n) ?")) << pane();
    keys("y");
    ASSERT_TRUE(wait_for("VIEWCFG-ENDED")) << pane();
}

TEST_F(ViewcfgDialogsE2E, HotKeyContextAndColourSavedToBatchAndExecutable) {
    ASSERT_NO_FATAL_FAILURE(open_editor("view.exe out.bat"));
    ASSERT_NO_FATAL_FAILURE(edit_settings(true));
    std::ifstream in(dir / "out.bat", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(line, "view.exe -a 8193 31 23 27 98 31 31 112 -mi -ns -k 59 12 -h 25 -c HELP-INDEX -d 0 %1\r\n");
    stop();

    std::vector<uint8_t> image = viewer_image();
    write_bytes(dir / "copy.exe", image);
    ASSERT_NO_FATAL_FAILURE(open_editor("view.exe copy.exe"));
    ASSERT_NO_FATAL_FAILURE(edit_settings(false));
    std::vector<uint8_t> saved = read_bytes(dir / "copy.exe");
    ASSERT_EQ(saved.size(), image.size());
    std::vector<uint8_t> want = shipped_block();
    want[19 + 3] = 0x62;        // hot link colour
    put16(want, 26, 0x3701);    // style with bits 0x1700 set on saving
    put16(want, 37, 1);         // color_mode 0 is edited as 1
    put16(want, 43, 12);        // Ctrl + Alt
    put16(want, 45, 59);        // F1
    put16(want, 51, 1);         // use the given context
    const char context[] = "HELP-INDEX";
    std::copy(context, context + 10, want.begin() + 135);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + BLOCK_AT, saved.begin() + BLOCK_AT + 215), want);
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + BLOCK_AT, image.begin()));
    EXPECT_TRUE(std::equal(saved.begin() + BLOCK_AT + 215, saved.end(), image.begin() + BLOCK_AT + 215));
}

}  // namespace
