// The user guide's web site in a real browser: headless Chromium (Debian
// package chromium) loads index.html and takes a screenshot, follows every
// link of every page through the DOM and finds the page or file it leads to,
// and shows the hot link colour on the focused link; tidy finds every page
// valid. HELPKIT_SCREENSHOT, when set, names a file the screenshot is kept in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/deckdump/deckdump_fixture.h"
#include "tests/support/chromium_driver.h"

namespace {

using fixture::TempDir;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 720;

struct GuideSite {
    TempDir dir;
    std::string site;
    std::vector<std::string> pages;  // the .html files, by name

    GuideSite() {
        // The deck beside the file its $FILE link names, as in examples/.
        std::filesystem::copy_file(PROJECT_SOURCE_DIR "/examples/readme.txt", dir / "readme.txt");
        fixture::Run made = fixture::run_program(dir.path, BIN_DIR "/mkdeck",
                                                 {PROJECT_SOURCE_DIR "/examples/guide.txt"});
        EXPECT_EQ(made.status, 0) << made.out;
        site = dir / "site";
        fixture::Run r = fixture::run_deckdump(dir.path, {"--html", "site", "--html-files", "guide.dck"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        for (const auto &e : std::filesystem::directory_iterator(site))
            if (e.path().extension() == ".html") pages.push_back(e.path().filename().string());
        std::sort(pages.begin(), pages.end());
    }
    std::string url(const std::string &page) const { return "file://" + site + "/" + page; }
};

// What a PNG's header says: its signature, then the IHDR chunk's width and height.
bool png_size(const std::string &png, unsigned &width, unsigned &height) {
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0 || png.compare(12, 4, "IHDR") != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (unsigned(static_cast<uint8_t>(png[at])) << 24) | (unsigned(static_cast<uint8_t>(png[at + 1])) << 16) |
               (unsigned(static_cast<uint8_t>(png[at + 2])) << 8) | unsigned(static_cast<uint8_t>(png[at + 3]));
    };
    width = be32(16);
    height = be32(20);
    return true;
}

TEST(HtmlChromium, PagesAreValidHtml) {
    GuideSite g;
    ASSERT_EQ(g.pages.size(), 24u);  // 22 cards, index.html and keywords.html
    for (const std::string &page : g.pages) {
        fixture::Run r = fixture::run_program(g.site, "/usr/bin/tidy", {"-q", "-e", page});
        EXPECT_EQ(r.status, 0) << page << "\n" << r.out << r.err;
    }
}

TEST(HtmlChromium, ScreenshotOfTheFirstPage) {
    GuideSite g;
    ChromiumDriver browser(g.dir / "profile", WIDTH, HEIGHT);
    ASSERT_TRUE(browser.started()) << browser.error();
    ASSERT_TRUE(browser.navigate(g.url("index.html"))) << browser.error();
    EXPECT_EQ(browser.evaluate("document.title"), "contents - helpkit User Guide");
    EXPECT_EQ(browser.evaluate("document.querySelector('h1').textContent"), "helpkit User Guide");
    // The style sheet is in force: the card window's text in grey on blue.
    EXPECT_EQ(browser.evaluate("getComputedStyle(document.querySelector('main')).backgroundColor"),
              "rgb(0, 0, 170)");
    std::string png = browser.screenshot();
    unsigned width = 0, height = 0;
    ASSERT_TRUE(png_size(png, width, height)) << browser.error();
    EXPECT_EQ(width, unsigned(WIDTH));
    EXPECT_EQ(height, unsigned(HEIGHT));
    if (const char *keep = std::getenv("HELPKIT_SCREENSHOT")) fixture::write_file(keep, png);
}

// Every link of every page, clicked in the page: a link into the same page
// must find its target there; any other lands on a page of the site or on the
// copied file. The back link goes back through the history, so its own check
// follows; here the page it leads to without scripts is loaded.
TEST(HtmlChromium, EveryLinkFindsItsTarget) {
    GuideSite g;
    ChromiumDriver browser(g.dir / "profile", WIDTH, HEIGHT);
    ASSERT_TRUE(browser.started()) << browser.error();
    std::set<std::string> reached;
    size_t followed = 0;
    for (const std::string &page : g.pages) {
        ASSERT_TRUE(browser.navigate(g.url(page))) << browser.error();
        int links = std::atoi(browser.evaluate("document.querySelectorAll('a[href]').length").c_str());
        EXPECT_GT(links, 0) << page;
        std::set<std::string> seen;  // a page's links to one place are followed once
        for (int i = 0; i < links; ++i) {
            std::string link = "document.querySelectorAll('a[href]')[" + std::to_string(i) + "]";
            std::string href = browser.evaluate(link + ".href");
            std::string raw = browser.evaluate(link + ".getAttribute('href')");
            if (!seen.insert(raw).second) continue;
            if (raw.rfind('#', 0) == 0) {
                EXPECT_EQ(browser.evaluate("document.getElementById('" + raw.substr(1) + "') !== null"),
                          "true") << page << " " << raw;
                continue;
            }
            if (browser.evaluate(link + ".hasAttribute('onclick')") == "true") {
                ASSERT_TRUE(browser.navigate(href)) << page << " " << raw << ": " << browser.error();
            } else {
                ASSERT_TRUE(browser.follow(link + ".click()", href))
                    << page << " link " << i << " (" << raw << "): " << browser.error();
            }
            std::string found = href.size() > 4 && href.substr(href.size() - 4) == ".txt"
                                    ? "document.contentType === 'text/plain' && "
                                      "document.body.textContent.includes('readme.txt')"
                                    : "document.querySelector('main#card') !== null";
            EXPECT_EQ(browser.evaluate(found), "true") << page << " -> " << href;
            reached.insert(href.substr(href.rfind('/') + 1));
            ++followed;
            ASSERT_TRUE(browser.navigate(g.url(page))) << browser.error();
        }
    }
    EXPECT_GT(followed, 100u);
    // Every card's page and the keyword page are reached from some page, and
    // the copied file too; index.html is where the site is entered.
    for (const std::string &page : g.pages)
        EXPECT_TRUE(page == "index.html" || reached.count(page)) << page;
    EXPECT_TRUE(reached.count("readme.txt"));
}

TEST(HtmlChromium, BackLinkGoesBackThroughTheHistory) {
    GuideSite g;
    ChromiumDriver browser(g.dir / "profile", WIDTH, HEIGHT);
    ASSERT_TRUE(browser.started()) << browser.error();
    ASSERT_TRUE(browser.navigate(g.url("keywords.html"))) << browser.error();
    // The new page parsed before its menu is clicked: the address changes first.
    ASSERT_TRUE(browser.follow("document.querySelector('a[href=\"text.html\"]').click()", g.url("text.html")))
        << browser.error();
    EXPECT_TRUE(browser.follow("document.querySelector('nav a[onclick]').click()", g.url("keywords.html")))
        << browser.error();
}

TEST(HtmlChromium, FocusedLinkShowsTheHotColour) {
    GuideSite g;
    ChromiumDriver browser(g.dir / "profile", WIDTH, HEIGHT);
    ASSERT_TRUE(browser.started()) << browser.error();
    ASSERT_TRUE(browser.navigate(g.url("index.html"))) << browser.error();
    auto colours = [&](const std::string &link) {
        return browser.evaluate("(s => s.color + ' on ' + s.backgroundColor)(getComputedStyle(" + link + "))");
    };
    const std::string hot = "rgb(0, 0, 0) on rgb(170, 170, 170)";       // 70h: black on grey
    const std::string cold = "rgb(255, 255, 255) on rgb(0, 0, 170)";    // 1Fh: white on blue
    std::string selected = "document.querySelector('main a.default')";
    std::string other = "document.querySelectorAll('main a')[3]";
    // Entering the card, its default link is the selected one, as in the viewer.
    EXPECT_EQ(colours(selected), hot);
    EXPECT_EQ(colours(other), cold);
    browser.evaluate(other + ".focus()");
    EXPECT_EQ(browser.evaluate("document.activeElement === " + other), "true");
    EXPECT_EQ(colours(other), hot);
    EXPECT_EQ(colours(selected), cold);
    // A menu link likewise.
    std::string menu = "document.querySelector('nav a[accesskey=\"s\"]')";
    browser.evaluate(menu + ".focus()");
    EXPECT_EQ(colours(menu), hot);
    EXPECT_EQ(colours(other), cold);
}

}  // namespace
