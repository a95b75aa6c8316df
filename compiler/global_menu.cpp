// Global menu: the authored or built-in menu line, its Alt hot keys and the
// deck's first record (see global_menu.h).
// Calls: the source reader, the link compiler, the Huffman coder, the record
// store and the diagnostics reporter.
#include "compiler/global_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/card_compiler.h"
#include "compiler/compilation.h"
#include "compiler/source_reader.h"
#include "decklib/deck_format.h"
#include "decklib/deck_records.h"
#include "deckwrite/huff.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"

const char BUILTIN_MENU_TEXT[] =
    "!$last!\360!  !$home!Home!  !$prev!Prev!  !$next!Next!  !$srch!Srch!  !$quit!Quit!\n";

namespace {

// The menu text and its visible length, authored or read from the built-in line.
std::string menu_take_text(Compilation &c) {
    if (c.deck.menu_given) return c.deck.menu_text;
    c.reader.link_marker = '!';
    source_from_text(c.reader, BUILTIN_MENU_TEXT);
    int visible = source_read_line(c.reader, c.reader.converted_line, READ_LIMIT);
    c.deck.menu_length = visible > 0 ? visible : 0;
    return std::string(c.reader.converted_line);
}

// Cuts a menu longer than 78 visible characters: the excess bytes go from the
// end of the text, just before its line feed.
void menu_limit(Compilation &c, std::string &text) {
    int &menu_length = c.deck.menu_length;
    if (menu_length <= MENU_LENGTH_MAX) return;
    diagnostics_warning(c.diag, c.deck.menu_line, "Menu too long -- truncated from %u to %u bytes\n",
                        static_cast<unsigned>(menu_length), static_cast<unsigned>(MENU_LENGTH_MAX));
    size_t body = (!text.empty() && text.back() == '\n') ? text.size() - 1 : text.size();
    size_t cut = std::min<size_t>(static_cast<size_t>(menu_length - MENU_LENGTH_MAX), body);
    text.erase(body - cut, cut);
    menu_length = MENU_LENGTH_MAX;
}

void menu_set_bounds(DeckBuild &deck) {
    deck.max_width = 78;
    deck.max_height = deck.menu_length > 0 ? 21 : 23;
    deck.header.min_width = static_cast<int16_t>(std::max<int>(deck.menu_length, 7));
}

// Builds the menu record from the compiled line; false when it cannot be stored.
bool menu_build_record(Diagnostics &diag, int32_t menu_line, const std::string &compiled,
                       std::vector<uint8_t> &record) {
    record.clear();
    if (compiled.size() <= 1) {
        record.push_back(0);
        return true;
    }
    const uint8_t *line = reinterpret_cast<const uint8_t *>(compiled.data());
    const int length = static_cast<int>(compiled.size());
    uint8_t keys[MENU_LINKS_MAX];
    int n = menu_hot_keys(line, length, keys, MENU_LINKS_MAX);
    if (n > MENU_LINKS_MAX) {
        diagnostics_error(diag, menu_line, "Too many links in menu: %d, at most %d\n", n, MENU_LINKS_MAX);
        return false;
    }
    record.push_back(static_cast<uint8_t>(n));
    record.insert(record.end(), keys, keys + n);
    std::vector<uint8_t> coded(compiled.size() + 8);
    uint32_t k = huff_encode(coded.data(), static_cast<uint32_t>(coded.size()), line,
                             static_cast<uint32_t>(length), 0, 1);
    if (k > coded.size()) {  // longer codes than the first guess: code it again
        coded.resize(k);
        k = huff_encode(coded.data(), k, line, static_cast<uint32_t>(length), 0, 1);
    }
    record.insert(record.end(), coded.begin(), coded.begin() + k);
    return true;
}

}  // namespace

uint8_t menu_hot_key(uint8_t c) { return deck_hot_key(c); }

int menu_hot_keys(const uint8_t *line, int length, uint8_t *keys, int keys_room) {
    int links = 0;
    for (int i = 0; i < length; ++i) {
        if (line[i] != LINK_START) continue;
        i += LINK_OFF_TARGET + LINK_TARGET_SIZE;  // the link code and the two target bytes
        while (i < length && line[i] != LINK_TEXT_COMPILED) ++i;  // file data, up to its 80h mark
        uint8_t key = (i + 1 < length) ? menu_hot_key(line[i + 1]) : 0;
        if (links < keys_room) keys[links] = key;
        ++links;
    }
    return links;
}

void menu_compile(Compilation &c) {
    const char saved_marker = c.reader.link_marker;
    std::string text = menu_take_text(c);
    menu_limit(c, text);
    menu_set_bounds(c.deck);

    std::string compiled;
    const int32_t menu_line = c.deck.menu_line;
    int n = card_compiler_links(c.links, c.diag, menu_line, text.c_str(), compiled);
    std::vector<uint8_t> record;
    if (n < 0) {
        diagnostics_error(c.diag, menu_line, "Missing '!' in menu at col %d\n", -n + 5);
    } else if (menu_build_record(c.diag, menu_line, compiled, record)) {
        int32_t pos = store_add(c.deck.store, record.data(), static_cast<uint32_t>(record.size()));
        if (pos < 0)
            deck_build_store_error(c.deck, c.diag, menu_line, pos, "adding menu");
        else
            c.deck.header.menu_pos = static_cast<uint32_t>(pos);
    }
    c.reader.link_marker = saved_marker;
}
