// Shared helpers of the cardview tests: a card source compiled in the test
// process into a scratch directory, the deck opened as the viewer opens it, and a
// viewer on it with the default settings.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cardview/deck_view.h"
#include "cardview/viewer.h"
#include "tests/support/deck_writer.h"
#include "tests/support/test_files.h"
#include "viewerconf/config_record.h"

namespace fixture {

using test_files::read_file;
using test_files::write_file;

// Compiles `source` as <name>.txt in the directory, in the test process; the
// deck's path, or "" when the compilation did not complete (what it printed
// then in `log`).
using deck_writer::compile;

// A deck compiled from a source and a viewer on it, started at card 0.
struct ViewerOn {
    test_files::WorkDir dir{"cardview_test"};
    std::string path;
    ViewDeck deck;
    Viewer v;
    ConfigRecord settings = default_record;

    // Call through ASSERT_NO_FATAL_FAILURE.
    void open(const std::string &source, uint16_t start = 0) {
        std::string log;
        path = compile(dir, "deck", source, &log);
        ASSERT_FALSE(path.empty()) << log;
        std::string reason;
        ASSERT_TRUE(deck_view_open(deck, path, reason)) << reason;
        viewer_init(v, deck, settings, true);
        viewer_start(v, start);
    }
    ViewPlace &place() { return viewer_place(v); }
    void keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) viewer_key(v, k);
    }
};


}  // namespace fixture
