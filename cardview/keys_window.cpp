// The key list over the card.
// Calls: the window table, the viewer's host interface and the shared drawing.
#include "cardview/keys_window.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"

namespace {

void keys_draw(const ViewWindow &window, const ViewLook &look) {
    std::vector<std::string> lines = *view_window_state<std::vector<std::string>>(window, KEYS_WINDOW);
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

void keys_window_open(ViewHost &host, std::vector<std::string> lines) {
    host.open({&KEYS_WINDOW, std::make_shared<std::vector<std::string>>(std::move(lines))});
}
