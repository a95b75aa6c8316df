// Every public header of the libraries in one translation unit: they must
// compile together (no name defined twice, no layout constant with two
// meanings), this file must name every header the library folders hold, and
// the names the compiler and the readers use are the deck record layout's.
#include "decklib/deck_format.h"
#include "decklib/deck_reader.h"
#include "decklib/deck_records.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "decklib/text_format.h"
#include "decklib/unit_file.h"
#include "deckwrite/card_index.h"
#include "deckwrite/diag.h"
#include "deckwrite/huff.h"
#include "deckwrite/store.h"
#include "deckwrite/vstr.h"
#include "deckpath/path.h"
#include "filewatch/file_watch.h"
#include "compiler/byte_scan.h"
#include "compiler/card_compiler.h"
#include "compiler/card_file.h"
#include "compiler/card_table.h"
#include "compiler/commands.h"
#include "compiler/compilation.h"
#include "compiler/console.h"
#include "compiler/deck_build.h"
#include "compiler/deck_file.h"
#include "compiler/diagnostics.h"
#include "compiler/driver.h"
#include "compiler/global_menu.h"
#include "compiler/keyword_table.h"
#include "compiler/options.h"
#include "compiler/pass1.h"
#include "compiler/pass2.h"
#include "compiler/plain_form.h"
#include "compiler/source_reader.h"
#include "compiler/tag_file.h"
#include "compiler/watch.h"
#include "compiler/utf8_source.h"
#include "deckdump/deck_check.h"
#include "deckdump/deck_report.h"
#include "deckdump/dump_options.h"
#include "deckdump/html_site.h"
#include "deckdump/html_text.h"
#include "deckdump/link_graph.h"
#include "deckdump/site_command.h"
#include "deckdump/site_config.h"
#include "deckdump/site_manifest.h"
#include "deckdump/site_names.h"
#include "deckdump/site_style.h"
#include "deckdump/site_writer.h"
#include "screen/color_set.h"
#include "screen/cp437.h"
#include "screen/headless.h"
#include "screen/key_decode.h"
#include "screen/keyboard.h"
#include "screen/mouse.h"
#include "screen/platform.h"
#include "screen/region.h"
#include "screen/term_text.h"
#include "screen/tty_backend.h"
#include "screen/tty_row.h"
#include "screen/video.h"
#include "screen/window.h"
#include "viewerconf/batch.h"
#include "viewerconf/card_look.h"
#include "viewerconf/config_record.h"
#include "viewcfg/colour_editor.h"
#include "viewcfg/context_dialogs.h"
#include "viewcfg/driver.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/hotkey_dialogs.h"
#include "viewcfg/line_editor.h"
#include "viewcfg/main_menu.h"
#include "viewcfg/radio.h"
#include "viewcfg/session.h"
#include "viewcfg/setting_dialogs.h"
#include "cardview/card_export.h"
#include "cardview/command_line.h"
#include "cardview/deck_reload.h"
#include "cardview/deck_view.h"
#include "cardview/deck_watch.h"
#include "cardview/driver.h"
#include "cardview/file_data.h"
#include "cardview/history.h"
#include "cardview/hotkey.h"
#include "cardview/keyword_index.h"
#include "cardview/outside.h"
#include "cardview/own_block.h"
#include "cardview/regular_file.h"
#include "cardview/start_card.h"
#include "cardview/start_context.h"
#include "cardview/text_search.h"
#include "cardview/view_draw.h"
#include "cardview/file_window.h"
#include "cardview/index_window.h"
#include "cardview/key_table.h"
#include "cardview/keys_window.h"
#include "cardview/notice_window.h"
#include "cardview/question_window.h"
#include "cardview/search_prompt.h"
#include "cardview/view_host.h"
#include "cardview/view_paint.h"
#include "cardview/view_search.h"
#include "cardview/view_window.h"
#include "cardview/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

// The link codes and limits the compiler writes with are the ones the reader
// reads with: one definition, seen from both sides.
static_assert(LINK_START == 0x01 && LINK_TEXT == 0x02 && LINK_END == 0x03);
// These are compile-time checks, so a changed value stops the build of this test instead of
// failing a run.
static_assert(LINK_TEXT_COMPILED == 0x80 && LINE_END == 0x0A);
// The card numbers are pinned together because a record written under one limit must still fit the
// buffers and bounds of code that reads with the same names.
static_assert(CARD_RECORD_MAX == 4096 && CARD_HEADER_SIZE == 6 && CARD_LINES_MAX == 256);
static_assert(KEYWORD_PAGE_MAX == 1024 && KEYWORD_ENTRY_SIZE == 8);
// Two names from different headers must carry the same number; raising one without the other stops
// the build here.
static_assert(CARD_LIMIT == INDEX_MAX_CARDS);
// The table's order counts: the entry at index 9 has to be the one whose code is TARGET_FILE. An
// entry inserted before it moves it to index 10 and breaks the build, as does a TARGET_LOWEST
// other than -11.
static_assert(RESERVED_LINK_NAMES[9].code == TARGET_FILE && TARGET_LOWEST == -11);

// The test reads its own source text and compares it with what the ten library folders hold on
// disk. A new header in one of them therefore fails the test until an include line for it is added
// above. PROJECT_SOURCE_DIR has to be a string literal, since it is joined with the rest of the
// path at compile time.
TEST(Headers, EveryLibraryHeaderIsIncludedHere) {
    const std::string self = test_files::read_file(PROJECT_SOURCE_DIR "/tests/support/headers_test.cpp");
    // read_file gives an empty string for a file it cannot open. Stopping here keeps a wrong
    // source path from showing up as a long list of missing headers.
    ASSERT_FALSE(self.empty());
    std::vector<std::string> missing;
    // This list is kept by hand: a new library folder is not looked at until its name is added
    // here.
    for (const char *dir : {"decklib", "deckwrite", "deckpath", "filewatch", "compiler", "deckdump", "screen",
                            "viewerconf", "viewcfg", "cardview"}) {
        const std::string folder = std::string(PROJECT_SOURCE_DIR "/") + dir;
        // The iterator does not go down into subfolders, and it throws when the folder is not
        // there, so a renamed folder fails the test instead of passing as empty.
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() != ".h") continue;
            // Built in the form the include lines use, with the folder in front and a forward
            // slash, for example decklib/le.h.
            std::string name = std::string(dir) + "/" + entry.path().filename().string();
            // Both quotes are part of the search text, so the whole name has to match: an include
            // of deckwrite/store.h could not stand in for a header named store.hpp or for a
            // store.h in another folder.
            if (self.find("#include \"" + name + "\"") == std::string::npos) missing.push_back(name);
        }
    }
    // Directory order is unspecified; sorting makes the failure message the same on each run.
    std::sort(missing.begin(), missing.end());
    EXPECT_TRUE(missing.empty()) << "not included: " << testing::PrintToString(missing);
}

// What two programs share is a library with a folder of its own: no source
// folder includes a header of a program's folder but its own.
TEST(Headers, NoFolderIncludesAnotherProgramsFolder) {
    // Headers in these five folders are private to their folder. Folders left out of this list,
    // such as screen or compiler, count as shared, and an include of them is accepted from
    // anywhere.
    const std::vector<std::string> programs = {"mkdeck", "mdcards", "viewcfg", "deckdump", "cardview"};
    std::vector<std::string> crossing;
    // Twelve folders are scanned here, the ten of the test above plus mkdeck and mdcards, because
    // programs must keep the rule among themselves as well as the libraries.
    for (const char *dir : {"decklib", "deckwrite", "deckpath", "filewatch", "screen", "compiler", "viewerconf",
                            "mkdeck", "mdcards", "viewcfg", "deckdump", "cardview"}) {
        const std::string folder = std::string(PROJECT_SOURCE_DIR "/") + dir;
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            // Source files are scanned as well as headers, since a crossing include in a .cpp ties
            // two programs together just as much.
            if (ext != ".h" && ext != ".cpp") continue;
            const std::string text = test_files::read_file(entry.path().string());
            // Only the quoted form is searched for, so system includes in angle brackets do not
            // take part. The search goes on one character past the last hit and so reaches each
            // include in the text.
            for (size_t at = text.find("#include \""); at != std::string::npos;
                 at = text.find("#include \"", at + 1)) {
                // The search text is 10 characters long, so start is the first character of the
                // included path. With an include of screen/tty_row.h at offset 0, start is 10,
                // slash is 16 and end is 26, which gives the folder screen.
                const size_t start = at + 10, slash = text.find('/', start), end = text.find('"', start);
                // An include without a folder has no slash before its closing quote; the slash
                // found then belongs to later text and must not be used to cut out a name.
                if (slash == std::string::npos || slash > end) continue;
                const std::string included = text.substr(start, slash - start);
                // dir is a C string, but the comparison is with a std::string and so goes by
                // content. A hit is recorded as the including file, an arrow and the included
                // path, for example viewcfg/session.cpp -> cardview/viewer.h.
                if (included != dir && std::find(programs.begin(), programs.end(), included) != programs.end())
                    crossing.push_back(std::string(dir) + "/" + entry.path().filename().string() + " -> " +
                                       text.substr(start, end - start));
            }
        }
    }
    std::sort(crossing.begin(), crossing.end());
    EXPECT_TRUE(crossing.empty()) << testing::PrintToString(crossing);
}

}  // namespace
