// A deck reader's faults as text for a test's failure message.
#pragma once

#include <string>

#include "decklib/deck_reader.h"

namespace deck_faults {

// One line each: "  at POSITION: text".
inline std::string fault_list(const DeckFaults &faults) {
    std::string s;
    for (const DeckFault &f : faults) s += "  at " + std::to_string(f.position) + ": " + f.text + "\n";
    return s;
}

}  // namespace deck_faults
