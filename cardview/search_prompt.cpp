// The search prompt.
// Calls: the window table, the viewer's host interface, the search kept and
// the text search.
#include "cardview/search_prompt.h"

#include <memory>
#include <utility>
#include <vector>

#include "cardview/view_host.h"
#include "cardview/view_search.h"
#include "screen/keyboard.h"

namespace {

SearchPrompt &prompt_state(const ViewWindow &window) {
    return *view_window_state<SearchPrompt>(window, SEARCH_PROMPT);
}

void prompt_restore_place(ViewHost &host, const SearchPrompt &p) {
    ViewPlace &place = host.place();
    place.top = p.start.top;
    place.left = p.start.left;
    place.selected = p.start.selected;
}

// While typing: the first match at or after the start's top line (else the
// last before it) is shown; no match: back at the start.
void prompt_preview(ViewHost &host, const SearchPrompt &p) {
    prompt_restore_place(host, p);
    const ViewSearch &s = host.search();
    const std::vector<std::pair<int, int>> &marks = s.marks;
    if (marks.empty()) return;
    const std::pair<int, int> *shown = &marks.back();
    for (const auto &m : marks)
        if (m.first >= p.start.top) {
            shown = &m;
            break;
        }
    host.show(shown->first, shown->second, static_cast<int>(s.mark_len));
}

void prompt_enter(ViewHost &host, const SearchPrompt &p) {
    ViewSearch &s = host.search();
    std::string typed = p.typed;
    search_fold(typed);
    if (typed.empty()) typed = p.old_pattern;  // an empty prompt repeats the search kept
    s.pattern = typed;
    s.have_match = false;
    prompt_restore_place(host, p);
    const int top = p.start.top;
    host.close();
    if (s.pattern.empty()) return;
    view_search_from(host, SearchMatch{host.card().number, top, 0}, true, true);
}

void prompt_escape(ViewHost &host, const SearchPrompt &p) {
    ViewSearch &s = host.search();
    prompt_restore_place(host, p);
    s.pattern = p.old_pattern;
    s.have_match = p.old_have_match;
    s.match = p.old_match;
    host.close();
}

void prompt_key(ViewWindow &window, ViewHost &host, uint16_t key) {
    SearchPrompt &p = prompt_state(window);
    switch (key) {
    case KEY_ENTER: prompt_enter(host, p); return;
    case KEY_ESC: prompt_escape(host, p); return;
    case KEY_BACKSPACE:
        if (p.typed.empty()) {
            prompt_escape(host, p);
            return;
        }
        p.typed.pop_back();
        break;
    default: {
        const uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c < 0x20 || c == 0x7F || p.typed.size() >= SEARCH_PATTERN_MAX) return;
        p.typed.push_back(static_cast<char>(c));
        break;
    }
    }
    ViewSearch &s = host.search();
    s.shown = p.typed;
    search_fold(s.shown);
    view_search_mark(s, host.card().lines);
    prompt_preview(host, p);
}

// The mouse does nothing while the prompt is open.
void prompt_mouse(ViewWindow &, ViewHost &, uint16_t, int, int) {}

// Nothing over the card: the highlight is the card's, the prompt the last row's.
void prompt_draw(const ViewWindow &, const ViewLook &) {}

ViewRow prompt_last_row(const ViewWindow &window) { return {"/" + prompt_state(window).typed, true}; }

// The highlight goes back to the search kept.
void prompt_close(ViewWindow &, ViewHost &host) {
    ViewSearch &s = host.search();
    s.shown = s.pattern;
    view_search_mark(s, host.card().lines);
}

}  // namespace

const ViewWindowMode SEARCH_PROMPT = {
    .name = "search prompt",
    .takes_text = true,
    .key = prompt_key,
    .mouse = prompt_mouse,
    .draw = prompt_draw,
    .last_row = prompt_last_row,
    .close = prompt_close,
};

void search_prompt_open(ViewHost &host) {
    ViewSearch &s = host.search();
    auto p = std::make_shared<SearchPrompt>();
    p->start = host.place();
    p->old_pattern = s.pattern;
    p->old_have_match = s.have_match;
    p->old_match = s.match;
    host.open({&SEARCH_PROMPT, p});
    s.shown.clear();
    view_search_mark(s, host.card().lines);
}

const SearchPrompt *search_prompt_of(const ViewWindow &window) {
    return view_window_state<SearchPrompt>(window, SEARCH_PROMPT);
}
