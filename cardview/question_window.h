// A question over the card before the viewer does something a deck asks for
// (runs a program, writes a file): a title, the lines that say what is to be
// done, and what "y" does and what any other key (or a click) does instead.
// Nothing of it is cut: every line wraps at the window's edge, and a question
// taller than the page scrolls, "y" answering only once its last line shows.
// The window closes at the answer.
// Calls: the window table, the viewer's host interface and the shared drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cardview/view_window.h"

struct Question {
    std::string title;
    // The window's text. A line that begins with a blank holds a value (a
    // path, a program line): it wraps at exactly the window's edge, every
    // byte kept, each part indented as the line is. The other lines wrap at
    // blanks.
    std::vector<std::string> lines;
    std::function<void(ViewHost &)> yes;  // after "y"
    std::function<void(ViewHost &)> no;   // after any other key, or a click
};

extern const ViewWindowMode QUESTION_WINDOW;

void question_window_open(ViewHost &host, Question question);

// The question open, else null.
const Question *question_window_of(const ViewWindow &window);

// The question's lines wrapped to `width` cells.
std::vector<std::string> question_window_wrap(const std::vector<std::string> &lines, size_t width);
