// The notice over the card.
// Calls: the window table, the viewer's host interface and the shared drawing.
#include "cardview/notice_window.h"

#include <memory>
#include <vector>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/platform.h"

namespace {

// Shows a text in a box over the card and gathers further texts in the same box while it is open.
// The text lives in the window's state and is wrapped afresh at each draw, so text joined to an
// open notice appears at the next draw without a new window.
struct NoticeState {
    std::string text;
};

void notice_draw(const ViewWindow &window, const ViewLook &look) {
    const NoticeState *n = view_window_state<NoticeState>(window, NOTICE_WINDOW);
    std::vector<std::string> lines = paint_split(n->text, SCREEN_COLS - 8);
    lines.push_back("");
    lines.push_back("Press any key.");
    paint_box(look, " Notice ", lines);
}

}  // namespace

const ViewWindowMode NOTICE_WINDOW = {
    .name = "notice",
    .takes_text = false,
    .key = view_host_close_at_key,
    .mouse = view_host_close_at_click,
    .draw = notice_draw,
    .last_row = view_window_no_row,
    .close = view_window_no_close,
};

void notice_window_open(ViewHost &host, ViewWindow &open, const std::string &text) {
    NoticeState *n = view_window_state<NoticeState>(open, NOTICE_WINDOW);
    // The state is null when the open window is of another kind; then a new notice is opened.
    if (n && !n->text.empty()) {
        n->text += "\n\n" + text;
        return;
    }
    host.open({&NOTICE_WINDOW, std::make_shared<NoticeState>(NoticeState{text})});
}

std::string notice_window_text(const ViewWindow &window) {
    const NoticeState *n = view_window_state<NoticeState>(window, NOTICE_WINDOW);
    return n ? n->text : "";
}
