// The web site of a small deck compiled in the test process: file names, links
// between the pages, the menu bar, each special target, the keyword page,
// escaping of what the deck holds, code page 437 glyphs, and pages that tidy
// finds valid.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "deckdump/html_site.h"
#include "deckdump/site_config.h"
#include "deckdump/site_writer.h"
#include "tests/deckdump/deckdump_fixture.h"

namespace {

using fixture::TempDir;

// The source holds one case for each rule tested below. The title and a keyword of the first card
// carry HTML's special characters, the second card names files that must not be linked, and the
// third has no links at all. Many expected strings spell out this text byte for byte, so a change
// here means changing them too.
const char *const SOURCE =
    "#deck title Tiny <&\"> Deck\n"
    "#menu !first!Home!  !$prev!Back!  !$next!Next!  !$srch!Search!  !$quit!Quit!  !$home!3D!\n"
    "#card @first start <&\"x'>\n"
    "\n"
    "Welcome to <b>&amp;</b> \"the\" deck's first card.\n"
    "See !second!the second card! and !$FILE notes.txt!the notes!.\n"
    "Run !$EXEC make \"all\"!the build! or !$EXPT out<1>.txt!export!.\n"
    "!$pgup!up! !$pgdn!down! !$fwin!full! !$quit!quit! !$home!home! !$next!next! !$prev!prev! "
    "!$srch!search!\n"
    "\xC9\xCD\xBB \x04 \xB0\xB1\xB2\n"
    "#end\n"
    "#card second\n"
    "Back to !!first! and on to !a&b!the third!.\n"
    "!$FILE ../secret.txt!up! !$FILE /etc/passwd!root! !$FILE missing.txt!gone!\n"
    "#default card link 2\n"
    "#end\n"
    "#card a&b zeta Alpha 9lives _under\n"
    "No links.\n"
    "#end\n";

// The attribute expected on links to $prev. With an earlier page in the history the script goes
// back and returns false, which cancels the href. In a fresh tab the length is 1, so the browser
// follows the href instead, as it does without scripts.
const char *const BACK = "onclick=\"if (history.length > 1) { history.back(); return false; }\"";

// Compiles SOURCE and builds its site in memory, so the tests read pages from site.files and not
// from disk. Only PagesAreValidHtml writes the site out.
struct SmallSite {
    TempDir dir;
    Deck deck;
    Site site;

    explicit SmallSite(bool copy_files) {
        fixture::write_file(dir / "notes.txt", "Notes.\n");
        // This lies inside the deck's folder, while SOURCE asks for ../secret.txt. Code that
        // merely dropped the ".." would find this file and link it, and SpecialTargets would
        // notice. missing.txt is left unwritten on purpose, for the link to no file.
        fixture::write_file(dir / "secret.txt", "outside\n");
        fixture::compile_and_load(dir, "tiny", SOURCE, deck);
        SiteOptions options;
        options.deck_dir = dir.path;
        // Two levels below the deck's folder, so that a link without copies has to climb: from
        // web/site to notes.txt is ../../notes.txt.
        options.site_dir = dir / "web/site";
        options.copy_files = copy_files;
        options.deck_name = "tiny";
        site = site_build(deck, site_default_look(), options);
    }

    // Returns a reference into site.files, good as long as this SmallSite lives and its files are
    // not changed. An unknown name fails the test but does not stop it.
    const std::string &page(const std::string &name) const {
        for (const SiteFile &f : site.files)
            if (f.name == name) return f.bytes;
        // Static, because the reference returned has to outlive the call.
        static const std::string none;
        ADD_FAILURE() << "no page " << name;
        return none;
    }
};

bool has(const std::string &page, const std::string &text) {
    return page.find(text) != std::string::npos;
}

// The menu bar of a page.
std::string menu_of(const std::string &page) {
    // When the opening tag is missing, the second search starts at npos and finds nothing either,
    // and the result is empty. The text returned stops before </nav>, so an expected bar ends with
    // the line feed after </pre>.
    size_t start = page.find("<nav id=\"menu\"");
    size_t end = page.find("</nav>", start);
    return start == std::string::npos || end == std::string::npos ? "" : page.substr(start, end - start);
}

TEST(HtmlSite, PagesAndLinksBetweenThem) {
    SmallSite s(true);
    ASSERT_TRUE(s.deck.faults.empty());
    std::vector<std::string> names;
    for (const SiteFile &f : s.site.files) names.push_back(f.name);
    // Pages come in deck order, then index.html, the keyword page and the style sheet. The & in
    // a&b is byte 26h and becomes ~26 in the file name.
    EXPECT_EQ(names, (std::vector<std::string>{"first.html", "second.html", "a~26b.html", "index.html",
                                               "keywords.html", "deck.css"}));
    EXPECT_EQ(s.page("index.html"), s.page("first.html"));  // the site opens where the viewer does

    const std::string &second = s.page("second.html");
    // A link with an empty target, !!first!, uses its text as the target. "#default card link 2"
    // counts links from 1, so the class goes to the second link, the one to a&b.
    EXPECT_TRUE(has(second, "Back to <a href=\"first.html\">first</a> and on to "
                            "<a href=\"a~26b.html\" class=\"default\">the third</a>."));
    const std::string &first = s.page("first.html");
    EXPECT_TRUE(has(first, "<title>first - Tiny &lt;&amp;&quot;&gt; Deck</title>"));
    EXPECT_TRUE(has(first, "<h1><span>Tiny &lt;&amp;&quot;&gt; Deck</span></h1>"));
    EXPECT_TRUE(has(first, "<html lang=\"en\">"));
    EXPECT_TRUE(has(first, "<a class=\"skip\" href=\"#card\">Skip to the card</a>"));
    EXPECT_TRUE(has(first, "<link rel=\"stylesheet\" href=\"deck.css\">"));
    // The first line is blank and stays: the parser drops only the line feed
    // right after <pre>.
    EXPECT_TRUE(has(first, "<pre>\n\nWelcome to &lt;b&gt;&amp;amp;&lt;/b&gt; &quot;the&quot; "
                           "deck&#39;s first card.\n"));
    // The frame bytes C9 CD BB, the control byte 04 and the shades B0 B1 B2 each become one
    // character; 04 turns into the diamond U+2666.
    EXPECT_TRUE(has(first, "\n\u2554\u2550\u2557 \u2666 \u2591\u2592\u2593\n</pre>"));
    // This card has no #default line, so its first link is the default one.
    EXPECT_TRUE(has(first, "See <a href=\"second.html\" class=\"default\">the second card</a>"));
}

TEST(HtmlSite, SpecialTargets) {
    SmallSite s(true);
    const std::string &first = s.page("first.html");
    // Nothing to do on a page: plain text.
    EXPECT_TRUE(has(first, "\nup down full quit <a href=\"first.html\">home</a> "
                           "<a href=\"second.html\">next</a> <a href=\"first.html\" " +
                               std::string(BACK) + ">prev</a> <a href=\"keywords.html\">search</a>\n"));
    // Programs and exports never run: their text, the command in a tooltip.
    EXPECT_TRUE(has(first, "Run <span class=\"inert\" title=\"Program: make &quot;all&quot;\">the "
                           "build</span> or <span class=\"inert\" title=\"Export to: "
                           "out&lt;1&gt;.txt\">export</span>."));
    // A file in the deck's folder is copied below files/.
    EXPECT_TRUE(has(first, "and <a href=\"files/notes.txt\">the notes</a>."));
    // Fatal, since the checks after it index copies[0]. One entry also shows that none of the
    // second card's three files is copied.
    ASSERT_EQ(s.site.copies.size(), 1u);
    // The copy records the real path, split into the deck's folder and the part inside it. The
    // expected side is made canonical too, as the temporary folder may itself be reached through a
    // symbolic link.
    EXPECT_EQ(s.site.copies[0].root + "/" + s.site.copies[0].inside,
              std::filesystem::canonical(s.dir / "notes.txt").string());
    EXPECT_EQ(s.site.copies[0].name, "files/notes.txt");
    // Names outside the deck's folder, or of no file, are text, with a note.
    EXPECT_TRUE(has(s.page("second.html"), "\nup root gone\n"));
    // One note for each refused link, in the order of the links. Cards are numbered from 0, so the
    // second card is card 1.
    EXPECT_EQ(s.site.notes,
              (std::vector<std::string>{
                  "$FILE \"../secret.txt\" in card 1 \"second\" leads out of the deck's folder; its "
                  "link is shown as text",
                  "$FILE \"/etc/passwd\" in card 1 \"second\" is an absolute path; its link is shown "
                  "as text",
                  "$FILE \"missing.txt\" in card 1 \"second\" is no file in the deck's folder; its "
                  "link is shown as text"}));

    // Without copies, the link leads from the site's folder to the deck's.
    SmallSite linked(false);
    EXPECT_TRUE(has(linked.page("first.html"), "<a href=\"../../notes.txt\">the notes</a>"));
    EXPECT_TRUE(linked.site.copies.empty());
}

// A deck without a title (and a $FILE link in its menu).
TEST(HtmlSite, UntitledDeckAndMenuFileLink) {
    TempDir dir;
    Deck deck;
    // A fatal assertion inside a helper only returns from that helper; the macro makes it end this
    // test too, before an unloaded deck is used.
    ASSERT_NO_FATAL_FAILURE(fixture::compile_and_load(
        dir, "menu", "#menu !$FILE gone.txt!Files!\n#card only\nText.\n#end\n", deck));
    SiteOptions options;
    options.deck_dir = dir.path;
    options.site_dir = dir / "site";
    options.deck_name = "menu";
    Site site = site_build(deck, site_default_look(), options);
    // The deck's file name stands in for the title.
    ASSERT_FALSE(site.files.empty());
    EXPECT_TRUE(has(site.files[0].bytes, "<title>only - menu</title>"));
    EXPECT_TRUE(has(site.files[0].bytes, "<h1><span>menu</span></h1>"));
    // The menu stands on every page, yet its bad link is noted once, and the place reads "in the
    // menu" where a card's link would give number and name.
    EXPECT_EQ(site.notes, (std::vector<std::string>{"$FILE \"gone.txt\" in the menu is no file in "
                                                    "the deck's folder; its link is shown as text"}));
}

// Files in the deck's folder by name, but not in truth: links that lead out
// of it, a file of the system, what is no regular file. Files whose names
// differ only in letter case get copies of their own.
TEST(HtmlSite, CopiesOnlyRegularFilesWhoseRealPathIsInTheDeckFolder) {
    // The second folder holds what the links lead to, so its files are truly outside the deck's
    // folder.
    TempDir dir, outside;
    std::filesystem::create_directories(outside / "secret");
    fixture::write_file(outside / "secret/id_rsa", "private key\n");
    std::filesystem::create_directories(dir / "docs");
    fixture::write_file(dir / "docs/real.txt", "real\n");
    fixture::write_file(dir / "readme.txt", "lower\n");
    fixture::write_file(dir / "README.txt", "upper\n");
    ASSERT_EQ(::symlink((outside / "secret/id_rsa").c_str(), (dir / "notes.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/environ", (dir / "env.txt").c_str()), 0);
    // Here the folder is the link and id_rsa an ordinary file in it. Checking only the last part
    // of keys/id_rsa would miss this; the whole path has to be resolved.
    ASSERT_EQ(::symlink((outside / "secret").c_str(), (dir / "keys").c_str()), 0);
    // A relative target is resolved from the folder the link stands in, so this one stays inside
    // the deck's folder and is allowed.
    ASSERT_EQ(::symlink("docs/real.txt", (dir / "inner.txt").c_str()), 0);
    // Opening a FIFO for reading waits for a writer, so code that opened it before looking at its
    // type would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    Deck deck;
    ASSERT_NO_FATAL_FAILURE(fixture::compile_and_load(
        dir, "files",
        "#card files\n"
        "!$FILE notes.txt!a! !$FILE env.txt!b! !$FILE keys/id_rsa!c! !$FILE pipe!d! !$FILE docs!e!\n"
        "!$FILE inner.txt!f! !$FILE docs/real.txt!g! !$FILE readme.txt!h! !$FILE README.txt!i!\n"
        "#end\n",
        deck));
    SiteOptions options;
    options.deck_dir = dir.path;
    options.site_dir = dir / "site";
    options.copy_files = true;
    Site site = site_build(deck, site_default_look(), options);
    const std::string tail = "; its link is shown as text";
    EXPECT_EQ(site.notes, (std::vector<std::string>{
                              "$FILE \"notes.txt\" in card 0 \"files\" leads out of the deck's folder "
                              "through a link" + tail,
                              "$FILE \"env.txt\" in card 0 \"files\" leads out of the deck's folder "
                              "through a link" + tail,
                              "$FILE \"keys/id_rsa\" in card 0 \"files\" leads out of the deck's folder "
                              "through a link" + tail,
                              "$FILE \"pipe\" in card 0 \"files\" is no file in the deck's folder" + tail,
                              "$FILE \"docs\" in card 0 \"files\" is no file in the deck's folder" + tail}));
    // A link inside the folder is its file: one copy for both names.
    std::vector<std::string> copies;
    for (const SiteCopy &c : site.copies) copies.push_back(c.inside + " > " + c.name);
    // README.txt is the third copy and gets -3 in its name. Without that, it and readme.txt would
    // be one file on a file system that ignores case.
    EXPECT_EQ(copies, (std::vector<std::string>{"docs/real.txt > files/docs/real.txt",
                                                "readme.txt > files/readme.txt",
                                                "README.txt > files/README-3.txt"}));
    ASSERT_FALSE(site.files.empty());
    EXPECT_TRUE(has(site.files[0].bytes, "\na b c d e\n<a href=\"files/docs/real.txt\">f</a> "
                                         "<a href=\"files/docs/real.txt\">g</a> "
                                         "<a href=\"files/readme.txt\">h</a> "
                                         "<a href=\"files/README-3.txt\">i</a>\n"));
}

TEST(HtmlSite, MenuBarOnEveryPage) {
    SmallSite s(true);
    // Builds the bar expected on a page; only the Next item differs between pages. An access key
    // is the label's first character in lower case, "3" for 3D, and Quit, being plain text, has
    // none. Back falls back to the first card's page wherever it stands.
    auto bar = [](const std::string &next) {
        return "<nav id=\"menu\" class=\"menu\" aria-label=\"Menu\">\n<pre>"
               "<a href=\"first.html\" accesskey=\"h\">Home</a>  "
               "<a href=\"first.html\" accesskey=\"b\" " + std::string(BACK) + ">Back</a>  " + next +
               "  <a href=\"keywords.html\" accesskey=\"s\">Search</a>  Quit  "
               "<a href=\"first.html\" accesskey=\"3\">3D</a></pre>\n";
    };
    EXPECT_EQ(menu_of(s.page("first.html")), bar("<a href=\"second.html\" accesskey=\"n\">Next</a>"));
    EXPECT_EQ(menu_of(s.page("second.html")), bar("<a href=\"a~26b.html\" accesskey=\"n\">Next</a>"));
    // The last card and the keyword page have no next card. The card without
    // links selects the menu's default link, its first.
    std::string last = bar("Next");
    // Replacing zero characters inserts: the class goes in before the Home link's access key, the
    // only "h" in the bar.
    last.replace(last.find("accesskey=\"h\""), 0, "class=\"default\" ");
    EXPECT_EQ(menu_of(s.page("a~26b.html")), last);
    EXPECT_EQ(menu_of(s.page("keywords.html")), last);
}

TEST(HtmlSite, KeywordPageAToZ) {
    SmallSite s(true);
    const std::string &page = s.page("keywords.html");
    EXPECT_TRUE(has(page, "<title>Keywords - Tiny &lt;&amp;&quot;&gt; Deck</title>"));
    size_t start = page.find("<main");
    size_t end = page.find("</main>");
    ASSERT_NE(end, std::string::npos);
    // Order is by byte with letters taken as capitals: 9 (39h), < (3Ch), A to Z, then _ (5Fh). So
    // "Other" comes up twice, before and after the letters, and the running number keeps the ids
    // apart: k-Other-1 and k-Other-6. The name marked with @ is listed without a card in brackets;
    // the names second and a&b, which lack the mark, are not listed.
    EXPECT_EQ(page.substr(start, end - start),
              "<main id=\"card\" class=\"client keywords\">\n<h2>Keywords</h2>\n"
              "<p class=\"initials\"><a href=\"#k-Other-1\">Other</a> <a href=\"#k-A-2\">A</a> "
              "<a href=\"#k-F-3\">F</a> <a href=\"#k-S-4\">S</a> <a href=\"#k-Z-5\">Z</a> "
              "<a href=\"#k-Other-6\">Other</a></p>\n"
              "<h3 id=\"k-Other-1\">Other</h3>\n<ul>\n"
              "<li><a href=\"a~26b.html\">9lives</a> (a&amp;b)</li>\n"
              "<li><a href=\"first.html\">&lt;&amp;&quot;x&#39;&gt;</a> (first)</li>\n"
              "</ul>\n<h3 id=\"k-A-2\">A</h3>\n<ul>\n"
              "<li><a href=\"a~26b.html\">Alpha</a> (a&amp;b)</li>\n"
              "</ul>\n<h3 id=\"k-F-3\">F</h3>\n<ul>\n"
              "<li><a href=\"first.html\">first</a></li>\n"
              "</ul>\n<h3 id=\"k-S-4\">S</h3>\n<ul>\n"
              "<li><a href=\"first.html\">start</a> (first)</li>\n"
              "</ul>\n<h3 id=\"k-Z-5\">Z</h3>\n<ul>\n"
              "<li><a href=\"a~26b.html\">zeta</a> (a&amp;b)</li>\n"
              "</ul>\n<h3 id=\"k-Other-6\">Other</h3>\n<ul>\n"
              "<li><a href=\"a~26b.html\">_under</a> (a&amp;b)</li>\n"
              "</ul>\n");
}

// Every page of the site is valid HTML5 as tidy reads it (Debian package tidy).
TEST(HtmlSite, PagesAreValidHtml) {
    SmallSite s(true);
    std::string error;
    ASSERT_TRUE(site_write(s.dir / "site", s.site, error)) << error;
    for (const SiteFile &f : s.site.files) {
        // The length is tested first: for a shorter name size() - 5 would wrap round, and substr
        // would throw. deck.css is passed over here.
        if (f.name.size() < 5 || f.name.substr(f.name.size() - 5) != ".html") continue;
        fixture::Run r = fixture::run_program(s.dir.path, "/usr/bin/tidy", {"-q", "-e", "site/" + f.name});
        // tidy exits with 1 for warnings and 2 for errors, so 0 rules out both.
        EXPECT_EQ(r.status, 0) << f.name << "\n" << r.out << r.err;
        // With -q and -e tidy prints nothing but its findings, so any output at all counts as a
        // failure.
        EXPECT_EQ(r.out + r.err, "") << f.name;
    }
}

}  // namespace
