// A question over the card before the viewer does something a deck asks for
// (runs a program, writes a file): a title, the lines that say what is to be
// done, and what "y" does and what any other key (or a click) does instead.
// The window closes at the answer.
// Calls: the window table, the viewer's host interface and the shared drawing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cardview/view_window.h"

struct Question {
    std::string title;
    std::vector<std::string> lines;      // the window's text
    std::function<void(ViewHost &)> yes; // after "y"
    std::function<void(ViewHost &)> no;  // after any other key, or a click
};

extern const ViewWindowMode QUESTION_WINDOW;

void question_window_open(ViewHost &host, Question question);

// The question open, else null.
const Question *question_window_of(const ViewWindow &window);
