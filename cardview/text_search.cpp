// The text search through a deck's cards.
// Calls: the deck view.
#include "cardview/text_search.h"

#include <cstring>

namespace {

constexpr uint8_t KNOWN_NOT = 0, KNOWN_KEPT = 1, KNOWN_BAD = 2;

// The card's folded text, kept or in the scratch string; null when the card
// cannot be shown.
const std::string *search_text(SearchCache &cache, ViewDeck &deck, uint16_t n) {
    if (cache.known.size() != deck.card_count) {
        cache.known.assign(deck.card_count, KNOWN_NOT);
        cache.folded.assign(deck.card_count, std::string());
        cache.first_of.clear();
        cache.kept = 0;
    }
    if (n >= cache.known.size()) return nullptr;
    if (cache.known[n] == KNOWN_KEPT) return &cache.folded[n];
    if (cache.known[n] == KNOWN_BAD) return nullptr;
    const uint32_t position = deck_view_card_position(deck, n);
    auto first = cache.first_of.emplace(position, n).first;
    if (first->second != n) {
        // Another card of the same record: its text (kept, or read again into
        // the scratch string when the bound was reached).
        if (cache.known[first->second] == KNOWN_BAD) {
            cache.known[n] = KNOWN_BAD;
            return nullptr;
        }
        return search_text(cache, deck, first->second);
    }
    ++cache.decoded;
    if (!deck_view_card_text(deck, n, cache.scratch)) {
        cache.known[n] = KNOWN_BAD;
        return nullptr;
    }
    search_fold(cache.scratch);
    if (cache.kept + cache.scratch.size() > cache.limit) return &cache.scratch;
    cache.folded[n].assign(cache.scratch);  // a copy of its own size
    cache.kept += cache.folded[n].size();
    cache.known[n] = KNOWN_KEPT;
    return &cache.folded[n];
}

const char *search_find(const std::string &text, size_t from, const std::string &pattern) {
    if (from > text.size()) return nullptr;
    return static_cast<const char *>(
        memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size()));
}

// The byte offset of (line, col) in a card's text; the end when beyond it.
size_t search_offset(const std::string &text, int line, int col) {
    size_t at = 0;
    for (int l = 0; l < line; ++l) {
        const void *nl = std::memchr(text.data() + at, '\n', text.size() - at);
        if (!nl) return text.size();
        at = static_cast<size_t>(static_cast<const char *>(nl) - text.data()) + 1;
    }
    return std::min(text.size(), at + static_cast<size_t>(col < 0 ? 0 : col));
}

SearchMatch search_place(const std::string &text, uint16_t card, size_t offset) {
    SearchMatch m;
    m.card = card;
    size_t line_start = 0;
    for (size_t at = 0; at < offset;) {
        const void *nl = std::memchr(text.data() + at, '\n', offset - at);
        if (!nl) break;
        at = static_cast<size_t>(static_cast<const char *>(nl) - text.data()) + 1;
        line_start = at;
        ++m.line;
    }
    m.col = static_cast<int>(offset - line_start);
    return m;
}

// The first match at or after byte `from`; false when none.
bool search_forward_in(const std::string &text, size_t from, const std::string &pattern, size_t &at) {
    const char *hit = search_find(text, from, pattern);
    if (!hit) return false;
    at = static_cast<size_t>(hit - text.data());
    return true;
}

// The last match that starts before byte `before`; false when none.
bool search_backward_in(const std::string &text, size_t before, const std::string &pattern, size_t &at) {
    bool any = false;
    for (size_t from = 0;;) {
        const char *hit = search_find(text, from, pattern);
        if (!hit || static_cast<size_t>(hit - text.data()) >= before) return any;
        at = static_cast<size_t>(hit - text.data());
        any = true;
        from = at + 1;
    }
}

}  // namespace

bool operator==(const SearchMatch &a, const SearchMatch &b) {
    return a.card == b.card && a.line == b.line && a.col == b.col;
}

void search_fold(std::string &text) {
    // Without a branch, so that the compiler can fold many bytes at once.
    for (char &c : text) {
        const auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(u - (static_cast<unsigned char>(u - 'a') < 26 ? 0x20 : 0));
    }
}

std::vector<std::pair<int, int>> search_lines(const std::vector<std::string> &lines, const std::string &pattern) {
    std::vector<std::pair<int, int>> matches;
    if (pattern.empty()) return matches;
    std::string line;
    for (size_t l = 0; l < lines.size(); ++l) {
        line = lines[l];
        search_fold(line);
        for (size_t at = 0; (at = line.find(pattern, at)) != std::string::npos; at += pattern.size())
            matches.emplace_back(static_cast<int>(l), static_cast<int>(at));
    }
    return matches;
}

SearchOutcome search_step(SearchCache &cache, ViewDeck &deck, const std::string &pattern,
                          const SearchMatch &from, bool forward, bool at_from, SearchMatch &found) {
    const int count = deck.card_count;
    if (pattern.empty() || count == 0 || from.card >= count) return SearchOutcome::NOT_FOUND;
    // The card of `from`, from its place.
    if (const std::string *text = search_text(cache, deck, from.card)) {
        const size_t here = search_offset(*text, from.line, from.col);
        size_t at = 0;
        bool hit = forward ? search_forward_in(*text, here + (at_from ? 0 : 1), pattern, at)
                           : search_backward_in(*text, here + (at_from ? 1 : 0), pattern, at);
        if (hit) {
            found = search_place(*text, from.card, at);
            return SearchOutcome::FOUND;
        }
    }
    // The other cards in order, around the end, and the card of `from` whole.
    for (int step = 1; step <= count; ++step) {
        const int n = forward ? (from.card + step) % count : (from.card - step + count) % count;
        const bool wrapped = forward ? n <= from.card : n >= from.card;
        const std::string *text = search_text(cache, deck, static_cast<uint16_t>(n));
        if (!text) continue;
        size_t at = 0;
        bool hit = forward ? search_forward_in(*text, 0, pattern, at)
                           : search_backward_in(*text, text->size(), pattern, at);
        if (!hit) continue;
        found = search_place(*text, static_cast<uint16_t>(n), at);
        return wrapped ? SearchOutcome::WRAPPED : SearchOutcome::FOUND;
    }
    return SearchOutcome::NOT_FOUND;
}
