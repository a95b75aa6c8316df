// The cardview tests' page: a viewer on a compiled deck drawn on the headless
// screen, and a look for a text on it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "cardview/view_draw.h"
#include "screen/headless.h"
#include "screen/window.h"
#include "tests/cardview/cardview_fixture.h"

namespace page {

// The first page row that holds the text, or -1.
inline int row_of(const std::string &text) {
    for (int row = 0; row < 25; ++row)
        if (headless_chars(0, row, 80).find(text) != std::string::npos) return row;
    return -1;
}

struct Drawn : ::testing::Test, fixture::ViewerOn {
    void SetUp() override {
        headless_reset();
        win_init();
    }
    void TearDown() override {
        view_close();
        win_release_all();
    }
    void draw() { view_draw(v); }
};

}  // namespace page
