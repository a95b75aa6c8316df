// The viewer and the window open over the card, with a window kind of the
// test's own: a new window closes the one open (its close function once), the
// keys and the mouse go to the window and not to the card, a window may
// close itself and open another in its key (its state lasting through the
// call), the status line is cleared first, and the pop-up hot key closes the
// viewer unless the window takes the key as text.
#include "cardview/view_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cardview/view_host.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "tests/cardview/cardview_fixture.h"

namespace {

// What the test's windows were asked to do, in order.
std::vector<std::string> calls;

struct Probe {
    std::string name;
    std::string typed;
};

Probe &probe(const ViewWindow &w);

void probe_open(ViewHost &host, const std::string &name, bool takes_text);

void probe_key(ViewWindow &w, ViewHost &host, uint16_t key) {
    Probe &p = probe(w);
    calls.push_back(p.name + " key");
    if (key == KEY_ENTER) {  // closes itself and opens the next
        host.close();
        p.typed += "!";  // the state is still there
        probe_open(host, p.name + "+", false);
        return;
    }
    p.typed += static_cast<char>(key & 0xFF);
}

void probe_mouse(ViewWindow &w, ViewHost &, uint16_t event, int col, int row) {
    calls.push_back(probe(w).name + " mouse " + std::to_string(event) + " " + std::to_string(col) + "," +
                    std::to_string(row));
}

void probe_draw(const ViewWindow &, const ViewLook &) {}
ViewRow probe_last_row(const ViewWindow &) { return {}; }
void probe_close(ViewWindow &w, ViewHost &) { calls.push_back(probe(w).name + " close"); }

const ViewWindowMode PROBE = {"probe", false, probe_key, probe_mouse, probe_draw, probe_last_row, probe_close};
const ViewWindowMode TEXT_PROBE = {"text probe", true, probe_key, probe_mouse, probe_draw, probe_last_row,
                                   probe_close};

Probe &probe(const ViewWindow &w) {
    Probe *p = view_window_state<Probe>(w, PROBE);
    return p ? *p : *view_window_state<Probe>(w, TEXT_PROBE);
}

void probe_open(ViewHost &host, const std::string &name, bool takes_text) {
    host.open({takes_text ? &TEXT_PROBE : &PROBE, std::make_shared<Probe>(Probe{name, ""})});
}

struct ViewWindowTest : ::testing::Test, fixture::ViewerOn {
    void SetUp() override {
        calls.clear();
        ASSERT_NO_FATAL_FAILURE(open("#card one\n!two!a! !two!b!\n#end\n#card two\nTwo.\n#end\n"));
    }
};

TEST_F(ViewWindowTest, ANewWindowClosesTheOneOpen) {
    probe_open(*viewer_host(v), "first", false);
    probe_open(*viewer_host(v), "second", false);
    EXPECT_EQ(calls, std::vector<std::string>{"first close"});
    viewer_close(v);
    viewer_close(v);  // nothing open: nothing more
    EXPECT_EQ(calls, (std::vector<std::string>{"first close", "second close"}));
    EXPECT_EQ(v.window.mode, nullptr);
    EXPECT_EQ(view_window_state<Probe>(v.window, PROBE), nullptr);
}

TEST_F(ViewWindowTest, KeysAndMouseGoToTheWindow) {
    probe_open(*viewer_host(v), "w", false);
    std::shared_ptr<void> state = v.window.state;
    v.status = "old";
    keys({KEY_TAB, key_for_char('x')});
    EXPECT_EQ(viewer_place(v).selected, 0);  // Tab did not move the card's selection
    EXPECT_EQ(v.status, "");
    EXPECT_EQ(probe(v.window).typed, "\tx");
    viewer_mouse(v, MOUSE_LEFT_UP, 3, 4);  // neither a press nor the wheel: dropped
    viewer_mouse(v, MOUSE_LEFT_DOWN, 3, 4);
    viewer_mouse(v, MOUSE_WHEEL_DOWN, 5, 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"w key", "w key", "w mouse 65281 3,4", "w mouse 65408 5,6"}));
    EXPECT_EQ(v.card.number, 0);
    // Enter: the window closes itself and opens the next one.
    keys({KEY_ENTER});
    EXPECT_EQ(probe(v.window).name, "w+");
    EXPECT_EQ(static_cast<Probe *>(state.get())->typed, "\tx!");
    EXPECT_EQ(calls.back(), "w close");
}

TEST(ViewWindowHotKey, TheHotKeyClosesTheViewerUnlessTheWindowTakesText) {
    fixture::ViewerOn on;
    on.settings.hotkey_scan = 0x1E;  // "a" alone
    on.settings.hotkey_mask = 0;
    ASSERT_NO_FATAL_FAILURE(on.open("#card one\nText.\n#end\n"));
    probe_open(*viewer_host(on.v), "text", true);
    on.keys({key_for_char('a')});
    EXPECT_FALSE(on.v.quit);
    EXPECT_EQ(probe(on.v.window).typed, "a");
    probe_open(*viewer_host(on.v), "keys", false);
    on.keys({key_for_char('a')});
    EXPECT_TRUE(on.v.quit);
    EXPECT_EQ(probe(on.v.window).typed, "");
}

}  // namespace
