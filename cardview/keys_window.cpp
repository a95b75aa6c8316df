// The key list over the card.
// Calls: the window table, the viewer's host interface, the key table and
// the shared drawing.
#include "cardview/keys_window.h"

#include <string>
#include <vector>

#include "cardview/key_table.h"
#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/mouse.h"

namespace {

void keys_key(ViewWindow &, ViewHost &host, uint16_t) { host.close(); }

void keys_mouse(ViewWindow &, ViewHost &host, uint16_t event, int, int) {
    if (event == MOUSE_LEFT_DOWN) host.close();
}

void keys_draw(const ViewWindow &, const ViewLook &look) {
    std::vector<std::string> lines = key_table_help();
    lines.push_back("");
    lines.push_back("Press any key to go back to the card.");
    paint_box(look, " Keys ", lines);
}

ViewRow keys_last_row(const ViewWindow &) { return {}; }

void keys_close(ViewWindow &, ViewHost &) {}

}  // namespace

const ViewWindowMode KEYS_WINDOW = {"keys", false, keys_key, keys_mouse, keys_draw, keys_last_row, keys_close};

void keys_window_open(ViewHost &host) { host.open({&KEYS_WINDOW, nullptr}); }
