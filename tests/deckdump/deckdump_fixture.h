// Shared helpers of the deckdump tests: a scratch directory, decks compiled in
// the test process, the built deckdump run as a program, file bytes, and a coder that codes lines with
// a deck's own tree (to build damaged records that mkdeck would never write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deckdump/deck_check.h"
#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "tests/support/deck_bytes.h"
#include "tests/support/deck_faults.h"
#include "tests/support/deck_writer.h"
#include "tests/support/test_files.h"

namespace fixture {

using test_files::read_file;
using test_files::write_file;

using deck_faults::fault_list;
using deck_writer::compile;
using test_files::TempDir;

using Run = test_files::RunResult;

// Runs a built program in `dir` without a terminal; standard output and error
// are captured.
inline Run run_program(const std::string &dir, const std::string &program,
                       const std::vector<std::string> &args) {
    return test_files::run_program(dir, program, args);
}

inline Run run_deckdump(const std::string &dir, const std::vector<std::string> &args) {
    return run_program(dir, BIN_DIR "/deckdump", args);
}

// Compiles `source` in the test process and loads the deck it wrote: the test
// fails when the compilation does not complete or the deck cannot be read, and records a
// failure for every fault the checker finds. Call through ASSERT_NO_FATAL_FAILURE.
inline void compile_and_load(const TempDir &dir, const std::string &name, const std::string &source, Deck &deck) {
    std::string log;
    std::string path = compile(dir, name, source, &log);
    ASSERT_FALSE(path.empty()) << log;
    ASSERT_EQ(deck_load(path, deck), RC_OK);
    EXPECT_TRUE(deck.faults.empty()) << fault_list(deck.faults);
}

// Codes lines with a deck's tree: the code of each byte is its path from
// entry 0.
struct Coder {
    std::vector<std::vector<int>> codes = std::vector<std::vector<int>>(256);

    explicit Coder(const HuffTree &tree) { walk(tree, 0, {}); }

    void walk(const HuffTree &tree, unsigned entry, std::vector<int> path) {
        for (int side = 0; side < 2; ++side) {
            std::vector<int> p = path;
            p.push_back(side);
            uint16_t w = tree.child[entry][side];
            if (w >= 256)
                codes[w - 256] = p;
            else
                walk(tree, w, p);
        }
    }

    // The bytes coded as one bit string, padded with zero bits.
    std::string code(const std::string &bytes) const {
        std::string out;
        int bits = 0;
        unsigned acc = 0;
        for (unsigned char c : bytes)
            for (int b : codes[c]) {
                acc = (acc << 1) | static_cast<unsigned>(b);
                if (++bits == 8) {
                    out.push_back(static_cast<char>(acc));
                    acc = 0;
                    bits = 0;
                }
            }
        if (bits) out.push_back(static_cast<char>(acc << (8 - bits)));
        return out;
    }
};

// A compiled link record: 01h, the target, file data, 80h, text, 03h.
inline std::string link_bytes(int16_t target, const std::string &text,
                              const std::string &file_data = "") {
    return deck_bytes::compiled_link(target, text, file_data);
}

// A card record: the 6-byte header, the name and the coded lines.
inline std::string card_record(uint8_t default_link, uint16_t width, uint16_t line_count,
                               const std::string &name, const std::string &coded_lines) {
    CardHeader header;
    header.default_link = default_link;
    header.width = width;
    header.line_count = line_count;
    std::string r(CARD_HEADER_SIZE, '\0');
    deck_put_card_header(header, reinterpret_cast<uint8_t *>(r.data()));
    return r + name + std::string(1, '\0') + coded_lines;
}

}  // namespace fixture
