// deckdump: prints, checks and cross-references a compiled deck.
//
//   deckdump DECK                     headers, menu, every card, keywords
//   deckdump --check DECK             one line per fault
//   deckdump --links DECK             link graph report
//   deckdump --card NAME|NUMBER DECK  one card
//   deckdump --html DIR [--config FILE] [--html-files] DECK
//                                     the deck as a web site in DIR
//   deckdump --help | --version       the help text or the version, status 0
//
// Exit status: 0 for a sound deck, 1 when faults were found, 2 when the file
// cannot be read (or the arguments or the card asked for are wrong).
// Calls: the deck reader and checker, the reports, the web site command, the
// kit's version.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/site_command.h"
#include "decklib/result_code.h"
#include "helpkit_version.h"

namespace {

constexpr int EXIT_SOUND = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_UNREADABLE = 2;

enum class Mode { Dump, Check, Links, Card };

int main_usage() {
    std::cerr << "usage: deckdump [--check | --links | --card NAME|NUMBER] DECK\n"
                 "       deckdump --html DIR [--config FILE] [--html-files] DECK\n";
    return EXIT_UNREADABLE;
}

// The modes, one line each, as `--help` prints them on standard output.
int main_help() {
    std::cout << "usage: deckdump [--check | --links | --card NAME|NUMBER] DECK\n"
                 "       deckdump --html DIR [--config FILE] [--html-files] DECK\n"
                 "Prints, checks and cross-references a compiled deck.\n"
                 "\n"
                 "  deckdump DECK                     headers, menu, every card, keywords, faults\n"
                 "  deckdump --check DECK             one line per fault, then sound or the count\n"
                 "  deckdump --links DECK             cards nothing reaches, cards without links,\n"
                 "                                    the targets of each card, the files its\n"
                 "                                    links name (found or not), and the cards\n"
                 "                                    whose name repeats an earlier card's\n"
                 "  deckdump --card NAME|NUMBER DECK  one card, decoded\n"
                 "  deckdump --html DIR [--config FILE] [--html-files] DECK\n"
                 "                                    the deck as a web site in DIR, colours\n"
                 "                                    from a viewer configuration, with copies\n"
                 "                                    of the files its links name\n"
                 "  deckdump --help                   this text\n"
                 "  deckdump --version                the version\n"
                 "\n"
                 "Exit status: 0 for a sound deck, 1 when faults were found, 2 when the deck\n"
                 "cannot be read, the arguments are wrong or --card names no card.\n";
    return EXIT_SOUND;
}

int main_version() {
    std::cout << "deckdump (helpkit) " << HELPKIT_VERSION << "\n";
    return EXIT_SOUND;
}

// Tells about the faults after a report that is not the fault list itself.
void main_fault_note(const Deck &deck) {
    if (deck.faults.empty()) return;
    std::cerr << "deckdump: " << report_name(deck.path) << " has " << deck.faults.size()
              << (deck.faults.size() == 1 ? " fault" : " faults")
              << "; deckdump --check lists them\n";
}

}  // namespace

int main(int argc, char **argv) {
    // deckdump --html DIR [--config FILE] [--html-files] DECK: the deck as a web site.
    if (argc > 1 && std::strcmp(argv[1], "--html") == 0) return site_main(argc - 1, argv + 1);

    Mode mode = Mode::Dump;
    std::string card_arg;
    int i = 1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return main_help();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return main_version();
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
        std::cerr << "deckdump: " << report_name(argv[i]) << ": " << deck_load_error(argv[i], rc) << "\n";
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
            std::cout << report_name(deck->path) << ": sound\n";
        else
            std::cout << report_name(deck->path) << ": " << deck->faults.size()
                      << (deck->faults.size() == 1 ? " fault\n" : " faults\n");
        break;
    case Mode::Links:
        report_links(*deck, std::cout);
        main_fault_note(*deck);
        break;
    case Mode::Card: {
        int n = report_find_card(*deck, card_arg);
        if (n < 0) {
            std::cerr << "deckdump: " << report_name(deck->path) << " has no card " << report_name(card_arg)
                      << "\n";
            return EXIT_UNREADABLE;
        }
        report_card(*deck, deck->cards[static_cast<size_t>(n)], std::cout);
        main_fault_note(*deck);
        break;
    }
    }
    return deck->faults.empty() ? EXIT_SOUND : EXIT_FAULTS;
}
