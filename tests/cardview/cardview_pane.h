// Shared helpers of the cardview tests in tmux: a captured pane (with its SGR
// sequences, capture-pane -e) parsed into cells, each with its character and
// the look the sequences before it leave.
#pragma once

#include <string>
#include <vector>

namespace cardview_pane {

struct PaneCell {
    std::string ch;
    std::string sgr;  // the look: "fg/bg/flags" after every SGR sequence so far
};

// The look SGR sequences leave: foreground, background and the flags.
struct Look {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
    std::string text() const {
        return std::to_string(fg) + "/" + std::to_string(bg) + "/" + (bold ? "b" : "") + (blink ? "k" : "") +
               (reverse ? "r" : "") + (underline ? "u" : "");
    }
    void apply(const std::string &params) {
        std::vector<int> p;
        size_t at = 0;
        while (at <= params.size()) {
            size_t end = params.find(';', at);
            std::string n = params.substr(at, end == std::string::npos ? std::string::npos : end - at);
            p.push_back(n.empty() ? 0 : std::stoi(n));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0) *this = Look{};
            else if (v == 1) bold = true;
            else if (v == 4) underline = true;
            else if (v == 5) blink = true;
            else if (v == 7) reverse = true;
            else if (v == 22) bold = false;
            else if (v == 24) underline = false;
            else if (v == 25) blink = false;
            else if (v == 27) reverse = false;
            else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) fg = v;
            else if (v == 39) fg = -1;
            else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) bg = v;
            else if (v == 49) bg = -1;
            else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
                (v == 38 ? fg : bg) = 1000 + p[i + 2];
                i += 2;
            }
        }
    }
};

inline std::vector<std::vector<PaneCell>> parse_pane(const std::string &text) {
    std::vector<std::vector<PaneCell>> rows(1);
    Look look;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
            size_t end = text.find('m', i);
            if (end == std::string::npos) break;
            look.apply(text.substr(i + 2, end - i - 2));
            i = end + 1;
        } else {
            size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            rows.back().push_back({text.substr(i, len), look.text()});
            i += len;
        }
    }
    return rows;
}

}  // namespace cardview_pane
