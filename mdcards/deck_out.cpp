// The deck of a card source, compiled in-process (see deck_out.h).
#include "mdcards/deck_out.h"

#include <cstdlib>
#include <unistd.h>

#include "compiler/diagnostics.h"
#include "compiler/driver.h"
#include "compiler/options.h"
#include "deckwrite/diag.h"

namespace {

// The compiler's messages, each named by the Markdown line its source line
// comes from.
struct Remap : MessageSink {
    const MdSet &set;
    const CardSource &source;
    const std::string &deck_path;
    std::vector<std::string> &messages;
    Remap(const MdSet &s, const CardSource &src, const std::string &deck, std::vector<std::string> &m)
        : set(s), source(src), deck_path(deck), messages(m) {}

    void message(int kind, int32_t line, const std::string &text) override {
        std::string where = deck_path;
        if (line > 0 && static_cast<size_t>(line) <= source.origins.size()) {
            const SourceOrigin &o = source.origins[line - 1];
            if (static_cast<size_t>(o.file) < set.files.size()) {
                where = set.files[o.file].named;
                if (o.md_line > 0) where += ":" + std::to_string(o.md_line);
            }
        }
        std::string flat = text;
        for (char &c : flat)
            if (c == '\n') c = ' ';
        messages.push_back(where + (kind == MSG_ERROR ? ": error: " : ": warning: ") + flat);
    }
};

bool write_all(int fd, const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int deckout_compile(const MdSet &set, const CardSource &source, const std::string &deck_path,
                    std::vector<std::string> &messages) {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string card_path = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/mdcards-XXXXXX.txt";
    int fd = ::mkstemps(card_path.data(), 4);
    if (fd < 0) {
        messages.push_back(deck_path + ": error: cannot write the card source into " + card_path);
        return 1;
    }
    const bool written = write_all(fd, source.text);
    ::close(fd);
    if (!written) {
        ::unlink(card_path.c_str());
        messages.push_back(deck_path + ": error: cannot write the card source into " + card_path);
        return 1;
    }
    Remap remap(set, source, deck_path, messages);
    CompileOptions defaults;
    defaults.message_sink = &remap;
    std::vector<std::string> args = {"mkdeck", "--utf8", "--output", deck_path, card_path};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = mkdeck_main(static_cast<int>(args.size()), argv.data(), defaults);
    ::unlink(card_path.c_str());
    return status;
}
