// mkdeck and the deck checker over generated card sources: every deck that
// mkdeck completes without a warning must be one the checker finds sound. The
// sources come from fixed seeds and mix what authors write (cards, keywords,
// links to cards and reserved targets, a menu, the deck commands, centred
// lines, tabs, escaped markers) with what they get wrong (unknown targets,
// unclosed links, names written as links, file data with bytes of 80h and up,
// overlong lines and cards, commands out of place, bytes of every value).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/deckdump/deckdump_fixture.h"

namespace {

using fixture::TempDir;

// A small generator of its own (a 64-bit LCG), so that a seed gives the same
// source on every platform and library.
struct Gen {
    uint64_t state;
    explicit Gen(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    const T &pick(const std::vector<T> &items) { return items[static_cast<size_t>(below(static_cast<int>(items.size())))]; }
};

// One source. `messy` sources also hold what mkdeck warns about or refuses;
// tidy ones keep to what it takes silently, however odd (any byte in text,
// names written as links, file data with bytes of 80h and up, lines of
// exactly 256 characters, repeated card names).
struct SourceGen {
    Gen g;
    bool messy;
    std::vector<std::string> names;
    int serial = 0;  // keeps the keywords of a tidy source apart

    explicit SourceGen(uint64_t seed) : g(seed), messy(g.chance(40)) {}

    bool mess(int percent) { return messy && g.chance(percent); }

    // A byte of text: mostly letters and blanks, now and then punctuation,
    // a byte of 80h and up, a tab, a backslash or the link marker escaped, and
    // rarely any byte but the line feed.
    std::string text_byte() {
        int r = g.below(1000);
        if (r < 700) return std::string(1, static_cast<char>("etaoinshrdlucmfwyp ETAOIN   "[g.below(28)]));
        if (r < 800) return std::string(1, static_cast<char>(".,;:?()-_'\"0123456789"[g.below(21)]));
        if (r < 880) return std::string(1, static_cast<char>(0x80 + g.below(128)));
        if (r < 920) return "\t";
        if (r < 950) return "\\!";
        if (r < 970) return "\\";
        if (r < 985) return "#";
        int b = g.below(256);
        return b == '\n' ? "x" : std::string(1, static_cast<char>(b));
    }

    std::string text(int max_length) {
        std::string s;
        int n = g.below(max_length + 1);
        for (int i = 0; i < n; ++i) s += text_byte();
        return s;
    }

    std::string word() {
        static const std::vector<std::string> words = {"intro", "Intro", "index", "help", "topic", "next",
                                                       "a", "b", "z9", "\x8e" "cole", "last", "first"};
        std::string w = g.chance(80) ? g.pick(words) : "w\x84" + std::to_string(g.below(100));
        return w;
    }

    // A keyword: in a tidy source never one seen before.
    std::string keyword() { return messy ? word() : word() + "_" + std::to_string(++serial); }

    // File data: a file name, with bytes of 80h and up, of the longest length,
    // holding 80h itself (which mkdeck warns about); in a messy source also
    // too long.
    std::string file_data() {
        int r = g.below(20);
        if (r < 8) return "readme.txt";
        if (r < 12) return "caf\x82\x81\xff.txt";
        if (r < 14) return std::string(LINK_FILE_DATA_MAX, 'f');
        if (r < 15) return "a\x80" "b";
        if (r < 17 && messy) return std::string(static_cast<size_t>(80 + g.below(30)), 'f');
        return "doc" + std::to_string(g.below(10)) + "\xe9";
    }

    std::string target() {
        int r = g.below(100);
        if (r < 45 && !names.empty()) return g.pick(names);
        if (r < 55) return "";  // the shown text names the card: known or not
        if (r < 70) {
            static const std::vector<std::string> reserved = {"$home", "$PREV", "$next", "$srch", "$quit",
                                                              "$pgup", "$pgdn", "$fwin", "$last", "$homepage"};
            return g.pick(reserved);
        }
        if (r < 90 || !messy) {
            static const std::vector<std::string> with_file = {"$FILE", "$exec", "$Expt"};
            return g.pick(with_file) + (g.chance(90) ? " " + file_data() : "");
        }
        return word() + "?";  // unknown
    }

    std::string link() {
        std::string t = target();
        std::string shown = text(12);
        if (t.empty() && !messy) shown = names.empty() ? "$home" : g.pick(names);
        std::string s = "!" + t + "!" + shown;
        if (!mess(10)) s += "!";  // or left open
        return s;
    }

    std::string text_line() {
        std::string s;
        int parts = g.below(5);
        for (int i = 0; i < parts; ++i) s += g.chance(35) ? link() : text(20);
        if (g.chance(3)) {
            // Up to the limit of 256 visible characters, or past it.
            std::string plain;
            for (char c : s)
                if (c != '\t' && c != '!' && c != '\\') plain += c;
            s = plain.substr(0, 100) + std::string(156 + (messy ? g.below(20) : 0), 'w');
        }
        if (g.chance(10)) s += "  ";  // trailing blanks
        return s;
    }

    std::string card_line(const std::string &name) {
        std::string s = "#card ";
        int r = g.below(100);
        if (r < 70) {
            s += name;
        } else if (r < 80) {
            s += "@" + name;
        } else if (r < 95) {
            s += "!" + name + "!" + text(6) + "!";  // a name written as a link
        } else {
            s += messy ? "" : name;
        }
        int keywords = g.below(4);
        for (int i = 0; i < keywords; ++i) s += " " + keyword();
        return s;
    }

    std::string deck_command() {
        switch (g.below(messy ? 12 : 8)) {
        case 0: return "#deck title " + text(30);
        case 1: {
            std::string m = "#menu";
            int links = g.below(messy ? 6 : 4);
            for (int i = 0; i < links; ++i) m += " " + link() + " ";
            return m.substr(0, messy ? std::string::npos : 60);
        }
        case 2: return "#size " + std::to_string(messy ? g.below(90) : 40 + g.below(30)) + " " +
                       std::to_string(messy ? g.below(30) : 3 + g.below(18));
        case 3: return "#location " + std::to_string(messy ? g.below(90) - 2 : g.below(80)) + " " +
                       std::to_string(messy ? g.below(30) - 2 : g.below(25));
        case 4: return g.chance(50) ? "#default global card link first" : "#default global card link last";
        case 5: return "#rem " + text(10);
        case 6: return "#- " + text(10);
        case 7: return "";
        case 8: return "#default menu link " + std::to_string(g.below(8));
        case 9: return "#center line";
        case 10: return "#what";
        default: return text(10);
        }
    }

    void card(std::string &s, const std::string &name, bool last) {
        s += card_line(name) + "\n";
        int lines = g.chance(3) ? 250 + g.below(messy ? 40 : 7) : g.below(12);
        for (int i = 0; i < lines; ++i) {
            int r = g.below(100);
            if (r < 8) {
                s += "#center line\n";
            } else if (r < 11) {
                static const std::vector<std::string> links = {"first", "last", "1", "2", "5", "0"};
                s += "#default card link " + (messy ? g.pick(links) : std::string(g.chance(50) ? "first" : "last")) +
                     "\n";
                continue;
            }
            s += text_line() + "\n";
        }
        if (!(last || messy) || !g.chance(5)) s += "#end\n";
    }

    std::string source() {
        int cards = 1 + g.below(8);
        for (int i = 0; i < cards; ++i) names.push_back(word() + std::to_string(g.below(8)));
        std::string s;
        if (g.chance(50)) s += "#deck title " + text(30) + "\n";
        if (g.chance(50)) s += deck_command() + "\n";
        for (int i = 0; i < cards; ++i) {
            card(s, names[static_cast<size_t>(i)], i + 1 == cards);
            if (g.chance(30)) s += deck_command() + "\n";
        }
        if (g.chance(10)) s.pop_back();  // no line feed after the last line
        return s;
    }
};

TEST(GeneratedSources, DecksCompletedWithoutWarningsAreSound) {
    TempDir dir;
    constexpr int SOURCES = 400;
    int clean = 0;
    for (int seed = 1; seed <= SOURCES; ++seed) {
        const std::string source = SourceGen(static_cast<uint64_t>(seed)).source();
        fixture::write_file(dir / "gen.txt", source);
        fixture::Run r = fixture::run_program(dir.path, BIN_DIR "/mkdeck", {"gen.txt"});
        if (r.status != 0 || r.out.find("Warnings       : 0\n") == std::string::npos) continue;
        ++clean;
        Deck deck;
        ASSERT_EQ(deck_load(dir / "gen.dck", deck), RC_OK) << "seed " << seed;
        EXPECT_TRUE(deck.faults.empty()) << "seed " << seed << ":\n" << fixture::fault_list(deck.faults) << "source:\n"
                                         << source;
    }
    // The property says nothing unless enough sources compile cleanly.
    EXPECT_GE(clean, SOURCES / 10);
}

}  // namespace
