// deckdump: prints, checks and cross-references a compiled deck, or makes it
// a web site (the modes and exit statuses: dump_options.h).
// Calls: the command line, the deck reader and checker, the reports, the web
// site command, the kit's version.
#include <iostream>
#include <memory>
#include <string>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/dump_options.h"
#include "deckdump/site_command.h"
#include "decklib/result_code.h"
#include "helpkit_version.h"

namespace {

// Tells about the faults after a report that is not the fault list itself.
void main_fault_note(const Deck &deck) {
    if (deck.faults.empty()) return;
    std::cerr << "deckdump: " << report_name(deck.path) << " has " << deck.faults.size()
              << (deck.faults.size() == 1 ? " fault" : " faults")
              << "; deckdump --check lists them\n";
}

}  // namespace

int main(int argc, char **argv) {
    DumpOptions options;
    if (!dump_options_parse(argc, argv, options)) {
        dump_options_usage(options.mode, std::cerr);
        return DUMP_FAILED;
    }
    switch (options.mode) {
    case DumpMode::Help:
        dump_options_help(std::cout);
        return DUMP_SOUND;
    case DumpMode::Version:
        std::cout << "deckdump (helpkit) " << HELPKIT_VERSION << "\n";
        return DUMP_SOUND;
    case DumpMode::Html:
        return site_run(options);
    default:
        break;
    }

    auto deck = std::make_unique<Deck>();
    int16_t rc = deck_load(options.deck, *deck);
    if (rc != RC_OK) {
        std::cerr << "deckdump: " << report_name(options.deck) << ": " << deck_load_error(options.deck, rc) << "\n";
        return DUMP_FAILED;
    }
    switch (options.mode) {
    case DumpMode::Check:
        report_check(*deck, std::cout);
        break;
    case DumpMode::Links:
        report_links(*deck, std::cout);
        main_fault_note(*deck);
        break;
    case DumpMode::Card: {
        int n = report_find_card(*deck, options.card);
        if (n < 0) {
            std::cerr << "deckdump: " << report_name(deck->path) << " has no card " << report_name(options.card)
                      << "\n";
            return DUMP_FAILED;
        }
        report_card(*deck, deck->cards[static_cast<size_t>(n)], std::cout);
        main_fault_note(*deck);
        break;
    }
    default:
        report_dump(*deck, std::cout);
        std::cout << "\n";
        if (deck->faults.empty()) {
            std::cout << "Faults: none\n";
        } else {
            std::cout << "Faults (" << deck->faults.size() << ")\n";
            report_faults(*deck, std::cout);
        }
        break;
    }
    return deck->faults.empty() ? DUMP_SOUND : DUMP_FAULTS;
}
