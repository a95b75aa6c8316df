// Set-up shared by the tests that run parts of the compiler in-process: a
// fresh Compilation (a new run), and its deck store opened on a temporary file
// of its own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "compiler/compilation.h"
#include "deckwrite/diag.h"
#include "deckwrite/store.h"

namespace compiler_fixture {

// A new run's state; messages go to no console.
inline std::unique_ptr<Compilation> new_compilation() {
    diag_reset();
    diag_set_console(nullptr);
    return std::make_unique<Compilation>();
}

// Creates a temporary file named after `prefix` and opens the run's deck store
// on it; `path` receives the file's path.
inline ::testing::AssertionResult open_scratch_deck_store(Compilation &run, const std::string &prefix,
                                                          std::string &path) {
    std::string name = "/tmp/" + prefix + "XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) return ::testing::AssertionFailure() << "cannot create " << name;
    close(fd);
    path = name;
    if (store_open(run.deck.store, path, OPEN_CREATE) != 0)
        return ::testing::AssertionFailure() << "cannot open the deck store on " << path;
    return ::testing::AssertionSuccess();
}

// Closes the deck store and removes its file.
inline void close_scratch_deck_store(Compilation &run, const std::string &path) {
    store_close(run.deck.store);
    unlink(path.c_str());
}

}  // namespace compiler_fixture
