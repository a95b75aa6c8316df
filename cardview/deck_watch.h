// The watch on the viewer's deck file: its directory watched (the file
// watch), the descriptor put into the wait for keys, and a burst of events on
// the deck's name merged into one change. A deck replaced by a rename onto
// its name and a deck written in place and closed both count. While nothing
// changes the wait sleeps: the watch adds no timer.
// Calls: the file watch, the path utilities and the key reader's watched
// descriptors.
#pragma once

#include <string>

struct DeckWatch {
    int fd = -1;       // the inotify descriptor; -1 when not watching
    std::string dir;   // the directory watched
    std::string name;  // the deck's base name in it
};

// What the descriptor told.
enum class DeckWatchEvent {
    NONE,     // events of other files only
    CHANGED,  // the deck was replaced or written (a burst merged into one)
    GONE,     // the directory's watch ended (it was removed); the watch stopped
};

// Watches the directory of the deck at `path` and puts the descriptor into
// the wait for keys (which then returns KEY_WATCHED with it). False, with the
// reason, when it cannot.
bool deck_watch_start(DeckWatch &watch, const std::string &path, std::string &reason);

// Whether a KEY_WATCHED event's descriptor is the watch's.
bool deck_watch_owns(const DeckWatch &watch, int fd);

// Reads the descriptor after the wait said it is readable. On a change of the
// deck it goes on reading until no event came for a short time (at most a
// second in all), so that a burst of writes is one change.
DeckWatchEvent deck_watch_read(DeckWatch &watch);

// Takes the descriptor out of the wait and closes it.
void deck_watch_stop(DeckWatch &watch);
