// deckdump: prints, checks and cross-references a compiled deck.
//
//   deckdump DECK                     headers, menu, every card, keywords
//   deckdump --check DECK             one line per fault
//   deckdump --links DECK             link graph report
//   deckdump --card NAME|NUMBER DECK  one card
//
// Exit status: 0 for a sound deck, 1 when faults were found, 2 when the file
// cannot be read (or the arguments or the card asked for are wrong).
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "decklib/result_code.h"

namespace {

constexpr int EXIT_SOUND = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_UNREADABLE = 2;

enum class Mode { Dump, Check, Links, Card };

int main_usage() {
    std::cerr << "usage: deckdump [--check | --links | --card NAME|NUMBER] DECK\n";
    return EXIT_UNREADABLE;
}

// Tells about the faults after a report that is not the fault list itself.
void main_fault_note(const Deck &deck) {
    if (deck.faults.empty()) return;
    std::cerr << "deckdump: " << deck.path << " has " << deck.faults.size()
              << (deck.faults.size() == 1 ? " fault" : " faults")
              << "; deckdump --check lists them\n";
}

}  // namespace

int main(int argc, char **argv) {
    Mode mode = Mode::Dump;
    std::string card_arg;
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "--check") == 0) {
        mode = Mode::Check;
        ++i;
    } else if (i < argc && std::strcmp(argv[i], "--links") == 0) {
        mode = Mode::Links;
        ++i;
    } else if (i < argc && std::strcmp(argv[i], "--card") == 0) {
        if (i + 1 >= argc) return main_usage();
        mode = Mode::Card;
        card_arg = argv[i + 1];
        i += 2;
    }
    if (i + 1 != argc || argv[i][0] == '-') return main_usage();

    auto deck = std::make_unique<Deck>();
    int16_t rc = deck_load(argv[i], *deck);
    if (rc != RC_OK) {
        std::cerr << "deckdump: " << argv[i] << ": " << rc_text(rc) << "\n";
        return EXIT_UNREADABLE;
    }
    switch (mode) {
    case Mode::Dump:
        report_dump(*deck, std::cout);
        std::cout << "\n";
        if (deck->faults.empty()) {
            std::cout << "Faults: none\n";
        } else {
            std::cout << "Faults (" << deck->faults.size() << ")\n";
            report_faults(*deck, std::cout);
        }
        break;
    case Mode::Check:
        report_faults(*deck, std::cout);
        if (deck->faults.empty())
            std::cout << deck->path << ": sound\n";
        else
            std::cout << deck->path << ": " << deck->faults.size()
                      << (deck->faults.size() == 1 ? " fault\n" : " faults\n");
        break;
    case Mode::Links:
        report_links(*deck, std::cout);
        main_fault_note(*deck);
        break;
    case Mode::Card: {
        int n = report_find_card(*deck, card_arg);
        if (n < 0) {
            std::cerr << "deckdump: " << deck->path << " has no card " << card_arg << "\n";
            return EXIT_UNREADABLE;
        }
        report_card(*deck, deck->cards[static_cast<size_t>(n)], std::cout);
        main_fault_note(*deck);
        break;
    }
    }
    return deck->faults.empty() ? EXIT_SOUND : EXIT_FAULTS;
}
