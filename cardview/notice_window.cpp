// The notice over the card.
// Calls: the window table, the viewer's host interface and the shared drawing.
#include "cardview/notice_window.h"

#include <memory>
#include <vector>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/mouse.h"
#include "screen/platform.h"

namespace {

struct NoticeState {
    std::string text;
};

void notice_key(ViewWindow &, ViewHost &host, uint16_t) { host.close(); }

void notice_mouse(ViewWindow &, ViewHost &host, uint16_t event, int, int) {
    if (event == MOUSE_LEFT_DOWN) host.close();
}

void notice_draw(const ViewWindow &window, const ViewLook &look) {
    const NoticeState *n = view_window_state<NoticeState>(window, NOTICE_WINDOW);
    std::vector<std::string> lines = paint_split(n->text, SCREEN_COLS - 8);
    lines.push_back("");
    lines.push_back("Press any key.");
    paint_box(look, " Notice ", lines);
}

ViewRow notice_last_row(const ViewWindow &) { return {}; }

void notice_close(ViewWindow &, ViewHost &) {}

}  // namespace

const ViewWindowMode NOTICE_WINDOW = {"notice", false, notice_key, notice_mouse, notice_draw, notice_last_row,
                                      notice_close};

void notice_window_open(ViewHost &host, ViewWindow &open, const std::string &text) {
    NoticeState *n = view_window_state<NoticeState>(open, NOTICE_WINDOW);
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
