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
// comes from, and the source lines their texts name named so too: the reader
// of the messages never sees the card source.
struct Remap : MessageSink {
    const MdSet &set;
    const CardSource &source;
    const std::string &deck_path;
    std::vector<std::string> &messages;
    Remap(const MdSet &s, const CardSource &src, const std::string &deck, std::vector<std::string> &m)
        : set(s), source(src), deck_path(deck), messages(m) {}

    // The origin of source line `line`; null for a line the source does not have.
    const SourceOrigin *origin(int32_t line) const {
        return line > 0 && static_cast<size_t>(line) <= source.origins.size() ? &source.origins[line - 1] : nullptr;
    }
    const MdFile *file_of(const SourceOrigin &o) const {
        return o.file >= 0 && static_cast<size_t>(o.file) < set.files.size() ? &set.files[o.file] : nullptr;
    }

    void message(int kind, int32_t line, const std::string &text) override {
        std::string where = deck_path;
        const SourceOrigin *o = origin(line);
        if (const MdFile *f = o ? file_of(*o) : nullptr) {
            where = f->named;
            if (o->md_line > 0) where += ":" + std::to_string(o->md_line);
        }
        std::string flat = text;
        for (char &c : flat)
            if (c == '\n') c = ' ';
        messages.push_back(where + (kind == MSG_ERROR ? ": error: " : ": warning: ") + flat);
    }

    std::string line_name(int32_t line) override {
        const SourceOrigin *o = origin(line);
        if (!o) return MessageSink::line_name(line);
        const SourceCard *card =
            o->card >= 0 && static_cast<size_t>(o->card) < source.cards.size() ? &source.cards[o->card] : nullptr;
        // A line of the contents or the index is about a heading: its line,
        // and the card that shows it.
        const std::string made = card && card->file < 0 ? " (in the " + card->name + " card)" : "";
        if (const MdFile *f = file_of(*o)) {
            const std::string place =
                o->md_line > 0 ? "line " + std::to_string(o->md_line) + " of " + f->named : "a line of " + f->named;
            return place + made;
        }
        if (card) return "a line of the " + card->name + " card";
        return "a line before the first card (the files' names, the title)";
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
