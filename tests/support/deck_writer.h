// Decks written in the test process: a card source compiled with the
// compiler's library as the mkdeck program compiles it (the same run over
// the same arguments, its messages captured), the deck left in a scratch
// directory or handed back as its bytes. The reader's, deckdump's and the
// viewer's tests build their decks with it instead of running the built
// mkdeck.
#pragma once

#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace deck_writer {

struct Written {
    int status = -1;       // mkdeck's exit status: 0 when the compilation completed
    std::string messages;  // what the run printed: standard output, then standard error
    std::string path;      // the deck; "" when the compilation did not complete
};

// Writes `source` as <name>.txt into `dir` and compiles it there (the current
// directory while it runs) with mkdeck's `options` in front of the card
// file's name: the deck is <name>.dck in `dir`.
Written write_file(const std::string &dir, const std::string &name, const std::string &source,
                   const std::vector<std::string> &options = {});

// The same in a scratch directory of its own, removed again: the deck's
// bytes, "" when the compilation did not complete (`messages`, when given,
// receives what the run printed either way).
std::string write_bytes(const std::string &source, const std::vector<std::string> &options = {},
                        std::string *messages = nullptr);

// The tests' compile helper: `source` compiled as <name>.txt in `dir`; the
// deck's path, or "" when the compilation did not complete (what it printed
// then in `log`, when given).
std::string compile(const test_files::WorkDir &dir, const std::string &name, const std::string &source,
                    std::string *log = nullptr);

}  // namespace deck_writer
