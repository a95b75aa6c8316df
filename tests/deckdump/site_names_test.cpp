// Page file names of a deck's site: safe characters only, never too long, and
// one name per card however the card names collide.
#include <gtest/gtest.h>

#include "deckdump/site_names.h"

namespace {

TEST(SiteNames, SafeNameKeepsLettersDigitsDashAndUnderscore) {
    struct Case {
        std::string card;
        std::string safe;
    };
    const Case cases[] = {
        {"intro", "intro"},
        {"Part_2-a", "Part_2-a"},
        {"a.b c", "a~2Eb~20c"},
        {"../etc/passwd", "~2E~2E~2Fetc~2Fpasswd"},
        {"<&\">", "~3C~26~22~3E"},
        {"~", "~7E"},  // the escape character itself is escaped
        {"caf\x82", "caf~82"},
    };
    for (const Case &c : cases) EXPECT_EQ(site_safe_name(c.card), c.safe) << c.card;
}

TEST(SiteNames, SafeNameIsCutWholeEscapesAtTheLimit) {
    EXPECT_EQ(site_safe_name(std::string(100, 'x')), std::string(SITE_NAME_MAX, 'x'));
    // 62 letters leave room for two characters: not for a whole "~2E".
    std::string name = std::string(62, 'x') + ".y";
    EXPECT_EQ(site_safe_name(name), std::string(62, 'x'));
    std::string high(200, '\xDB');
    std::string safe = site_safe_name(high);
    EXPECT_EQ(safe.size(), SITE_NAME_MAX - SITE_NAME_MAX % 3);
    EXPECT_EQ(safe.substr(0, 6), "~DB~DB");
}

TEST(SiteNames, CollisionsGetTheCardNumber) {
    const std::vector<std::string> cards = {
        "intro",     // 0
        "Intro",     // 1: the same file on a file system without case
        "index",     // 2: the site's own first page
        "keywords",  // 3: the site's keyword page
        "a.b",       // 4
        "a~2Eb",     // 5: spelled as card 4's safe name, but its "~" is escaped
        "intro-1",   // 6: card 1's numbered name
        "x.y",       // 7
    };
    EXPECT_EQ(site_page_names(cards),
              (std::vector<std::string>{"intro.html", "Intro-1.html", "index-2.html",
                                        "keywords-3.html", "a~2Eb.html", "a~7E2Eb.html",
                                        "intro-1-6.html", "x~2Ey.html"}));
    // Names cut at the limit that then agree are told apart the same way.
    std::vector<std::string> long_names = {std::string(80, 'q') + "1", std::string(80, 'q') + "2"};
    EXPECT_EQ(site_page_names(long_names),
              (std::vector<std::string>{std::string(64, 'q') + ".html",
                                        std::string(64, 'q') + "-1.html"}));
}

// Copies keep their paths below files/, apart from names a file system
// without case would take for one: a file gets the copy's number before its
// extension; a folder spelled otherwise is the folder first given out.
TEST(SiteNames, CopyNamesApartInLetterCase) {
    SiteCopyNames names;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"notes.txt", "files/notes.txt"},
        {"Notes.TXT", "files/Notes-2.TXT"},
        {"docs/a.txt", "files/docs/a.txt"},
        {"Docs/b.txt", "files/docs/b.txt"},       // the folder given out before
        {"DOCS/A.txt", "files/docs/A-5.txt"},     // in it, a name taken
        {"notes.txt/c", "files/notes.txt-6/c"},   // a file where the folder goes
        {"docs", "files/docs-7"},                 // a folder where the file goes
        {".profile", "files/.profile"},
        {".PROFILE", "files/.PROFILE-9"},         // a leading dot is no extension
        {"notes-2.txt", "files/notes-2-10.txt"},  // taken by copy 2's name
    };
    for (const auto &[path, name] : cases) EXPECT_EQ(site_copy_name(names, path), name) << path;
}

}  // namespace
