// Card table: pass 1's card names and measurements (see card_table.h).
// Calls: the Vstr arrays.
#include "compiler/card_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps parallel arrays in which one index means the same card. card_table_init comes first; then
// each card's name and line are appended together, and its measurements in a later call. The
// getters read by index and fall back to 0 or an empty string when vstr_elem gives null.
constexpr int TABLE_ROOM = 100;
constexpr int TABLE_GROWTH = 30;

uint16_t card_table_u16(const Vstr &table, int index) {
    const uint8_t *p = vstr_elem(table, static_cast<unsigned>(index));
    uint16_t value = 0;
    if (p) std::memcpy(&value, p, sizeof value);
    return value;
}

void card_table_append_u16(Vstr &table, long value) {
    // Only the low 16 bits are kept, so 65537 would be stored as 1.
    uint16_t v = static_cast<uint16_t>(value);
    vstr_insert(table, table.count, &v, 1);
}

void card_table_free_names(CardTable &table) {
    for (int i = 0; i < card_table_total(table); i++) std::free(const_cast<char *>(card_table_name(table, i)));
}

}  // namespace

CardTable::~CardTable() { card_table_free_names(*this); }

void card_table_init(CardTable &table) {
    // The names must be freed while names.count still covers them, before the array is set up
    // afresh.
    card_table_free_names(table);
    vstr_init(table.names, TABLE_ROOM, sizeof(char *), TABLE_GROWTH);
    vstr_init(table.lines, TABLE_ROOM, sizeof(int32_t), TABLE_GROWTH);
    vstr_init(table.widths, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
    vstr_init(table.line_counts, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
    vstr_init(table.center_widths, TABLE_ROOM, sizeof(uint16_t), TABLE_GROWTH);
}

void card_table_add_name(CardTable &table, const char *name, int32_t line) {
    char *copy = strdup(name);
    // The address of the pointer is passed, so the element holds the pointer itself and the table
    // owns the copy.
    vstr_insert(table.names, table.names.count, &copy, 1);
    vstr_insert(table.lines, table.lines.count, &line, 1);
}

int32_t card_table_line(const CardTable &table, int card) {
    const uint8_t *p = vstr_elem(table.lines, static_cast<unsigned>(card));
    int32_t line = 0;
    if (p) std::memcpy(&line, p, sizeof line);
    return line;
}

void card_table_add_measurements(CardTable &table, long width, long line_count, long center_width) {
    card_table_append_u16(table.widths, width);
    card_table_append_u16(table.line_counts, line_count);
    card_table_append_u16(table.center_widths, center_width);
}

int card_table_total(const CardTable &table) { return table.names.count; }

const char *card_table_name(const CardTable &table, int card) {
    const uint8_t *p = vstr_elem(table.names, static_cast<unsigned>(card));
    // This literal is not heap memory, so a caller must not free the result.
    if (!p) return "";
    const char *name = nullptr;
    std::memcpy(&name, p, sizeof name);
    return name;
}

const char *const *card_table_name_list(const CardTable &table) {
    // With no array yet, callers still get a readable pointer, to one null entry. No terminator is
    // added to a real list, so card_table_total bounds it.
    static const char *const none[1] = {nullptr};
    if (!table.names.data) return none;
    return reinterpret_cast<const char *const *>(table.names.data);
}

// Counting widths is enough, since card_table_add_measurements appends to all three arrays
// together.
int card_table_measured_total(const CardTable &table) { return table.widths.count; }

void card_table_measurements(const CardTable &table, int card, int *width, int *line_count, int *center_width) {
    *width = card_table_u16(table.widths, card);
    *line_count = card_table_u16(table.line_counts, card);
    *center_width = card_table_u16(table.center_widths, card);
}
