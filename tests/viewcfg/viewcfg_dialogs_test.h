// Shared fixture of the dialog tests: the editing screen built on the headless
// backend from a copy of the default record, with the page kept at every key the
// program reads, so that a test sees each screen the user would have seen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewerconf/config_record.h"

// The built-in headless backend, keeping the page as it stood at each key read.
struct SnapshotBackend : HeadlessBackend {
    std::vector<std::vector<uint8_t>> pages;
    uint16_t key_read() override {
        pages.push_back(headless_page());
        return HeadlessBackend::key_read();
    }
};

// A help line as row 24 shows it: the text padded with blanks to 80 columns.
inline std::string help_row(const std::string &text) {
    std::string row = text;
    row.resize(80, ' ');
    return row;
}

// The key word of a printable character on a US layout, as the keyboard gives it.
uint16_t dialog_key_for(char ch);

class DialogScreen : public ::testing::Test {
protected:
    SnapshotBackend screen;
    ConfigSession session;
    ConfigRecord &record = session.record;

    void SetUp() override { open_screen(); }
    void TearDown() override;

    // Builds the editing screen from `record` (a key closes the opening notice).
    void open_screen();
    // Closes the editing screen and builds it again from `record`.
    void reopen_screen();

    void press(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys) screen.keys.push_back(k);
    }
    void press(const std::vector<uint16_t> &keys) {
        for (uint16_t k : keys) screen.keys.push_back(k);
    }
    void type(const char *text) {
        for (const char *p = text; *p; ++p) screen.keys.push_back(dialog_key_for(*p));
    }
    int reads() const { return static_cast<int>(screen.pages.size()); }

    // Characters (raw code page 437 bytes) and attributes of the page as it stood
    // when key number `read` (0 first) was read; read -1 is the page now.
    std::string text(int read, int col, int row, int count) const;
    uint8_t attr(int read, int col, int row) const;
    // The attributes of count cells, all equal to a: true.
    bool attrs_are(int read, int col, int row, int count, uint8_t a) const;
};
