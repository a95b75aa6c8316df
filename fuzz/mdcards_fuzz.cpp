// Fuzz target: mdcards on any bytes as Markdown, the card source it writes
// compiled in the same process as --deck compiles it.
//
// The run must end, and the card source must compile: the compiler may warn
// (a character that code page 437 lacks, a code line cut at the compiler's
// line limit), but it must complete the deck without an error; every message
// must be the compiler's own, named by a Markdown line of the input or by the
// deck. A document that makes more cards than a deck holds is refused before
// the compile, as mdcards refuses it. The deck must then be sound for
// deckdump's checker.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "deckdump/deck_check.h"
#include "mdcards/cards.h"
#include "mdcards/deck_out.h"
#include "mdcards/markdown.h"

namespace {

std::string base_dir;

void fail(const char *what, const std::string &detail) {
    std::fprintf(stderr, "mdcards_fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (base_dir.empty()) {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mdcards_fuzz.XXXXXX";
        if (!::mkdtemp(pattern.data())) return 0;
        base_dir = pattern;
    }
    MdSet set;
    md_reserve_name(set, CARDS_CONTENTS);
    md_reserve_name(set, CARDS_INDEX);
    md_add_file(set, "fuzz.md", std::string(reinterpret_cast<const char *>(data), size));
    md_convert(set, MdOptions{});
    DeckPlan plan = cards_plan(set, CardsOptions{});
    if (plan.cards.size() > cards_deck_limit()) return 0;
    const CardSource source = cards_write(set, plan);
    if (source.origins.size() != static_cast<size_t>(std::count(source.text.begin(), source.text.end(), '\n')))
        fail("line origins", std::to_string(source.origins.size()));
    const std::string deck = base_dir + "/fuzz.dck";
    std::vector<std::string> messages;
    const int status = deckout_compile(set, source, deck, messages);
    for (const std::string &m : messages) {
        const bool named = m.rfind("fuzz.md:", 0) == 0 || m.rfind("fuzz.md: ", 0) == 0 || m.rfind(deck + ": ", 0) == 0;
        if (!named || m.find(": warning: ") == std::string::npos) fail("message", m);
    }
    if (status != 0) fail("status", std::to_string(status));
    auto checked = std::make_unique<Deck>();
    if (deck_load(deck, *checked) != 0) fail("deck check", "unreadable");
    if (!checked->faults.empty()) fail("deck check", checked->faults[0].text);
    ::unlink(deck.c_str());
    return 0;
}
