// A question over the card.
// Calls: the window table, the viewer's host interface and the shared drawing.
#include "cardview/question_window.h"

#include <algorithm>
#include <memory>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/mouse.h"
#include "screen/region.h"

namespace {

// The answer: the window closes first, so that what follows (a notice, the
// status line) shows over the card.
void question_key(ViewWindow &window, ViewHost &host, uint16_t key) {
    const Question &q = *view_window_state<Question>(window, QUESTION_WINDOW);
    host.close();
    const std::function<void(ViewHost &)> &answer = (key & 0xFF) == 'y' ? q.yes : q.no;
    if (answer) answer(host);
}

void question_mouse(ViewWindow &window, ViewHost &host, uint16_t event, int, int) {
    if (event == MOUSE_LEFT_DOWN) question_key(window, host, 0);  // anything but "y" does not
}

void question_draw(const ViewWindow &window, const ViewLook &look) {
    const Question &q = *view_window_state<Question>(window, QUESTION_WINDOW);
    paint_box(look, q.title.c_str(), q.lines);
    // The answer is typed after the last line, the question.
    if (!q.lines.empty())
        paint_focus(std::min(1 + static_cast<int>(q.lines.back().size()), static_cast<int>(region.width) - 1),
                    std::min(static_cast<int>(q.lines.size()), static_cast<int>(region.height)) - 1);
}

}  // namespace

const ViewWindowMode QUESTION_WINDOW = {
    .name = "question",
    .takes_text = false,
    .key = question_key,
    .mouse = question_mouse,
    .draw = question_draw,
    .last_row = view_window_no_row,
    .close = view_window_no_close,
};

void question_window_open(ViewHost &host, Question question) {
    host.open({&QUESTION_WINDOW, std::make_shared<Question>(std::move(question))});
}

const Question *question_window_of(const ViewWindow &window) {
    return view_window_state<Question>(window, QUESTION_WINDOW);
}
