// End to end: the screen demo on a real terminal (tmux at 80x25). The pane is
// read back with capture-pane -e -N and decoded into cells of glyph and PC
// attribute, so that box characters, titles and colours are checked as the
// page holds them, whatever escape sequences the terminal type needed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screen/tty_backend.h"
#include "tests/support/test_files.h"
#include "tests/support/tmux_driver.h"

namespace {

const std::string DEMO = std::string(BIN_DIR) + "/screen_demo";

// ---- the pane decoded into cells -------------------------------------------------

struct Cell {
    std::string glyph;  // UTF-8
    int fg = -1, bg = -1;  // terminal colour numbers 0-15, -1 the default
    bool bold = false, blink = false, reverse = false;
};

using Screen = std::vector<std::vector<Cell>>;

void sgr_apply(Cell &pen, const std::vector<int> &codes) {
    for (size_t i = 0; i < codes.size(); i++) {
        int c = codes[i];
        if (c == 0) pen = Cell{};
        else if (c == 1) pen.bold = true;
        else if (c == 22) pen.bold = false;
        else if (c == 5) pen.blink = true;
        else if (c == 25) pen.blink = false;
        else if (c == 7) pen.reverse = true;
        else if (c == 27) pen.reverse = false;
        else if (c >= 30 && c <= 37) pen.fg = c - 30;
        else if (c == 39) pen.fg = -1;
        else if (c >= 40 && c <= 47) pen.bg = c - 40;
        else if (c == 49) pen.bg = -1;
        else if (c >= 90 && c <= 97) pen.fg = c - 90 + 8;
        else if (c >= 100 && c <= 107) pen.bg = c - 100 + 8;
        else if ((c == 38 || c == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (c == 38 ? pen.fg : pen.bg) = codes[i + 2];
            i += 2;
        }
    }
}

Screen decode_capture(const std::string &text) {
    Screen screen(1);
    Cell pen;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            screen.emplace_back();
            i++;
        } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find('m', i);
            std::vector<int> codes;
            std::stringstream params(text.substr(i + 2, end - i - 2));
            for (std::string p; std::getline(params, p, ';');) codes.push_back(p.empty() ? 0 : std::stoi(p));
            if (codes.empty()) codes.push_back(0);
            sgr_apply(pen, codes);
            i = end + 1;
        } else {
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            Cell cell = pen;
            cell.glyph = text.substr(i, len);
            screen.back().push_back(cell);
            i += len;
        }
    }
    while (!screen.empty() && screen.back().empty()) screen.pop_back();
    return screen;
}

// The PC attribute a colour cell shows. On eight-colour terminals the bright
// foregrounds arrive as bold; the default colours are grey on black.
int pc_attr(const Cell &cell, bool bold_is_bright) {
    static const int pc_of_terminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = cell.fg < 0 ? 7 : cell.fg;
    if (bold_is_bright && cell.bold && fg < 8) fg += 8;
    int bg = cell.bg < 0 ? 0 : cell.bg;
    int pc_fg = pc_of_terminal[fg & 7] | (fg & 8);
    return (cell.blink ? 0x80 : 0) | pc_of_terminal[bg & 7] << 4 | pc_fg;
}

// A blank shows no foreground, so only its background and blink count.
int visible_attr(const Cell &cell, bool bold_is_bright) {
    int attr = pc_attr(cell, bold_is_bright);
    return cell.glyph == " " ? attr & 0xF0 : attr;
}

std::string row_text(const Screen &s, int row, int col = 0, int count = 80) {
    std::string out;
    for (int c = col; c < col + count && c < static_cast<int>(s[row].size()); c++) out += s[row][c].glyph;
    return out;
}

// ---- a tmux server of the test's own ---------------------------------------------

class Tmux {
public:
    explicit Tmux(const std::string &name, int rows = 25) : driver_("screentty-" + name) {
        started_ = driver_.start("exec env 'PS1=$ ' bash --norc --noprofile", rows);
    }
    Tmux(const Tmux &) = delete;
    Tmux &operator=(const Tmux &) = delete;

    bool started() const { return started_; }
    std::string cmd(const std::vector<std::string> &args) { return driver_.tmux(args); }
    void keys(const std::vector<std::string> &k) {
        std::vector<std::string> args = {"send-keys", "-t", "0"};
        args.insert(args.end(), k.begin(), k.end());
        cmd(args);
    }
    void line(const std::string &text) { keys({"-l", text}), keys({"Enter"}); }
    std::string plain() { return cmd({"capture-pane", "-p", "-t", "0"}); }
    Screen screen() { return decode_capture(cmd({"capture-pane", "-p", "-e", "-N", "-t", "0"})); }
    std::string flags() { return format("#{alternate_on} #{cursor_flag}"); }
    // Mouse reporting of button events, and in the SGR form: "1 1" while on.
    std::string mouse_flags() { return format("#{mouse_button_flag} #{mouse_sgr_flag}"); }
    std::string format(const std::string &f) {
        std::string out = cmd({"display", "-p", "-t", "0", f});
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // Bytes typed into the pane as the terminal would send them (a mouse report).
    void send_bytes(const std::string &bytes) {
        std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
        for (unsigned char c : bytes) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            args.push_back(hex);
        }
        cmd(args);
    }
    void resize(int cols, int rows) {
        cmd({"resize-window", "-t", "0", "-x", std::to_string(cols), "-y", std::to_string(rows)});
    }
    // Waits until the pane shows text; false (and the pane in the failure
    // message) when it never does, so that a broken program fails the test
    // instead of hanging it.
    bool wait_for(const std::string &text) {
        if (driver_.wait_for(text)) return true;
        ADD_FAILURE() << "pane never showed \"" << text << "\":\n" << plain();
        return false;
    }
    // The process id of the program the shell runs in the foreground.
    pid_t child() {
        std::string shell = cmd({"display", "-p", "-t", "0", "#{pane_pid}"});
        shell = shell.substr(0, shell.find('\n'));
        std::ifstream f("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = 0;
        f >> pid;
        return pid;
    }
    // Runs "echo status=[$?]" in the shell and returns the number it shows
    // (-1 when it never shows one).
    int last_status() {
        line("echo status=[$?]");
        for (int i = 0; i < 1000; i++) {
            std::string p = plain();
            for (size_t at = p.find("status=["); at != std::string::npos; at = p.find("status=[", at + 1))
                if (at + 8 < p.size() && std::isdigit(static_cast<unsigned char>(p[at + 8])))
                    return std::atoi(p.c_str() + at + 8);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "no exit status shown:\n" << plain();
        return -1;
    }

private:
    TmuxDriver driver_;
    bool started_ = false;
};

// How often the process has gone to sleep of its own accord (each wake-up
// from a wait counts one); -1 when it cannot be read.
long voluntary_switches(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
    return -1;
}

struct Spot {
    int col, row;
    const char *glyphs;  // UTF-8, one glyph per cell
    int attr;
};

// What the demo's page holds at some cells after each step; on a larger
// terminal the page's top left is at the terminal's cell (left, top).
void expect_spots(const Screen &s, const std::vector<Spot> &spots, bool bold_is_bright, const char *what,
                  int left = 0, int top = 0) {
    for (const Spot &spot : spots) {
        std::string want = spot.glyphs;
        int row = top + spot.row;
        ASSERT_GT(static_cast<int>(s.size()), row) << what;
        int col = left + spot.col;
        for (size_t i = 0; i < want.size(); col++) {
            unsigned char c = static_cast<unsigned char>(want[i]);
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ASSERT_GT(static_cast<int>(s[row].size()), col) << what;
            const Cell &cell = s[row][col];
            EXPECT_EQ(cell.glyph, want.substr(i, len)) << what << " at " << col << "," << row;
            int want_attr = cell.glyph == " " ? spot.attr & 0xF0 : spot.attr;
            EXPECT_EQ(visible_attr(cell, bold_is_bright), want_attr)
                << what << " at " << col << "," << row << std::hex << " got " << pc_attr(cell, bold_is_bright);
            i += len;
        }
    }
}

const std::vector<Spot> alpha_spots = {
    {4, 3, "╔═", 0x17},  {36, 3, "═╗", 0x17},  {18, 3, "Alpha", 0x3E},
    {4, 12, "╚", 0x17},  {37, 12, "╝", 0x17},  {6, 5, "Double border", 0x1E},
    {6, 7, "Glyphs: ↑↓→← ►◄ ♦ ≡ ∙ ■ ░▒▓ ☺☻", 0x1E},
    {38, 3, "▒", 0x19},  {38, 4, "▒▒", 0x08}, {6, 13, "▒▒▒", 0x08},  {4, 13, "▒▒", 0x19},
};
const std::vector<Spot> all_open_spots = {
    {22, 7, "┌─", 0x4F}, {24, 9, "Single border", 0x4F}, {6, 5, "Double border", 0x1E},
    {42, 15, "Blinking", 0xCE}, {42, 13, "Solid border", 0x20},
};
const std::vector<Spot> beta_closed_spots = {
    {38, 7, "▒▒", 0x08}, {40, 7, "▒▒", 0x19}, {6, 7, "Glyphs: ↑↓→← ►◄ ♦ ≡ ∙ ■ ░▒▓ ☺☻", 0x1E},
    {37, 7, "║", 0x17},
    {42, 15, "Blinking", 0xCE}, {38, 12, "▒▒", 0x08},
};

// The demo through all its steps on one terminal type; returns the pages of
// the steps 1 to 7 and checks the screen after the program.
std::vector<Screen> demo_steps(const std::string &env) {
    Tmux tmux(env.substr(5, 4));
    EXPECT_TRUE(tmux.started());
    tmux.line("echo before the demo");
    tmux.line(env + " " + DEMO + " > demo.out");
    std::vector<Screen> pages;
    for (int step = 1; step <= 8; step++) {
        if (!tmux.wait_for("Step " + std::to_string(step) + ":")) return pages;
        pages.push_back(tmux.screen());
        EXPECT_EQ(tmux.flags().substr(0, 1), "1") << "alternate screen at step " << step;
        tmux.keys({"Enter"});
    }
    tmux.wait_for("$ ");
    EXPECT_EQ(tmux.last_status(), 0);
    EXPECT_EQ(tmux.flags(), "0 1");
    std::string after = tmux.plain();
    EXPECT_NE(after.find("before the demo"), std::string::npos) << after;
    EXPECT_EQ(after.find("Step"), std::string::npos) << after;
    std::ifstream out("demo.out");
    std::stringstream printed;
    printed << out.rdbuf();
    EXPECT_EQ(printed.str(), "screen demo: before the windows\nscreen demo: after the windows\n");
    return pages;
}

// Step 8 shows '#' in every attribute: background 0-7 down, foreground 0-15
// across at every second column, and a last row blinking on blue.
void expect_chart(const Screen &s, bool bold_is_bright, const char *term) {
    for (int row = 0; row < 9; row++)
        for (int fg = 0; fg < 16; fg++) {
            const Cell &cell = s[6 + row][12 + 2 * fg];
            int want = row < 8 ? row << 4 | fg : 0x90 | fg;
            EXPECT_EQ(cell.glyph, "#") << term;
            EXPECT_EQ(pc_attr(cell, bold_is_bright), want) << term << std::hex << " attribute " << want;
        }
}

void check_pages(const std::vector<Screen> &pages, bool bold_is_bright, const char *term) {
    ASSERT_EQ(pages.size(), 8u) << term;
    expect_chart(pages[7], bold_is_bright, term);
    expect_spots(pages[1], alpha_spots, bold_is_bright, term);
    expect_spots(pages[3], all_open_spots, bold_is_bright, term);
    expect_spots(pages[4], beta_closed_spots, bold_is_bright, term);
    // With every window closed the screen is the one before the first opened
    // (the status line aside), cell for cell.
    for (int row = 0; row < 24; row++) {
        ASSERT_EQ(pages[6][row].size(), pages[0][row].size()) << term << " row " << row;
        for (size_t col = 0; col < pages[0][row].size(); col++) {
            EXPECT_EQ(pages[6][row][col].glyph, pages[0][row][col].glyph) << term << " " << col << "," << row;
            EXPECT_EQ(visible_attr(pages[6][row][col], bold_is_bright),
                      visible_attr(pages[0][row][col], bold_is_bright))
                << term << " " << col << "," << row;
        }
    }
}

// Each test runs in a scratch directory of its own (the demo writes its files there).
class ScreenTty : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chdir(work_.path.c_str()), 0); }
    test_files::WorkDir work_{"screen_tty"};
};

// 256 colours, then eight colours with bright foregrounds as bold under a
// locale that is not UTF-8: the same page arrives on both.
TEST_F(ScreenTty, DemoArrivesOnColourTerminals) {
    std::vector<Screen> rich = demo_steps("TERM=tmux-256color");
    check_pages(rich, false, "tmux-256color");
    std::vector<Screen> eight = demo_steps("TERM=xterm LC_ALL=C");
    check_pages(eight, true, "xterm");
    ASSERT_EQ(rich.size(), eight.size());
    for (size_t step = 0; step < rich.size(); step++)
        for (int row = 0; row < 25; row++)
            for (size_t col = 0; col < rich[step][row].size() && col < eight[step][row].size(); col++) {
                EXPECT_EQ(eight[step][row][col].glyph, rich[step][row][col].glyph);
                EXPECT_EQ(visible_attr(eight[step][row][col], true), visible_attr(rich[step][row][col], false))
                    << "step " << step + 1 << " at " << col << "," << row;
            }
}

// A terminal without colours is a monochrome screen: the mono colour sets,
// bright as bold, and no colours sent.
TEST_F(ScreenTty, MonochromeTerminal) {
    Tmux tmux("mono");
    ASSERT_TRUE(tmux.started());
    tmux.line("TERM=xterm-mono " + DEMO);
    ASSERT_TRUE(tmux.wait_for("Step 1:"));
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    Screen s = tmux.screen();
    EXPECT_EQ(row_text(s, 3, 4, 2), "╔═");
    EXPECT_EQ(row_text(s, 5, 6, 13), "Double border");
    for (int row = 0; row < 25; row++)
        for (const Cell &c : s[row]) EXPECT_TRUE(c.fg < 0 && c.bg < 0) << "colour at row " << row;
    EXPECT_FALSE(s[3][4].bold);  // border 07
    EXPECT_TRUE(s[5][6].bold);   // text 0F
    EXPECT_TRUE(s[0][1].reverse);  // the demo's bar, 70
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("screen demo: quit"));
    EXPECT_EQ(tmux.last_status(), 0);
    EXPECT_EQ(tmux.flags(), "0 1");
}

// Stopped and continued, interrupted, terminated, hung up, or ended by any
// other signal whose default is to end it: the terminal is handed back every
// time, mouse reporting included.
TEST_F(ScreenTty, SignalsRestoreTheTerminal) {
    Tmux tmux("signals");
    ASSERT_TRUE(tmux.started());
    tmux.line(DEMO);
    ASSERT_TRUE(tmux.wait_for("Step 1:"));
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    Screen before = tmux.screen();
    EXPECT_EQ(tmux.mouse_flags(), "1 1");
    tmux.keys({"C-z"});
    ASSERT_TRUE(tmux.wait_for("Stopped"));
    EXPECT_EQ(tmux.flags(), "0 1");
    EXPECT_EQ(tmux.mouse_flags(), "0 0");
    tmux.line("fg");
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    EXPECT_EQ(tmux.flags().substr(0, 1), "1");
    EXPECT_EQ(tmux.mouse_flags(), "1 1");
    Screen again = tmux.screen();
    for (int row = 0; row < 25; row++) EXPECT_EQ(row_text(again, row), row_text(before, row)) << row;
    // A stop it cannot catch: the shell writes over the page meanwhile, and
    // the continue draws it again with the program's modes.
    pid_t stopped = tmux.child();
    ASSERT_GT(stopped, 0);
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    ASSERT_TRUE(tmux.wait_for("Stopped"));
    tmux.line("fg");
    // The shell's lines stay on the page until it is drawn again.
    auto same_page = [&] {
        Screen now = tmux.screen();
        for (int row = 0; row < 25; row++)
            if (row_text(now, row) != row_text(before, row)) return false;
        return true;
    };
    bool drawn = false;
    for (int i = 0; i < 500 && !(drawn = same_page()); i++) usleep(10000);
    EXPECT_TRUE(drawn) << tmux.plain();
    EXPECT_EQ(tmux.flags().substr(0, 1), "1");
    tmux.keys({"C-c"});
    ASSERT_TRUE(tmux.wait_for("$ "));
    EXPECT_EQ(tmux.last_status(), 128 + SIGINT);
    EXPECT_EQ(tmux.flags(), "0 1");
    EXPECT_EQ(tmux.mouse_flags(), "0 0");

    for (int sig : {SIGTERM, SIGHUP, SIGPIPE, SIGUSR1}) {
        tmux.line("clear");
        tmux.line(DEMO);
        ASSERT_TRUE(tmux.wait_for("Step 1:"));
        pid_t pid = tmux.child();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, sig), 0);
        ASSERT_TRUE(tmux.wait_for("$ "));
        EXPECT_EQ(tmux.last_status(), 128 + sig) << sig;
        EXPECT_EQ(tmux.flags(), "0 1") << sig;
        EXPECT_EQ(tmux.mouse_flags(), "0 0") << sig;
    }
}

// 80x24 shows the notice until the terminal is enlarged; Esc on it quits.
TEST_F(ScreenTty, SmallTerminalNotice) {
    Tmux tmux("small", 24);
    ASSERT_TRUE(tmux.started());
    tmux.line(DEMO);
    ASSERT_TRUE(tmux.wait_for("The terminal is 80x24; this program needs 80x25."));
    EXPECT_NE(tmux.plain().find("press Esc to quit"), std::string::npos);
    tmux.cmd({"resize-window", "-t", "0", "-x", "80", "-y", "25"});
    ASSERT_TRUE(tmux.wait_for("Step 1:"));
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    tmux.cmd({"resize-window", "-t", "0", "-x", "79", "-y", "25"});
    ASSERT_TRUE(tmux.wait_for("The terminal is 79x25; this program needs 80x25."));
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("Quit: the terminal is smaller than 80x25"));
    EXPECT_EQ(tmux.last_status(), 1);
    EXPECT_EQ(tmux.flags(), "0 1");
}

// An SGR mouse report: button code b at the terminal's 0-based cell (col, row).
std::string sgr_mouse(int b, int col, int row, bool press) {
    return "\x1b[<" + std::to_string(b) + ";" + std::to_string(col + 1) + ";" + std::to_string(row + 1) +
           (press ? "M" : "m");
}

// On a terminal larger than the page, the page sits in its middle and the
// rest stays blank; a resize moves it to the new middle.
TEST_F(ScreenTty, PageCentredOnALargerTerminal) {
    Tmux tmux("centred");
    ASSERT_TRUE(tmux.started());
    tmux.resize(121, 32);  // page at (20, 3); the odd cells go right and down
    tmux.line("clear; " + DEMO);
    ASSERT_TRUE(tmux.wait_for("Step 1:"));
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    Screen s = tmux.screen();
    expect_spots(s, alpha_spots, false, "centred", 20, 3);
    EXPECT_EQ(row_text(s, 3 + 24, 20, 8), " Step 2:");
    for (int row : {0, 1, 2, 28, 29, 30, 31})
        EXPECT_EQ(row_text(s, row).find_first_not_of(' '), std::string::npos) << "row " << row;
    for (int row = 3; row < 28; row++) {
        EXPECT_EQ(row_text(s, row, 0, 20), std::string(20, ' ')) << "row " << row;
        EXPECT_EQ(row_text(s, row, 100, 21), std::string(21, ' ')) << "row " << row;
    }
    tmux.resize(100, 27);  // page at (10, 1)
    std::string moved;
    bool arrived = false;
    for (int i = 0; i < 500 && !arrived; i++) {
        Screen now = tmux.screen();
        arrived = now.size() > 4 && row_text(now, 4, 14, 2) == "╔═" && row_text(now, 25, 10, 8) == " Step 2:";
        if (!arrived) usleep(10000);
    }
    EXPECT_TRUE(arrived) << tmux.plain();
    expect_spots(tmux.screen(), alpha_spots, false, "moved", 10, 1);
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("screen demo: quit"));
    EXPECT_EQ(tmux.flags(), "0 1");
}

// A page that follows the terminal: as large as the terminal, and again after
// a change of size; never smaller than 80x25 (the notice below that).
TEST_F(ScreenTty, PageFollowsTheTerminal) {
    Tmux tmux("follow");
    ASSERT_TRUE(tmux.started());
    tmux.resize(132, 43);
    tmux.line("clear; " + DEMO + " --follow");
    ASSERT_TRUE(tmux.wait_for("page 132x43"));
    Screen s = tmux.screen();
    ASSERT_EQ(s.size(), 43u);
    EXPECT_EQ(row_text(s, 42, 0, 8), " Step 1:");
    EXPECT_EQ(row_text(s, 0, 0, 21), " helpkit screen demo ");
    EXPECT_EQ(s[41][131].glyph, "\u2592") << "the background reaches the last column";
    tmux.resize(100, 30);
    ASSERT_TRUE(tmux.wait_for("page 100x30"));
    EXPECT_EQ(row_text(tmux.screen(), 29, 0, 8), " Step 1:");
    tmux.resize(70, 20);
    ASSERT_TRUE(tmux.wait_for("needs 80x25"));
    tmux.resize(90, 26);
    ASSERT_TRUE(tmux.wait_for("page 90x26"));
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("screen demo: quit"));
    EXPECT_EQ(tmux.flags(), "0 1");
}

// The mouse in SGR reports, on a terminal so wide that the page's right half
// lies past column 223: the demo shows page cells. A press beside the page is
// no press on it.
TEST_F(ScreenTty, MouseReportsArriveInPageCells) {
    Tmux tmux("mouse");
    ASSERT_TRUE(tmux.started());
    tmux.resize(400, 27);  // page at (160, 1): its column 79 is the terminal's 239
    tmux.line("clear; " + DEMO);
    ASSERT_TRUE(tmux.wait_for("Step 1:"));
    EXPECT_EQ(tmux.mouse_flags(), "1 1");
    // Waiting for a key or a click with the mouse on, it sleeps: no wake-up
    // while nothing arrives.
    const pid_t demo = tmux.child();
    ASSERT_GT(demo, 0);
    const long before = voluntary_switches(demo);
    usleep(500000);
    EXPECT_EQ(voluntary_switches(demo), before) << "the idle demo woke up";
    tmux.send_bytes(sgr_mouse(0, 239, 25, true));
    ASSERT_TRUE(tmux.wait_for("Mouse: left held at 79,24"));
    tmux.send_bytes(sgr_mouse(0, 239, 25, false));
    ASSERT_TRUE(tmux.wait_for("Mouse: left up at 79,24"));
    tmux.send_bytes(sgr_mouse(2, 163, 5, true) + sgr_mouse(2, 163, 5, false));
    ASSERT_TRUE(tmux.wait_for("Mouse: right up at 3,4"));
    // In one read: a left click in the margin, then a wheel notch on the page.
    // The wheel is given out before the buttons, so a click that counted
    // would be the last event shown.
    tmux.send_bytes(sgr_mouse(0, 10, 10, true) + sgr_mouse(0, 10, 10, false) + sgr_mouse(65, 200, 7, true));
    ASSERT_TRUE(tmux.wait_for("Mouse: wheel down at 40,6"));
    tmux.send_bytes(sgr_mouse(64, 160, 1, true));
    ASSERT_TRUE(tmux.wait_for("Mouse: wheel up at 0,0"));
    // The older report form of a terminal that cannot send SGR, past column
    // 95: raw bytes of 80h and above after "ESC [ M", never an Esc.
    tmux.send_bytes("\x1b[M \xc4&");
    ASSERT_TRUE(tmux.wait_for("Mouse: left held at 3,4"));
    tmux.send_bytes("\x1b[M#\xc4&");
    ASSERT_TRUE(tmux.wait_for("Mouse: left up at 3,4"));
    // One cut short after a byte of 80h (the rest never comes) is dropped.
    tmux.send_bytes("\x1b[M \xe0");
    usleep(200000);
    tmux.keys({"Enter"});
    ASSERT_TRUE(tmux.wait_for("Step 2:"));
    EXPECT_NE(tmux.plain().find("Step 2:"), std::string::npos) << "mouse events are no keys";
    tmux.keys({"Escape"});
    ASSERT_TRUE(tmux.wait_for("screen demo: quit"));
    EXPECT_EQ(tmux.flags(), "0 1");
    EXPECT_EQ(tmux.mouse_flags(), "0 0");
}

// Without a controlling terminal the demo says so and fails.
TEST_F(ScreenTty, NoTerminal) {
    test_files::RunResult r = test_files::run_program(work_.path, DEMO, {});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "screen demo: before the windows\n");
    EXPECT_EQ(r.err, std::string(TTY_NO_TERMINAL) + "\n");
}

// Terminal types the page cannot be shown on, one that terminfo does not know
// and one that cannot move its cursor: refused with the reason, status 1, and
// nothing sent to the terminal.
TEST_F(ScreenTty, TerminalTypesThatCannotShowThePage) {
    const struct {
        std::string term, reason;
    } cases[] = {
        {"dumb", "The terminal type \"dumb\" cannot move the cursor; the full-screen display cannot start\n"},
        {"no-such-terminal",
         "The terminal type \"no-such-terminal\" is not known; the full-screen display cannot start\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.term);
        Tmux tmux("refused-" + c.term);
        ASSERT_TRUE(tmux.started());
        const std::string err = work_.path + "/" + c.term + ".err";
        tmux.line("TERM=" + c.term + " " + DEMO + " 2>" + err);
        ASSERT_TRUE(tmux.wait_for("screen demo: before the windows"));
        EXPECT_EQ(tmux.last_status(), 1);
        EXPECT_EQ(test_files::read_file(err), c.reason);
        EXPECT_EQ(tmux.plain().find("Step 1:"), std::string::npos);
        EXPECT_EQ(tmux.flags(), "0 1");
    }
}

}  // namespace
