// The Context submenu and its three dialogs: Card Select, context string, card number.
#include "viewcfg/context_dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "screen/region.h"
#include "screen/window.h"
#include "viewcfg/edit_screen.h"
#include "viewcfg/line_editor.h"
#include "viewcfg/main_menu.h"
#include "viewcfg/radio.h"
#include "viewerconf/batch.h"
#include "viewerconf/config_record.h"

// Sets where the viewer starts, through a submenu whose rows lead to three dialogs. The string and
// number dialogs edit a local copy in a loop, put any error on the row below the field, and write
// session.record only once an entry passes its check. The radio dialog stores the mode that
// decides which source is used, and its labels show the current string and number. Card numbers
// pass through a pair of functions that turn the special values into words and back.
const char CONTEXT_UNDEFINED[] = "UNDEFINED";

namespace {

const char HINT_ACCEPT[] = "Use \x11\xC4\xD9 to accept, <ESC> to abort";

// Blanks row 1 of the current window, keeping its attributes.
void blank_message_row() { region_print(0, 1, " ", 0, -80, 0); }

void show_message(const char *text) { region_print(0, 1, text, 0, 80, 0); }

// A refusal is shown on the help line until the next character is taken.
bool accept_context_char(ConfigSession &session, uint8_t ch) {
    // A space is refused as well, so a typed context is a single word. These characters are
    // dropped without a message, and an earlier refusal stays on the help line.
    if (ch < 0x21 || ch > 0x7E) return false;
    if (session.batch_output && batch_char_unsafe(ch)) {
        edit_status_line(session, "The batch output file cannot carry \"%c\" in the context", ch);
        session.refusal_shown = true;
        return false;
    }
    // The help line is cleared only when a refusal is on it, so ordinary typing does not redraw
    // it.
    if (session.refusal_shown) edit_status_line(session, "%s", "");
    session.refusal_shown = false;
    return true;
}

// The minus sign is left out, so a negative number can be in the field only because the dialog put
// it there.
bool accept_letter_or_digit(uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

// Copies at most CONTEXT_MAX characters of src into out (CONTEXT_MAX + 1 bytes).
void copy_context(char *out, const char *src) {
    // The length is bounded because the source may hold no NUL; a longer string is cut to its
    // first 39 characters.
    size_t n = strnlen(src, CONTEXT_MAX);
    std::memcpy(out, src, n);
    out[n] = '\0';
}

// The whole context field is tested, and read no further than its 80 bytes: a
// block from a file may hold no NUL there.
bool record_context_blank(const ConfigRecord &record) {
    char field[CONFIG_TEXT_SIZE + 1];
    std::memcpy(field, record.context, CONFIG_TEXT_SIZE);
    field[CONFIG_TEXT_SIZE] = '\0';
    return context_blank(field);
}

// The word must be given in capitals, since only the text is converted. A text shorter than the
// word fails at its NUL, so nothing is read beyond it. Whatever follows the word is ignored:
// "lasting" counts as LAST.
bool starts_with_word(const char *text, const char *word) {
    size_t n = std::strlen(word);
    for (size_t i = 0; i < n; ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// These wrappers give the dialogs the form a submenu row calls, with the position fixed here.
uint16_t context_run_select(ConfigSession &session) { return context_select_dialog(41, 3, session); }
uint16_t context_run_string(ConfigSession &session) {
    return context_string_dialog(CENTERED, CENTERED, session);
}
uint16_t context_run_number(ConfigSession &session) {
    return context_number_dialog(CENTERED, CENTERED, session);
}

}  // namespace

// The cast matters: isspace is undefined for negative values, which a plain char above 7Fh can
// have.
bool context_blank(const char *text) {
    for (; *text; ++text)
        if (!std::isspace(static_cast<unsigned char>(*text))) return false;
    return true;
}

// "PREVIOUS" and its NUL fill the 9 bytes exactly. The cast to 16 bits keeps the numeric form to
// at most six characters, as in "-32768".
void context_number_text(char *out, int number) {
    if (number == CARD_FIRST) std::snprintf(out, CARD_TEXT_SIZE, "FIRST");
    else if (number == CARD_LAST) std::snprintf(out, CARD_TEXT_SIZE, "LAST");
    else if (number == CARD_PREVIOUS) std::snprintf(out, CARD_TEXT_SIZE, "PREVIOUS");
    else std::snprintf(out, CARD_TEXT_SIZE, "%d", static_cast<int16_t>(number));
}

int16_t context_number_parse(const char *text) {
    if (starts_with_word(text, "FIRST")) return CARD_FIRST;
    if (starts_with_word(text, "LAST")) return CARD_LAST;
    if (starts_with_word(text, "PREVIOUS")) return CARD_PREVIOUS;
    // A minus sign cannot be typed, but the field shows a number below -2 (one
    // just rejected, or one loaded from a file) with its sign: it reads back as
    // shown and is rejected again instead of turning into FIRST.
    const bool negative = *text == '-';
    if (negative) ++text;
    // Unsigned arithmetic makes an overlong entry wrap instead of overflowing: "70000" becomes
    // 4464, and "40000" becomes -25536 once it is returned as signed.
    uint16_t value = 0;  // the number cut to 16 bits as it is read
    for (; *text >= '0' && *text <= '9'; ++text)
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*text - '0'));
    if (negative) value = static_cast<uint16_t>(0u - value);
    return static_cast<int16_t>(value);
}

uint16_t context_menu(int x, int y, ConfigSession &session) {
    static const SubmenuRow rows[] = {
        {"Card Select", context_run_select},
        {"Set context", context_run_string},
        {"Set card number", context_run_number},
    };
    return menu_submenu(x, y, 17, 5, rows, 3, session, nullptr);
}

uint16_t context_select_dialog(int x, int y, ConfigSession &session) {
    // Entry i is the mode stored for radio row i, so the order must match that of labels below.
    static const int16_t modes[3] = {CONTEXT_STRING, CONTEXT_SCREEN, CONTEXT_CARD};
    ConfigRecord &record = session.record;
    // This changes the record before the dialog opens, and it stays changed even if the user
    // leaves with Esc. It has to come before the label is built from the context.
    if (record_context_blank(record)) std::strcpy(record.context, CONTEXT_UNDEFINED);
    char context[CONTEXT_MAX + 1];
    copy_context(context, record.context);
    char number[CARD_TEXT_SIZE];
    context_number_text(number, record.card_number);
    char given_context[64], given_number[64];
    std::snprintf(given_context, sizeof given_context, "Use given context: %s", context);
    std::snprintf(given_number, sizeof given_number, "Use given card number: %s", number);
    const char *const labels[3] = {given_context, "Read context from screen", given_number};
    // A mode that matches none of the three, as a file might hold, leaves the first row selected.
    int selected = 0;
    for (int i = 0; i < 3; ++i)
        if (modes[i] == record.context_mode) selected = i;
    radio_help(session, "context control");
    uint16_t result = radio_dialog(x, y, 3, labels, "Card Select", selected);
    // A result of 3 or more is the key that left the dialog, and the mode then stays as it was.
    if (result < 3) record.context_mode = modes[result];
    return result;
}

uint16_t context_string_dialog(int x, int y, ConfigSession &session) {
    edit_status_line(session, "%s", "");
    // The flag is reset together with the help line, as the last dialog may have ended with a
    // refusal still showing.
    session.refusal_shown = false;
    Window *win = edit_open_dialog(x, y, 50, 4, "Set Context String");
    if (!win) return 0;
    show_message(HINT_ACCEPT);
    char text[CONTEXT_MAX + 1];
    copy_context(text, session.record.context);
    const LineAcceptFn accept = [&session](uint8_t ch) { return accept_context_char(session, ch); };
    for (;;) {
        // This runs on every pass, so after a blank entry is refused the field comes back filled
        // with "UNDEFINED".
        if (context_blank(text)) std::strcpy(text, CONTEXT_UNDEFINED);
        int accepted = line_edit(0, 0, CONTEXT_MAX, "Context: ", text, CONTEXT_MAX + 1, line_get_key, accept);
        // The row is cleared after the edit and before any new error, so an error stays visible
        // during the whole of the next attempt.
        blank_message_row();
        if (!accepted) break;
        if (context_blank(text)) {
            show_message("Error: context cannot be blank");
            continue;
        }
        copy_context(session.record.context, text);
        break;
    }
    win_remove(win, 0);
    return 0;
}

uint16_t context_number_dialog(int x, int y, ConfigSession &session) {
    ConfigRecord &record = session.record;
    edit_status_line(session, "%s", "");
    Window *win = edit_open_dialog(x, y, 37, 4, "Set Card Number");
    if (!win) return 0;
    show_message(HINT_ACCEPT);
    int value = record.card_number;
    for (;;) {
        char text[CARD_TEXT_SIZE];
        // The field is rebuilt from value on each pass, so a rejected entry comes back as it was
        // read: 40000 returns as "-25536", and accepting that unchanged is refused again.
        context_number_text(text, value);
        int accepted = line_edit(0, 0, 8, "Card No: ", text, CARD_TEXT_SIZE, line_get_key,
                                 accept_letter_or_digit);
        blank_message_row();
        if (!accepted) break;
        value = context_number_parse(text);
        // The three special values are 0, -1 and -2, so this one comparison admits them along with
        // every positive number. The record keeps its old number until an entry passes.
        if (value >= CARD_PREVIOUS) {
            record.card_number = static_cast<int16_t>(value);
            break;
        }
        show_message("Invalid card number");
    }
    win_remove(win, 0);
    return 0;
}
