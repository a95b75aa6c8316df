// Plain forms: the forms of the common characters that code page 437 lacks,
// and what every row of the table must hold to be written into a source.
#include "compiler/plain_form.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "screen/cp437.h"

namespace {

TEST(PlainForm, CommonCharacters) {
    const struct {
        char32_t ch;
        const char *form;
    } cases[] = {
        {0x2018, "'"},  {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},     // quotes, prime
        {0x201C, "\""}, {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2033, "\""},    // double, double prime
        {0x2010, "-"},  {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "--"},    // hyphens, dashes
        {0x2015, "--"}, {0x2026, "..."}, {0x2002, " "},   {0x2003, " "},   {0x2009, " "},     // ellipsis, spaces
        {0x202F, " "},  {0x200B, ""},    {0x00A9, "(c)"}, {0x00AE, "(R)"}, {0x2122, "(TM)"},  // zero-width, signs
        {0x2192, "->"}, {0x21D2, "=>"},  {0x21D0, "<="},  {0x22A3, "-|"},  {0x00D7, "x"},     // arrows, -|, times
        {0x2022, "\xF9"}, {0xFB01, "fi"}, {0xFB02, "fl"}, {0xFB00, "ff"},  {0xFB03, "ffi"},   // bullet, ligatures
        {0x0160, "S"},  {0x0151, "o"},   {0x0142, "l"},   {0x00D8, "O"},   {0x0110, "D"},     // letters without marks
        {0x00C3, "A"},  {0x0131, "i"},   {0x00DE, "TH"},  {0x0153, "oe"},  {0x01E2, "\x92"},  // AE with macron: AE
    };
    for (const auto &c : cases) {
        const PlainForm *p = plain_form_find(c.ch);
        ASSERT_NE(p, nullptr) << std::hex << static_cast<unsigned>(c.ch);
        EXPECT_STREQ(p->form, c.form) << std::hex << static_cast<unsigned>(c.ch);
    }
    // Without a form: what code page 437 has, and what has no plain form.
    for (char32_t ch : {U'\u00E9', U'\u00A0', U'\u2190', U'\u20AC', U'\u0259', U'\u4E2D', U'\U0001F600'})
        EXPECT_EQ(plain_form_find(ch), nullptr) << std::hex << static_cast<unsigned>(ch);
}

// Every row: sorted and once, a form the reader takes as plain text (no
// control byte: no link code, tab, line end or Ctrl-Z), for a character that
// code page 437 lacks or whose byte there cannot stand in a source or a dump.
TEST(PlainForm, EveryRowCanBeWritten) {
    size_t count;
    const PlainForm *table = plain_form_table(count);
    ASSERT_GT(count, 300u);
    for (size_t i = 0; i < count; i++) {
        const PlainForm &p = table[i];
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(p.ch));
        if (i > 0) {
            EXPECT_LT(table[i - 1].ch, p.ch);
        }
        EXPECT_EQ(plain_form_find(p.ch), &p);
        EXPECT_LE(std::strlen(p.form), PLAIN_FORM_MAX);
        for (const char *c = p.form; *c; c++) {
            const auto b = static_cast<unsigned char>(*c);
            EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << static_cast<unsigned>(b);
        }
        const int code = cp437_from_unicode(p.ch);
        EXPECT_TRUE(code < 0 || code < 0x20) << "code page 437 has it as " << code;
        // The letters are letters again.
        if (p.ch >= 0xC0 && p.ch <= 0x24F && p.ch != 0xD7) {
            for (const char *c = p.form; *c; c++) EXPECT_TRUE(std::isalpha(*c) || *c == '\x91' || *c == '\x92') << p.form;  // or ae, AE
        }
    }
}

}  // namespace
