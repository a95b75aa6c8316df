// deckdump --html as a program: its arguments and exit status, a damaged deck
// that leaves the site's folder as it was, and a site made with a viewer
// configuration and copies of the files its links name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/deckdump/deckdump_fixture.h"

namespace {

using fixture::TempDir;

const char *const SOURCE =
    "#deck title Small\n"
    "#card @start first\n"
    "Read !$FILE docs/notes.txt!the notes! or go !next!on!.\n"
    "#end\n"
    "#card next\n"
    "Back !$prev!back!.\n"
    "#end\n";

std::vector<std::string> listing(const std::string &dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir))
        out.push_back(e.path().lexically_relative(dir).string() + ": " +
                      (e.is_regular_file() ? fixture::read_file(e.path().string()) : "/"));
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SiteCommand, ArgumentsAndUnreadableInputs) {
    TempDir dir;
    ASSERT_FALSE(fixture::compile(dir, "small", SOURCE).empty());
    fixture::write_file(dir / "plain.exe", "MZ and no block");
    ASSERT_EQ(mkfifo((dir / "pipe.bat").c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"--html"}, "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n"},
        {{"--html", "site"}, "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n"},
        {{"--html", "site", "small.dck", "more"}, "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n"},
        {{"--html", "site", "--colour", "small.dck"}, "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n"},
        {{"--html", "site", "small.dck", "--config"}, "usage: deckdump --html DIR [--config FILE] [--html-files] DECK\n"},
        {{"--html", "site", "missing.dck"}, "deckdump: missing.dck: Error opening file: No such file or directory\n"},
        {{"--html", "site", "--config", "plain.exe", "small.dck"},
         "deckdump: plain.exe: no configuration block in the viewer executable\n"},
        {{"--html", "site", "--config", "none.bat", "small.dck"},
         "deckdump: none.bat: No such file or directory\n"},
        // Refused at once: nothing waits on a FIFO or reads a device.
        {{"--html", "site", "--config", "pipe.bat", "small.dck"}, "deckdump: pipe.bat: Not a regular file\n"},
        {{"--html", "site", "--config", "/dev/zero", "small.dck"}, "deckdump: /dev/zero: Not a regular file\n"},
    };
    for (const Case &c : cases) {
        fixture::Run r = fixture::run_deckdump(dir.path, c.args);
        EXPECT_EQ(r.status, 2) << c.args.size();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(std::filesystem::exists(dir / "site"));
    }
}

TEST(SiteCommand, DamagedDeckWritesNoSite) {
    TempDir dir;
    std::string deck = fixture::compile(dir, "small", SOURCE);
    ASSERT_FALSE(deck.empty());
    std::string bytes = fixture::read_file(deck);
    bytes[1185] = 0;  // the menu record's sync byte
    fixture::write_file(dir / "broken.dck", bytes);
    std::filesystem::create_directories(dir / "site");
    fixture::write_file(dir / "site/index.html", "the site as it was");
    fixture::write_file(dir / "site/deck.css", "its style");
    std::vector<std::string> before = listing(dir / "site");

    fixture::Run check = fixture::run_deckdump(dir.path, {"--check", "broken.dck"});
    ASSERT_EQ(check.status, 1);
    for (const char *site : {"site", "new"}) {
        fixture::Run r = fixture::run_deckdump(dir.path, {"--html", site, "broken.dck"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, check.out);  // the faults as --check reports them
        EXPECT_EQ(r.err, "deckdump: broken.dck is damaged; no site written\n");
    }
    EXPECT_EQ(listing(dir / "site"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

TEST(SiteCommand, SiteWithConfigurationAndFiles) {
    TempDir dir;
    std::filesystem::create_directories(dir / "decks/docs");
    deck_writer::Written made = deck_writer::write_file(dir / "decks", "small", SOURCE);
    ASSERT_EQ(made.status, 0) << made.messages;
    fixture::write_file(dir / "decks/docs/notes.txt", "The notes.\n");
    // Border yellow on red, double line.
    fixture::write_file(dir / "viewer.bat", "cardview -a 8194 78 23 27 112 31 31 112 %1\r\n");

    fixture::Run r = fixture::run_deckdump(
        dir.path, {"--html", "out/site", "--config", "viewer.bat", "--html-files", "decks/small.dck"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "out/site: 6 files written\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(fixture::read_file(dir / "out/site/files/docs/notes.txt"), "The notes.\n");
    std::string start = fixture::read_file(dir / "out/site/start.html");
    EXPECT_NE(start.find("Read <a href=\"files/docs/notes.txt\" class=\"default\">the notes</a>"),
              std::string::npos) << start;
    EXPECT_EQ(start, fixture::read_file(dir / "out/site/index.html"));
    std::string css = fixture::read_file(dir / "out/site/deck.css");
    EXPECT_NE(css.find(".frame { border: 5px double #FFFF55;"), std::string::npos) << css;

    // Again without copies: the link leads back to the deck's folder, and
    // the site's own files are replaced in place.
    r = fixture::run_deckdump(dir.path, {"--html", "out/site", "decks/small.dck"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "out/site: 5 files written\n");
    start = fixture::read_file(dir / "out/site/start.html");
    EXPECT_NE(start.find("<a href=\"../../decks/docs/notes.txt\" class=\"default\">"), std::string::npos);
    css = fixture::read_file(dir / "out/site/deck.css");
    EXPECT_NE(css.find(".frame { border: 2px solid #FFFFFF;"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "out/site/files/docs/notes.txt"));  // not the site's now
}

// The site written into the deck's own folder, where the author keeps a page
// of the name a card's page takes: refused, the page named, nothing written;
// once it is moved away, the site goes in, and its own pages are replaced
// when it is written again.
TEST(SiteCommand, NeverReplacesTheAuthorsFiles) {
    TempDir dir;
    ASSERT_FALSE(fixture::compile(dir, "n", "#card notes\nText.\n#end\n").empty());
    fixture::write_file(dir / "notes.html", "the author's notes");
    std::vector<std::string> before = listing(dir.path);
    fixture::Run r = fixture::run_deckdump(dir.path, {"--html", ".", "n.dck"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "deckdump: .: would replace a file deckdump did not write: notes.html; no site written\n");
    EXPECT_EQ(listing(dir.path), before);

    std::filesystem::rename(dir / "notes.html", dir / "mine.html");
    for (int run = 0; run < 2; ++run) {
        r = fixture::run_deckdump(dir.path, {"--html", ".", "n.dck"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, ".: 4 files written\n");
    }
    EXPECT_EQ(fixture::read_file(dir / "mine.html"), "the author's notes");
    EXPECT_NE(fixture::read_file(dir / "notes.html").find("Text."), std::string::npos);
}

}  // namespace
