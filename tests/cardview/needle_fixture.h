// The cardview tests' deck for the search: five cards with "needle" on three
// of them, a viewer on it, and a match shown as "card:line:col".
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cardview/text_search.h"
#include "screen/keyboard.h"
#include "tests/cardview/cardview_fixture.h"

namespace needle_deck {

// Matches of "needle": card 0 at (0, 6) and (1, 4), card 2 at (0, 0) (inside
// a link), card 4 at (0, 5); cards 1 and 3 have none.
inline const char SOURCE[] =
    "#size 40 5\n"
    "#card zero\nalpha Needle one\ntwo needle\n#end\n"
    "#card one\nnothing here\n#end\n"
    "#card two\n!zero!NEEDLE! at the start\n#end\n"
    "#card three\nx\n#end\n"
    "#card four\nlast needle\n#end\n";

inline SearchMatch at(uint16_t card, int line, int col) { return SearchMatch{card, line, col}; }

inline std::string shown(const SearchMatch &m) {
    return std::to_string(m.card) + ":" + std::to_string(m.line) + ":" + std::to_string(m.col);
}

struct NeedleDeck : ::testing::Test, fixture::ViewerOn {
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open(SOURCE)); }
    void type(const std::string &text) {
        for (char c : text) viewer_key(v, key_for_char(static_cast<uint8_t>(c)));
    }
};

}  // namespace needle_deck
