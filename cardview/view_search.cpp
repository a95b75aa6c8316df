// The viewer's text search.
// Calls: the viewer and the text search.
#include "cardview/view_search.h"

#include "cardview/viewer.h"
#include "screen/keyboard.h"

const char *const SEARCH_WRAPPED = "Search wrapped";
const char *const SEARCH_NOT_FOUND = "Not found";

namespace {

// The pattern the highlight shows: the prompt's text while typing.
std::string search_shown_pattern(const Viewer &v) {
    std::string p = v.search.prompt ? v.search.typed : v.search.pattern;
    search_fold(p);
    return p;
}

// Shows a match of the card shown.
void search_show(Viewer &v, const SearchMatch &m) {
    viewer_show(v, m.line, m.col, static_cast<int>(v.search.pattern.size()));
}

// Goes to a match: its card (as a link goes, when it is another) and the
// place in it. False when its card does not load (the notice says why).
bool search_go(Viewer &v, const SearchMatch &m) {
    if (m.card != v.card.number && !viewer_goto(v, m.card)) return false;
    v.search.have_match = true;
    v.search.match = m;
    search_show(v, m);
    return true;
}

// The search from a place, with the status line for its outcome.
void search_from(Viewer &v, const SearchMatch &from, bool forward, bool at_from) {
    SearchMatch found;
    const SearchOutcome outcome = search_step(v.search.cache, *v.deck, v.search.pattern, from, forward, at_from, found);
    if (outcome == SearchOutcome::NOT_FOUND) {
        v.status = SEARCH_NOT_FOUND;
        return;
    }
    if (search_go(v, found) && outcome == SearchOutcome::WRAPPED) v.status = SEARCH_WRAPPED;
}

// While typing: the first match at or after the start's top line (else the
// last before it) is shown; no match: back at the start.
void search_preview(Viewer &v) {
    ViewPlace &p = viewer_place(v);
    const std::vector<std::pair<int, int>> &marks = v.search.marks;
    p.top = v.search.start.top;
    p.left = v.search.start.left;
    p.selected = v.search.start.selected;
    if (marks.empty()) return;
    const std::pair<int, int> *shown = &marks.back();
    for (const auto &m : marks)
        if (m.first >= v.search.start.top) {
            shown = &m;
            break;
        }
    viewer_show(v, shown->first, shown->second, static_cast<int>(v.search.mark_len));
}

void search_close_prompt(Viewer &v) {
    v.search.prompt = false;
    v.search.typed.clear();
    view_search_mark(v);
}

void search_enter(Viewer &v) {
    ViewSearch &s = v.search;
    std::string typed = s.typed;
    search_fold(typed);
    if (typed.empty()) typed = s.old_pattern;  // an empty prompt repeats the search kept
    s.prompt = false;
    s.typed.clear();
    s.pattern = typed;
    s.have_match = false;
    ViewPlace &p = viewer_place(v);
    p.top = s.start.top;
    p.left = s.start.left;
    p.selected = s.start.selected;
    view_search_mark(v);
    if (s.pattern.empty()) return;
    search_from(v, SearchMatch{v.card.number, s.start.top, 0}, true, true);
}

void search_escape(Viewer &v) {
    ViewSearch &s = v.search;
    ViewPlace &p = viewer_place(v);
    p.top = s.start.top;
    p.left = s.start.left;
    p.selected = s.start.selected;
    s.pattern = s.old_pattern;
    s.have_match = s.old_have_match;
    s.match = s.old_match;
    search_close_prompt(v);
}

}  // namespace

void view_search_open(Viewer &v) {
    ViewSearch &s = v.search;
    s.prompt = true;
    s.typed.clear();
    s.start = viewer_place(v);
    s.old_pattern = s.pattern;
    s.old_have_match = s.have_match;
    s.old_match = s.match;
    view_search_mark(v);
}

void view_search_key(Viewer &v, uint16_t key) {
    ViewSearch &s = v.search;
    switch (key) {
    case KEY_ENTER: search_enter(v); return;
    case KEY_ESC: search_escape(v); return;
    case KEY_BACKSPACE:
        if (s.typed.empty()) {
            search_escape(v);
            return;
        }
        s.typed.pop_back();
        break;
    default: {
        const uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c < 0x20 || c == 0x7F || s.typed.size() >= SEARCH_PATTERN_MAX) return;
        s.typed.push_back(static_cast<char>(c));
        break;
    }
    }
    view_search_mark(v);
    search_preview(v);
}

void view_search_step(Viewer &v, bool forward) {
    ViewSearch &s = v.search;
    if (s.pattern.empty()) {
        v.status = "No search yet: / starts one";
        return;
    }
    if (s.have_match && s.match.card == v.card.number) {
        search_from(v, s.match, forward, false);
        return;
    }
    // No match gone to on this card: from the top of the window.
    const ViewPlace &p = viewer_place(v);
    search_from(v, SearchMatch{v.card.number, p.top, 0}, forward, forward);
}

void view_search_mark(Viewer &v) {
    const std::string pattern = search_shown_pattern(v);
    v.search.mark_len = pattern.size();
    v.search.marks = search_lines(v.card.lines, pattern);
}
