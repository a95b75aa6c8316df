// deckdump --html: the deck, the look, the site.
#include "deckdump/site_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/html_site.h"
#include "deckdump/site_config.h"
#include "deckdump/site_writer.h"
#include "decklib/result_code.h"

namespace {

// The deck's file name without its folder and extension.
std::string site_deck_name(const std::string &path) {
    // A name with several dots loses just its last extension: "decks/tour.v2.dat" gives "tour.v2".
    return std::filesystem::path(path).stem().string();
}

}  // namespace

int site_run(const DumpOptions &args) {
    SiteLook look = site_default_look();
    std::string error;
    // The look comes before the deck, so a bad configuration ends the run before the deck is read.
    // With no configuration named, the default look set above stands.
    if (!args.config.empty() && !site_load_look(args.config, look, error)) {
        std::cerr << "deckdump: " << report_name(args.config) << ": " << report_name(error) << "\n";
        return DUMP_FAILED;
    }
    auto deck = std::make_unique<Deck>();
    int16_t rc = deck_load(args.deck, *deck);
    if (rc != RC_OK) {
        std::cerr << "deckdump: " << report_name(args.deck) << ": " << deck_load_error(args.deck, rc) << "\n";
        return DUMP_FAILED;
    }
    // A deck can load with RC_OK and still carry faults, so both are tested before site_build gets
    // it. The report goes to standard output, the one-line reason to standard error.
    if (!deck->faults.empty()) {
        report_check(*deck, std::cout);
        std::cerr << "deckdump: " << report_name(args.deck) << " is damaged; no site written\n";
        return DUMP_FAULTS;
    }

    SiteOptions options;
    std::filesystem::path deck_dir = std::filesystem::path(args.deck).parent_path();
    // A bare "tour.dat" has an empty parent path, which names no folder; "." stands for the
    // current one.
    options.deck_dir = deck_dir.empty() ? "." : deck_dir.string();
    options.site_dir = args.site_dir;
    options.copy_files = args.copy_files;
    options.deck_name = site_deck_name(args.deck);
    Site site = site_build(*deck, look, options);
    // Notes do not stop the run or change its exit status.
    for (const std::string &note : site.notes) std::cerr << "deckdump: " << note << "\n";
    if (!site_write(args.site_dir, site, error)) {
        std::cerr << "deckdump: " << report_name(error) << "\n";
        return DUMP_FAILED;
    }
    // The count leaves out the list of files that site_write adds to the folder.
    std::cout << report_name(args.site_dir) << ": " << site.files.size() + site.copies.size() << " files written\n";
    return DUMP_SOUND;
}
