// Writing a site into its folder: made whole or not at all, files of the site
// replaced, everything else left alone, and nothing placed outside the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "deckdump/site_writer.h"
#include "tests/support/test_files.h"

namespace {

using test_files::read_file;
using test_files::WorkDir;
using test_files::write_file;

// Every path below the folder with the bytes of its files, in order; links
// shown as "-> target".
std::vector<std::string> tree(const std::string &dir) {
    std::vector<std::string> out;
    namespace fs = std::filesystem;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(dir)) {
        std::string name = e.path().lexically_relative(dir).string();
        if (e.is_symlink())
            out.push_back(name + " -> " + fs::read_symlink(e.path()).string());
        else if (e.is_directory())
            out.push_back(name + "/");
        else
            out.push_back(name + ": " + read_file(e.path().string()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The site's folder without the list of the files written there.
std::vector<std::string> tree_without_list(const std::string &dir) {
    std::vector<std::string> out = tree(dir);
    std::erase_if(out, [](const std::string &line) { return line.rfind(".deckdump-files", 0) == 0; });
    return out;
}

Site small_site(const WorkDir &dir) {
    write_file(dir / "notes.txt", "notes");
    Site site;
    site.files = {{"index.html", "new index"}, {"keywords.html", "new keywords"}, {"deck.css", "css"}};
    site.copies = {{dir.path, "notes.txt", "files/docs/notes.txt"}};
    return site;
}

TEST(SiteWriter, MakesMissingFoldersAndLeavesNoScratch) {
    WorkDir dir("site_writer_test");
    Site site = small_site(dir);
    std::string error;
    ASSERT_TRUE(site_write(dir / "web/site", site, error)) << error;
    EXPECT_EQ(tree_without_list(dir / "web/site"),
              (std::vector<std::string>{"deck.css: css", "files/", "files/docs/",
                                        "files/docs/notes.txt: notes", "index.html: new index",
                                        "keywords.html: new keywords"}));
    EXPECT_EQ(test_files::dir_names(dir / "web"), (std::vector<std::string>{"site"}));  // no scratch left
    // The folder made in one piece has the mode mkdir would give it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st;
    ASSERT_EQ(::stat((dir / "web/site").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0777 & ~mask);
}

TEST(SiteWriter, ReplacesTheSiteFilesAndNothingElse) {
    WorkDir dir("site_writer_test");
    Site site = small_site(dir);
    std::filesystem::create_directories(dir / "site/files");
    write_file(dir / "site/other.html", "not of this site");
    write_file(dir / "site/files/mine.txt", "mine");
    std::string error;
    ASSERT_TRUE(site_write(dir / "site", site, error)) << error;
    // Written again, with other pages: its own files are replaced, and a
    // file of the first site that this one has not stays the site's.
    site.files = {{"index.html", "newer index"}, {"deck.css", "css 2"}};
    ASSERT_TRUE(site_write(dir / "site", site, error)) << error;
    site.files.push_back({"keywords.html", "newest keywords"});
    ASSERT_TRUE(site_write(dir / "site", site, error)) << error;
    EXPECT_EQ(tree_without_list(dir / "site"),
              (std::vector<std::string>{"deck.css: css 2", "files/", "files/docs/",
                                        "files/docs/notes.txt: notes", "files/mine.txt: mine",
                                        "index.html: newer index", "keywords.html: newest keywords",
                                        "other.html: not of this site"}));
    std::string list = read_file(dir / "site/.deckdump-files");
    EXPECT_EQ(list.substr(0, list.find('\n') + 1), "deckdump site files 1\n");
    EXPECT_NE(list.find(" files/docs/notes.txt\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("mine.txt"), std::string::npos) << list;
}

// Whatever stands where a file of the site goes and was not written there by
// the site (or was, but has been changed or written anew since) stays; the
// reason names it and nothing is written.
TEST(SiteWriter, RefusesToReplaceWhatItDidNotWrite) {
    WorkDir dir("site_writer_test");
    Site site = small_site(dir);
    write_file(dir / "outside.txt", "outside");
    auto rewrite = [](const std::string &path, const std::string &bytes) {
        write_file(path + ".new", bytes);  // a new file under the name, as editors save
        ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
    };
    struct Case {
        std::string what;
        bool written_before;  // the site was written there once before
        std::function<void(const std::string &site_dir)> prepare;
        std::string error;  // after the site folder's path
    };
    const std::string none = "; no site written";
    const std::vector<Case> cases = {
        {"the author's own page", false,
         [](const std::string &d) { write_file(d + "/index.html", "the author's"); },
         ": would replace a file deckdump did not write: index.html" + none},
        {"a link where a page goes", false,
         [&](const std::string &d) {
             ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (d + "/keywords.html").c_str()), 0);
             write_file(d + "/files/docs/notes.txt", "the author's");
         },
         ": would replace files deckdump did not write: keywords.html, files/docs/notes.txt" + none},
        {"a page of the site written anew by someone else", true,
         [&](const std::string &d) { rewrite(d + "/deck.css", "someone else's"); },
         ": would replace a file deckdump did not write: deck.css" + none},
        {"a page of the site edited in place", true,
         [](const std::string &d) {
             int fd = ::open((d + "/index.html").c_str(), O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             EXPECT_EQ(::write(fd, "!", 1), 1);
             EXPECT_EQ(::futimens(fd, later), 0);
             ::close(fd);
         },
         ": would replace a file deckdump did not write: index.html" + none},
        {"a list that is not the site's", false,
         [](const std::string &d) { write_file(d + "/.deckdump-files", "1 2 index.html\n"); },
         "/.deckdump-files: not a list of files deckdump wrote" + none},
        {"a link as the list", true,
         [&](const std::string &d) {
             std::filesystem::rename(d + "/.deckdump-files", dir / "list");
             ASSERT_EQ(::symlink((dir / "list").c_str(), (d + "/.deckdump-files").c_str()), 0);
         },
         "/.deckdump-files: not a list of files deckdump wrote" + none},
    };
    for (const Case &c : cases) {
        std::string site_dir = dir / ("site" + std::to_string(&c - cases.data()));
        std::filesystem::create_directories(site_dir + "/files/docs");
        std::string error;
        if (c.written_before) {
            ASSERT_TRUE(site_write(site_dir, site, error)) << error;
        }
        c.prepare(site_dir);
        std::vector<std::string> before = tree(site_dir);
        EXPECT_FALSE(site_write(site_dir, site, error)) << c.what;
        EXPECT_EQ(error, site_dir + c.error) << c.what;
        EXPECT_EQ(tree(site_dir), before) << c.what;
    }
    EXPECT_EQ(read_file(dir / "outside.txt"), "outside");
}

TEST(SiteWriter, AFailureLeavesTheFolderAsItWas) {
    WorkDir dir("site_writer_test");
    Site site = small_site(dir);
    std::filesystem::create_directories(dir / "outside");
    struct Case {
        std::string what;
        std::function<void(const std::string &site_dir)> prepare;
        std::string error;  // after the site folder's path
    };
    const std::vector<Case> cases = {
        {"a folder where a page goes",
         [](const std::string &d) { std::filesystem::create_directories(d + "/keywords.html"); },
         "/keywords.html: Is a directory; no site written"},
        {"a link to a folder outside where files/ goes",
         [&](const std::string &d) {
             ASSERT_EQ(::symlink((dir / "outside").c_str(), (d + "/files").c_str()), 0);
         },
         "/files: Not a directory; no site written"},
        {"a file where files/ goes",
         [](const std::string &d) { write_file(d + "/files", "a file"); },
         "/files: Not a directory; no site written"},
    };
    for (const Case &c : cases) {
        std::string site_dir = dir / ("site" + std::to_string(&c - cases.data()));
        std::filesystem::create_directories(site_dir);
        write_file(site_dir + "/index.html", "old index");
        c.prepare(site_dir);
        std::vector<std::string> before = tree(site_dir);
        std::string error;
        EXPECT_FALSE(site_write(site_dir, site, error)) << c.what;
        EXPECT_EQ(error, site_dir + c.error) << c.what;
        EXPECT_EQ(tree(site_dir), before) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "outside"));
}

TEST(SiteWriter, FoldersItMadeGoAgainOnAFailure) {
    WorkDir dir("site_writer_test");
    Site site = small_site(dir);
    site.copies.push_back({dir.path, "gone.txt", "files/gone.txt"});  // vanished since the site was made
    std::string error;
    EXPECT_FALSE(site_write(dir / "new/site", site, error));
    EXPECT_EQ(error, dir / "gone.txt: No such file or directory; no site written");
    EXPECT_FALSE(test_files::path_exists(dir / "new"));

    write_file(dir / "plain", "a file");
    EXPECT_FALSE(site_write(dir / "plain/site", site, error));
    EXPECT_EQ(error, dir / "plain/site: Not a directory; no site written");
}

// A copy is streamed, its holes kept as holes: a large sparse file costs
// neither its size in memory nor on disc.
TEST(SiteWriter, CopiesStreamAndKeepHoles) {
    WorkDir dir("site_writer_test");
    const off_t size = off_t{256} << 20;
    {
        int fd = ::open((dir / "big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
        ASSERT_EQ(::pwrite(fd, "middle", 6, size / 2), 6);
        ASSERT_EQ(::pwrite(fd, "tail", 4, size - 4), 4);
        ::close(fd);
    }
    Site site;
    site.copies = {{dir.path, "big.bin", "files/big.bin"}};
    std::string error;
    ASSERT_TRUE(site_write(dir / "site", site, error)) << error;
    struct stat st;
    ASSERT_EQ(::stat((dir / "site/files/big.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, size);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);  // not written dense
    int fd = ::open((dir / "site/files/big.bin").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    auto at = [fd](off_t offset, size_t length) {
        std::string bytes(length, '?');
        ssize_t n = ::pread(fd, bytes.data(), length, offset);
        bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return bytes;
    };
    EXPECT_EQ(at(0, 8), std::string("head\0\0\0\0", 8));
    EXPECT_EQ(at(size / 2 - 2, 10), std::string("\0\0middle\0\0", 10));
    EXPECT_EQ(at(size - 6, 10), std::string("\0\0tail", 6));
    ::close(fd);
}

// What stands at a copy's path when the site is written is checked again: a
// link swapped in for the file or a folder on its way since the site was
// made is not followed, and a FIFO is refused without waiting for a writer.
TEST(SiteWriter, CopyFollowsNoLinkAndOpensOnlyARegularFile) {
    WorkDir dir("site_writer_test");
    std::filesystem::create_directories(dir / "deck/docs");
    std::filesystem::create_directories(dir / "secret");
    write_file(dir / "secret/id_rsa", "private key");
    ASSERT_EQ(::symlink((dir / "secret/id_rsa").c_str(), (dir / "deck/notes.txt").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "secret").c_str(), (dir / "deck/keys").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "deck/pipe").c_str(), 0600), 0);
    const std::string deck = dir / "deck";
    struct Case {
        std::string inside;
        std::string error;  // after the deck folder's path
    };
    const Case cases[] = {
        {"notes.txt", "/notes.txt: a link on the way, not followed; no site written"},
        {"keys/id_rsa", "/keys/id_rsa: a link on the way, not followed; no site written"},
        {"pipe", "/pipe: not a regular file; no site written"},
    };
    for (const Case &c : cases) {
        Site site;
        site.copies = {{deck, c.inside, "files/" + c.inside}};
        std::string error;
        EXPECT_FALSE(site_write(dir / "site", site, error)) << c.inside;
        EXPECT_EQ(error, deck + c.error);
        EXPECT_FALSE(test_files::path_exists(dir / "site"));
    }
}

}  // namespace
