// Set-up shared by the tests that run parts of the compiler in-process: the
// compiler's state back to a fresh run, and its deck store opened on a
// temporary file of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "compiler/commands.h"
#include "compiler/driver.h"
#include "compiler/keyword_table.h"
#include "decklib/deck_format.h"
#include "decklib/diag.h"
#include "decklib/store.h"

namespace compiler_fixture {

// The driver, the commands, the keyword table and the diagnostics as a new
// run finds them; messages go to no console.
inline void reset_compiler_state() {
    driver_reset();
    commands_reset();
    keyword_reset();
    diag_reset();
    diag_set_console(nullptr);
}

// Creates a temporary file named after `prefix` and opens the compiler's deck
// store on it; `path` receives the file's path.
inline ::testing::AssertionResult open_scratch_deck_store(const std::string &prefix, std::string &path) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return ::testing::AssertionFailure() << "cannot create " << name;
    close(fd);
    path = name;
    store_init(deck_store, DECK_DATA_START, 0);
    if (store_open(deck_store, path, OPEN_CREATE) != 0)
        return ::testing::AssertionFailure() << "cannot open the deck store on " << path;
    return ::testing::AssertionSuccess();
}

// Closes the deck store and removes its file.
inline void close_scratch_deck_store(const std::string &path) {
    store_close(deck_store);
    unlink(path.c_str());
}

}  // namespace compiler_fixture
