// The search kept on the card.
// Calls: the viewer's host interface and the text search.
#include "cardview/view_search.h"

#include "cardview/view_host.h"

const char *const SEARCH_WRAPPED = "Search wrapped";
const char *const SEARCH_NOT_FOUND = "Not found";

namespace {

// Goes to a match: its card (as a link goes, when it is another) and the
// place in it. False when its card does not load (the notice says why).
bool search_go(ViewHost &host, const SearchMatch &m) {
    if (m.card != host.card().number && !host.go(m.card)) return false;
    ViewSearch &s = host.search();
    s.have_match = true;
    s.match = m;
    host.show(m.line, m.col, static_cast<int>(s.pattern.size()));
    return true;
}

}  // namespace

void view_search_from(ViewHost &host, const SearchMatch &from, bool forward, bool at_from) {
    ViewSearch &s = host.search();
    SearchMatch found;
    const SearchOutcome outcome = search_step(s.cache, host.deck(), s.pattern, from, forward, at_from, found);
    if (outcome == SearchOutcome::NOT_FOUND) {
        host.status(SEARCH_NOT_FOUND);
        return;
    }
    if (search_go(host, found) && outcome == SearchOutcome::WRAPPED) host.status(SEARCH_WRAPPED);
}

void view_search_step(ViewHost &host, bool forward) {
    const ViewSearch &s = host.search();
    const uint16_t card = host.card().number;
    if (s.pattern.empty()) {
        host.status("No search yet: / starts one");
        return;
    }
    if (s.have_match && s.match.card == card) {
        view_search_from(host, s.match, forward, false);
        return;
    }
    // No match gone to on this card: from the top of the window.
    view_search_from(host, SearchMatch{card, host.place().top, 0}, forward, forward);
}

void view_search_mark(ViewSearch &search, const std::vector<std::string> &lines) {
    search.mark_len = search.shown.size();
    search.marks = search_lines(lines, search.shown);
}
