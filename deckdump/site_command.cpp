// deckdump --html: arguments, the deck, the look, the site.
#include "deckdump/site_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/html_site.h"
#include "deckdump/site_config.h"
#include "deckdump/site_writer.h"
#include "decklib/result_code.h"

namespace {

constexpr int SITE_WRITTEN = 0;
constexpr int SITE_DECK_FAULTS = 1;
constexpr int SITE_FAILED = 2;

struct SiteArgs {
    std::string dir;
    std::string deck;
    std::string config;
    bool copy_files = false;
};

int site_usage() {
    std::cerr << "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n";
    return SITE_FAILED;
}

// DIR and DECK in that order, the options anywhere after --html.
bool site_parse(int argc, char **argv, SiteArgs &args) {
    std::string *positional[] = {&args.dir, &args.deck};
    size_t given = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--config" && i + 1 < argc) {
            args.config = argv[++i];
        } else if (word == "--html-files") {
            args.copy_files = true;
        } else if (!word.empty() && word[0] != '-' && given < 2) {
            *positional[given++] = std::string(word);
        } else {
            return false;
        }
    }
    return given == 2;
}

// The deck's file name without its folder and extension.
std::string site_deck_name(const std::string &path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace

int site_main(int argc, char **argv) {
    SiteArgs args;
    if (!site_parse(argc, argv, args)) return site_usage();

    SiteLook look = site_default_look();
    std::string error;
    if (!args.config.empty() && !site_load_look(args.config, look, error)) {
        std::cerr << "deckdump: " << report_name(args.config) << ": " << report_name(error) << "\n";
        return SITE_FAILED;
    }
    auto deck = std::make_unique<Deck>();
    int16_t rc = deck_load(args.deck, *deck);
    if (rc != RC_OK) {
        std::cerr << "deckdump: " << report_name(args.deck) << ": " << deck_load_error(args.deck, rc) << "\n";
        return SITE_FAILED;
    }
    if (!deck->faults.empty()) {
        report_check(*deck, std::cout);
        std::cerr << "deckdump: " << report_name(args.deck) << " is damaged; no site written\n";
        return SITE_DECK_FAULTS;
    }

    SiteOptions options;
    std::filesystem::path deck_dir = std::filesystem::path(args.deck).parent_path();
    options.deck_dir = deck_dir.empty() ? "." : deck_dir.string();
    options.site_dir = args.dir;
    options.copy_files = args.copy_files;
    options.deck_name = site_deck_name(args.deck);
    Site site = site_build(*deck, look, options);
    for (const std::string &note : site.notes) std::cerr << "deckdump: " << note << "\n";
    if (!site_write(args.dir, site, error)) {
        std::cerr << "deckdump: " << report_name(error) << "\n";
        return SITE_FAILED;
    }
    std::cout << report_name(args.dir) << ": " << site.files.size() + site.copies.size() << " files written\n";
    return SITE_WRITTEN;
}
