// The dialog tests' fixture (see viewcfg_dialogs_test.h).
#include "tests/viewcfg/viewcfg_dialogs_test.h"

#include "screen/platform.h"

// Supplies the dialog tests with scripted keys and reads back characters and attributes from the
// pages kept at each key read. A test queues keys once the screen is open, runs the code that
// reads them, then inspects a page by its read number. The backend must be in place before the
// screen is built and may be detached only after it is closed.
uint16_t dialog_key_for(char ch) {
    // Scan codes of the US layout for the characters the tests type.
    static const char row_q[] = "qwertyuiop";  // 10h..19h
    static const char row_a[] = "asdfghjkl";   // 1Eh..26h
    static const char row_z[] = "zxcvbnm";     // 2Ch..32h
    static const char digits[] = "1234567890"; // 02h..0Bh
    char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    // Keeps the typed case in the low byte while the lookup uses the lower-case letter: 'A' gives
    // 0x1E41, 'a' gives 0x1E61.
    auto word = [ch](int scan) { return static_cast<uint16_t>((scan << 8) | static_cast<uint8_t>(ch)); };
    for (int i = 0; row_q[i]; ++i) if (row_q[i] == lower) return word(0x10 + i);
    for (int i = 0; row_a[i]; ++i) if (row_a[i] == lower) return word(0x1E + i);
    for (int i = 0; row_z[i]; ++i) if (row_z[i] == lower) return word(0x2C + i);
    for (int i = 0; digits[i]; ++i) if (digits[i] == ch) return word(0x02 + i);
    switch (ch) {
    case ' ': return 0x3920;
    case '-': return 0x0C2D;
    case '_': return 0x0C5F;
    case '.': return 0x342E;
    case '!': return 0x0221;
    case '~': return 0x297E;
    // Characters outside the tables get scan code 0, so '+' gives 0x002B.
    default: return word(0);
    }
}

void DialogScreen::open_screen() {
    headless_reset();
    platform_set_backend(&screen);
    win_init();
    screen.keys.clear();
    screen.keys.push_back(KEY_ENTER);  // closes the opening notice
    edit_build_screen(session);
    // Drops the pages kept while the notice was closed, so that read 0 is the test's own first
    // key.
    screen.pages.clear();
}

// Queued keys and kept pages are lost here, so read numbers start again at 0.
void DialogScreen::reopen_screen() {
    edit_close_screen(session);
    open_screen();
}

void DialogScreen::TearDown() {
    edit_close_screen(session);
    platform_set_backend(nullptr);
}

std::string DialogScreen::text(int read, int col, int row, int count) const {
    std::vector<uint8_t> now;
    if (read < 0) now = headless_page();
    // An unread number throws through at() instead of giving a stale page.
    const std::vector<uint8_t> &page = read < 0 ? now : screen.pages.at(read);
    std::string out;
    // Each cell is a character byte followed by its attribute, so column 3 lies at bytes 6 and 7
    // of its row.
    for (int i = 0; i < count; ++i) out += static_cast<char>(page.at(row * SCREEN_ROW_BYTES + 2 * (col + i)));
    return out;
}

uint8_t DialogScreen::attr(int read, int col, int row) const {
    if (read < 0) return headless_attr(col, row);
    return screen.pages.at(read).at(row * SCREEN_ROW_BYTES + 2 * col + 1);
}

// Stops at the first differing cell; a count of 0 gives true.
bool DialogScreen::attrs_are(int read, int col, int row, int count, uint8_t a) const {
    for (int i = 0; i < count; ++i)
        if (attr(read, col + i, row) != a) return false;
    return true;
}
