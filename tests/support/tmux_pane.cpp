// A captured tmux pane parsed into cells.
#include "tests/support/tmux_pane.h"

namespace {

// An empty field counts as 0, as SGR defines it: an empty string gives one 0, and 1;;44 gives 1,
// 0, 44. The loop condition allows at to equal the size, so a trailing semicolon yields its 0 as
// well.
std::vector<int> tmux_pane_numbers(const std::string &params) {
    std::vector<int> numbers;
    size_t at = 0;
    while (at <= params.size()) {
        const size_t end = params.find(';', at);
        const std::string n = params.substr(at, end == std::string::npos ? std::string::npos : end - at);
        numbers.push_back(n.empty() ? 0 : std::stoi(n));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return numbers;
}

// The first byte of a UTF-8 sequence tells its length: U+2502 starts with 0xE2 and takes three
// bytes.
size_t tmux_pane_char_len(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

}  // namespace

void tmux_pane_apply(PaneLook &look, const std::string &params) {
    const std::vector<int> p = tmux_pane_numbers(params);
    for (size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        // A reset clears only what came before it; later numbers in the same sequence still apply,
        // so 33;0;34 ends with foreground 34.
        if (v == 0) look = PaneLook{};
        else if (v == 1) look.bold = true;
        else if (v == 4) look.underline = true;
        else if (v == 5) look.blink = true;
        else if (v == 7) look.reverse = true;
        else if (v == 22) look.bold = false;
        else if (v == 24) look.underline = false;
        else if (v == 25) look.blink = false;
        else if (v == 27) look.reverse = false;
        else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) look.fg = v;
        else if (v == 39) look.fg = -1;
        else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) look.bg = v;
        else if (v == 49) look.bg = -1;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? look.fg : look.bg) = 1000 + p[i + 2];
            // Steps over the 5 and the colour index. Read as attributes, the 5 in 38;5;208 would
            // switch on blink; the colour is stored as 1208.
            i += 2;
        }
    }
}

std::string tmux_pane_look_text(const PaneLook &look) {
    return std::to_string(look.fg) + "/" + std::to_string(look.bg) + "/" + (look.bold ? "b" : "") +
           (look.blink ? "k" : "") + (look.reverse ? "r" : "") + (look.underline ? "u" : "");
}

PaneRows tmux_pane_parse(const std::string &text) {
    PaneRows rows(1);
    // The look lives outside the loop and carries over from row to row, since a line feed does not
    // reset it.
    PaneLook look;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            // The sequence is taken to end at the next m; its parameters lie between the bracket
            // and that letter.
            const size_t end = text.find('m', i);
            if (end == std::string::npos) break;
            tmux_pane_apply(look, text.substr(i + 2, end - i - 2));
            i = end + 1;
        } else {
            const size_t len = tmux_pane_char_len(c);
            // The look is stored as text with each cell, so later sequences do not change cells
            // already read. At the end of the text substr cuts a partial character short and the
            // loop then stops.
            rows.back().push_back({text.substr(i, len), tmux_pane_look_text(look)});
            i += len;
        }
    }
    return rows;
}
