// The viewer's history of places.
// Calls: nothing.
#include "cardview/history.h"

// Keeps the places in one vector and marks the current one by its index `at`: going back or
// forward moves only the index, while a push rewrites the end of the vector. history_init must run
// first, since history_current indexes `places` unchecked.
void history_init(History &history, int depth, const ViewPlace &first) {
    history.depth = depth >= 2 && depth <= 100 ? static_cast<size_t>(depth) : 25;
    history.places.assign(1, first);
    history.at = 0;
}

ViewPlace &history_current(History &history) { return history.places[history.at]; }

void history_push(History &history, const ViewPlace &place) {
    history.places.resize(history.at + 1);
    history.places.push_back(place);
    // With depth 25 and 25 places kept, a push at the newest makes 26 and the front one goes.
    if (history.places.size() > history.depth)
        history.places.erase(history.places.begin(),
                             history.places.begin() + static_cast<long>(history.places.size() - history.depth));
    history.at = history.places.size() - 1;
}

bool history_can_back(const History &history) { return history.at > 0; }

bool history_can_forward(const History &history) { return history.at + 1 < history.places.size(); }

bool history_back(History &history) {
    if (!history_can_back(history)) return false;
    --history.at;
    return true;
}

bool history_forward(History &history) {
    if (!history_can_forward(history)) return false;
    ++history.at;
    return true;
}
