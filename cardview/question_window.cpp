// A question over the card.
// Calls: the window table, the viewer's host interface and the shared drawing.
#include "cardview/question_window.h"

#include <algorithm>
#include <memory>

#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
#include "screen/region.h"

namespace {

struct QuestionState {
    Question question;
    int top = 0;  // the first wrapped line shown
};

// The question as it fits the page: its lines wrapped to the widest the page
// allows, and the rows of them shown (the last row stays the status line's).
struct QuestionFit {
    std::vector<std::string> lines;
    int rows = 0;
};

QuestionFit question_fit(const Question &q) {
    QuestionFit fit;
    const int width = std::max(page_cols() - 4, 8);
    fit.lines = question_window_wrap(q.lines, static_cast<size_t>(width));
    fit.rows = std::min(static_cast<int>(fit.lines.size()), std::max(1, page_rows() - 3));
    return fit;
}

int question_max_top(const QuestionFit &fit) { return static_cast<int>(fit.lines.size()) - fit.rows; }

QuestionState &question_state(const ViewWindow &window) {
    return *view_window_state<QuestionState>(window, QUESTION_WINDOW);
}

// A value line cut at exactly `width`, each part with the line's indent.
void question_wrap_value(const std::string &line, size_t width, std::vector<std::string> &out) {
    const size_t indent = std::min(line.find_first_not_of(' '), width / 2);
    const std::string lead(indent, ' ');
    const size_t step = width - indent;
    for (size_t at = indent; at < line.size(); at += step) out.push_back(lead + line.substr(at, step));
}

// Scrolls a question taller than the page; false for a key that answers.
bool question_scroll(QuestionState &s, const QuestionFit &fit, uint16_t key) {
    if (question_max_top(fit) <= 0) return false;
    int top = s.top;
    switch (key) {
    case KEY_UP: --top; break;
    case KEY_DOWN: ++top; break;
    case KEY_PGUP: top -= fit.rows; break;
    case KEY_PGDN:
    case KEY_SPACE: top += fit.rows; break;
    case KEY_HOME: top = 0; break;
    case KEY_END: top = question_max_top(fit); break;
    default: return false;
    }
    s.top = std::clamp(top, 0, question_max_top(fit));
    return true;
}

// The answer: the window closes first, so that what follows (a notice, the
// status line) shows over the card. A "y" while the end of the question is
// not on the page yet shows the next part instead: nobody answers what they
// could not read.
void question_key(ViewWindow &window, ViewHost &host, uint16_t key) {
    QuestionState &s = question_state(window);
    const QuestionFit fit = question_fit(s.question);
    if (question_scroll(s, fit, key)) return;
    const bool yes = (key & 0xFF) == 'y';
    if (yes && s.top < question_max_top(fit)) {
        s.top = std::min(s.top + fit.rows, question_max_top(fit));
        return;
    }
    const Question &q = s.question;
    host.close();
    const std::function<void(ViewHost &)> &answer = yes ? q.yes : q.no;
    if (answer) answer(host);
}

void question_mouse(ViewWindow &window, ViewHost &host, uint16_t event, int, int) {
    QuestionState &s = question_state(window);
    if (event == MOUSE_WHEEL_UP || event == MOUSE_WHEEL_DOWN) {
        const QuestionFit fit = question_fit(s.question);
        if (question_max_top(fit) > 0)
            s.top = std::clamp(s.top + (event == MOUSE_WHEEL_UP ? -VIEW_WHEEL_LINES : VIEW_WHEEL_LINES), 0,
                               question_max_top(fit));
        return;
    }
    if (event == MOUSE_LEFT_DOWN) question_key(window, host, 0);  // anything but "y" does not
}

void question_draw(const ViewWindow &window, const ViewLook &look) {
    const QuestionState &s = question_state(window);
    const QuestionFit fit = question_fit(s.question);
    const int top = std::clamp(s.top, 0, std::max(0, question_max_top(fit)));
    const std::vector<std::string> shown(fit.lines.begin() + top, fit.lines.begin() + top + fit.rows);
    paint_box(look, s.question.title.c_str(), shown);
    // The answer is typed after the last line, the question.
    if (!shown.empty() && top == std::max(0, question_max_top(fit)))
        paint_focus(std::min(1 + static_cast<int>(shown.back().size()), static_cast<int>(region.width) - 1),
                    std::min(static_cast<int>(shown.size()), static_cast<int>(region.height)) - 1);
}

ViewRow question_last_row(const ViewWindow &window) {
    const QuestionState &s = question_state(window);
    if (question_max_top(question_fit(s.question)) <= 0) return {};
    return {" The question goes on: Up Down PgUp PgDn Home End scroll it", false};
}

}  // namespace

std::vector<std::string> question_window_wrap(const std::vector<std::string> &lines, size_t width) {
    std::vector<std::string> out;
    for (const std::string &line : lines) {
        if (line.size() <= width) out.push_back(line);
        else if (line[0] == ' ') question_wrap_value(line, width, out);
        else
            for (const std::string &part : paint_split(line, width)) out.push_back(part);
    }
    return out;
}

const ViewWindowMode QUESTION_WINDOW = {
    .name = "question",
    .takes_text = false,
    .key = question_key,
    .mouse = question_mouse,
    .draw = question_draw,
    .last_row = question_last_row,
    .close = view_window_no_close,
};

void question_window_open(ViewHost &host, Question question) {
    host.open({&QUESTION_WINDOW, std::make_shared<QuestionState>(QuestionState{std::move(question), 0})});
}

const Question *question_window_of(const ViewWindow &window) {
    const QuestionState *s = view_window_state<QuestionState>(window, QUESTION_WINDOW);
    return s ? &s->question : nullptr;
}
