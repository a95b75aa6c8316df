// The key list over the card.
// Calls: the window table, the viewer's host interface, the key table and
// the shared drawing.
#include "cardview/keys_window.h"

#include <string>
#include <vector>

#include "cardview/key_table.h"
#include "cardview/view_host.h"
#include "cardview/view_paint.h"

namespace {

void keys_draw(const ViewWindow &, const ViewLook &look) {
    std::vector<std::string> lines = key_table_help();
    lines.push_back("");
    lines.push_back("Press any key to go back to the card.");
    paint_box(look, " Keys ", lines);
}

}  // namespace

const ViewWindowMode KEYS_WINDOW = {
    .name = "keys",
    .takes_text = false,
    .key = view_host_close_at_key,
    .mouse = view_host_close_at_click,
    .draw = keys_draw,
    .last_row = view_window_no_row,
    .close = view_window_no_close,
};

void keys_window_open(ViewHost &host) { host.open({&KEYS_WINDOW, nullptr}); }
