// A tmux pane captured with its SGR sequences (capture-pane -p -e -N) parsed
// into rows of cells, each with its character (a UTF-8 sequence) and the look
// the sequences before it leave: foreground, background and the flags.
#pragma once

#include <string>
#include <vector>

struct PaneCell {
    std::string ch;
    std::string sgr;  // the look: "fg/bg/flags", e.g. "97/44/" or "37/40/br"
};

using PaneRows = std::vector<std::vector<PaneCell>>;

// The look SGR sequences leave. Colours are the SGR numbers (30-37, 90-97;
// 40-47, 100-107), 1000 + n for a 256-colour index, -1 for the default.
struct PaneLook {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
};

// The look after the parameters of one SGR sequence ("1;37;44", "" resets).
void tmux_pane_apply(PaneLook &look, const std::string &params);

// The look as the cells give it: "fg/bg/" and b, k, r, u for bold, blink,
// reverse and underline.
std::string tmux_pane_look_text(const PaneLook &look);

// The captured text as rows (split at '\n') of cells.
PaneRows tmux_pane_parse(const std::string &text);
