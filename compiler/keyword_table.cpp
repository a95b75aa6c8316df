// Keyword table: collection in pass 2, a stable sort on case-folded texts, the
// duplicate check and the page writer (one page, or leaf pages under a root).
// Calls: the record store, the diagnostics reporter, source_first_word of the reader.
#include "compiler/keyword_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "compiler/source_reader.h"
#include "decklib/le.h"
#include "decklib/result_code.h"
#include "deckwrite/store.h"

namespace {

// Words end at white space and at the link codes of a converted line: a card
// line whose name is a link (#card !t!shown! kw) leaves the link's LINK_END
// after its display text, and a keyword holds no link code.
bool kw_blank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || c == LINK_START || c == LINK_TEXT || c == LINK_END;
}

unsigned char kw_fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

const char *kw_text(const std::string &pool, const KeywordEntry &e) { return pool.data() + e.text_offset; }

int kw_compare(const std::string &pool, const KeywordEntry &a, const KeywordEntry &b) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(kw_text(pool, a));
    const unsigned char *q = reinterpret_cast<const unsigned char *>(kw_text(pool, b));
    for (;; ++p, ++q) {
        unsigned char x = kw_fold(*p), y = kw_fold(*q);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

size_t kw_page_bytes(const std::string &pool, const KeywordEntry &e) {
    return KEYWORD_ENTRY_SIZE + std::char_traits<char>::length(kw_text(pool, e)) + 1;
}

// Number of entries from `first` on that fit one page (0 when even the first
// does not).
size_t kw_fill(const std::string &pool, const std::vector<KeywordEntry> &list, size_t first) {
    size_t used = KEYWORD_COUNT_SIZE, taken = 0;
    for (size_t i = first; i < list.size(); ++i, ++taken) {
        used += kw_page_bytes(pool, list[i]);
        if (used > KEYWORD_PAGE_MAX) break;
    }
    return taken;
}

// Writes list[first, first + count) as one page; returns its position or a code.
int32_t kw_write_page(RecordStore &store, const std::string &pool, const std::vector<KeywordEntry> &list,
                      size_t first, size_t count) {
    uint8_t page[KEYWORD_PAGE_MAX];
    put_u16(page, static_cast<uint16_t>(count));
    size_t text_at = deck_keyword_texts_at(count), offset = 0;
    for (size_t i = 0; i < count; ++i) {
        const KeywordEntry &e = list[first + i];
        const char *text = kw_text(pool, e);
        size_t len = std::char_traits<char>::length(text) + 1;
        deck_put_keyword_entry(KeywordPageEntry{static_cast<uint16_t>(offset), e.card, e.child},
                               page + deck_keyword_entry_at(i));
        std::copy(text, text + len, page + text_at + offset);
        offset += len;
    }
    return store_add(store, page, static_cast<uint32_t>(text_at + offset));
}

void kw_report_duplicates(const KeywordTable &t, Diagnostics &diag) {
    const std::vector<KeywordEntry> &entries = t.entries;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        while (j < entries.size() && kw_compare(t.pool, entries[i], entries[j]) == 0) ++j;
        // About the card line where the keyword comes again (the sort keeps
        // the order of collection).
        if (j - i > 1)
            diagnostics_warning(diag, entries[i + 1].line, "Duplicate keyword: %s\n", kw_text(t.pool, entries[i]));
        i = j;
    }
}

// Sorts, reports duplicates and writes the pages; on RC_BOUNDS for a table
// that needs a third level, t.fitted is how many of the sorted keywords the
// two levels hold.
int32_t kw_write_table(KeywordTable &t, RecordStore &store, Diagnostics &diag) {
    std::vector<KeywordEntry> &entries = t.entries;
    const std::string &pool = t.pool;
    t.fitted = 0;
    if (entries.empty()) return 0;
    std::stable_sort(entries.begin(), entries.end(),
                     [&pool](const KeywordEntry &a, const KeywordEntry &b) { return kw_compare(pool, a, b) < 0; });
    kw_report_duplicates(t, diag);

    const size_t n = entries.size();
    size_t k = kw_fill(pool, entries, 0);
    if (k == 0) return RC_BOUNDS;
    if (k == n) return kw_write_page(store, pool, entries, 0, n);

    // Every page gives up its first entry as the root's separator for it; a
    // page left with nothing is not written and its one entry stays in the root
    // with child 0, as leaf entries have.
    std::vector<KeywordEntry> separators;
    std::vector<size_t> firsts;  // the entry each separator is
    for (size_t i = 0; i < n; i += k) {
        k = kw_fill(pool, entries, i);
        if (k == 0) return RC_BOUNDS;
        KeywordEntry sep = entries[i];
        sep.child = 0;
        if (k > 1) {
            int32_t pos = kw_write_page(store, pool, entries, i + 1, k - 1);
            if (pos < 0) return pos;
            sep.child = static_cast<uint32_t>(pos);
        }
        separators.push_back(sep);
        firsts.push_back(i);
    }
    const size_t in_root = kw_fill(pool, separators, 0);
    if (in_root != separators.size()) {  // a third level
        t.fitted = firsts[in_root];
        return RC_BOUNDS;
    }
    return kw_write_page(store, pool, separators, 0, separators.size());
}

// What the two levels of pages hold of this deck's keywords, and the first
// that they do not, about that keyword's card line.
void kw_report_full(const KeywordTable &t, Diagnostics &diag) {
    const size_t n = t.entries.size();
    size_t fitted_pages = 0;
    for (size_t i = 0; i < t.fitted; i += kw_fill(t.pool, t.entries, i)) fitted_pages++;
    const KeywordEntry &first_out = t.entries[t.fitted];
    diagnostics_error(diag, first_out.line,
                      "Error building keyword table\n%zu keywords (%zu bytes) do not fit its two levels of %zu-byte "
                      "pages: with this deck's keyword lengths the root page holds %zu pages of about %zu keywords, "
                      "%zu keywords in all; the first that does not fit is '%s', on %s. Drop about %zu "
                      "keyword%s, or shorten them.\n",
                      n, n * KEYWORD_ENTRY_SIZE + t.pool.size(), KEYWORD_PAGE_MAX, fitted_pages,
                      (t.fitted + fitted_pages / 2) / fitted_pages, t.fitted, kw_text(t.pool, first_out),
                      diagnostics_line(diag, first_out.line).c_str(), n - t.fitted, n - t.fitted == 1 ? "" : "s");
}

}  // namespace

void keyword_table_reset(KeywordTable &t) {
    t.entries.clear();
    t.pool.clear();
}

void keyword_table_add(KeywordTable &t, const char *text, int card, int32_t line) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        while (*p && kw_blank(*p)) ++p;
        if (!*p) return;
        const unsigned char *start = p;
        while (*p && !kw_blank(*p)) ++p;
        KeywordEntry e{static_cast<uint32_t>(t.pool.size()), static_cast<uint16_t>(card), 0, line};
        t.pool.append(reinterpret_cast<const char *>(start), p - start);
        t.pool.push_back('\0');
        t.entries.push_back(e);
        ++t.keyword_count;
    }
}

void keyword_table_collect(KeywordTable &t, char *card_line, int card, int32_t line) {
    char *end = card_line + std::char_traits<char>::length(card_line);
    if (end - card_line < 5) return;
    char *name = source_first_word(card_line + 1 + 4);  // after the command character and "card"
    if (!name || !*name) return;
    char *name_end = name + std::char_traits<char>::length(name);
    if (name[0] == '@') keyword_table_add(t, name + 1, card, line);
    // source_first_word put a zero byte where the name ended; the keywords follow it.
    if (name_end < end) keyword_table_add(t, name_end + 1, card, line);
}

int32_t keyword_table_write(KeywordTable &t, RecordStore &store, Diagnostics &diag) {
    const int32_t root = kw_write_table(t, store, diag);
    if (root == RC_BOUNDS && t.fitted > 0)  // a third level
        kw_report_full(t, diag);
    else if (root < 0)
        diagnostics_error(diag, NO_LINE, "Error building keyword table\n");
    return root;
}

uint32_t keyword_table_text_bytes(const KeywordTable &t) { return static_cast<uint32_t>(t.pool.size()); }
