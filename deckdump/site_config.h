// The viewer configuration a deck's web site takes its look from: the default
// block, a batch file whose first line starts the viewer with options, or a
// viewer executable that carries a configuration block.
//
// Calls the viewer configuration (its record and batch line) and the C stream
// library.
#pragma once

#include <string>

#include "deckdump/site_style.h"
#include "viewerconf/config_record.h"

// The look of a record's card window as the viewer picks it on a colour
// screen: `colors`, or `mono_colors` when the colour control says always
// monochrome (color_mode 2); the frame by `style` either way.
SiteLook site_look_of(const ConfigRecord &record);

// The look of the default block.
SiteLook site_default_look();

// Loads the look from a configuration file: a batch file when the name ends
// in ".bat" (any case), else a viewer executable searched for its block.
// False, with the reason in `error`, when the file cannot be opened, holds no
// block, ends inside its block, or has a batch line viewcfg would not read.
bool site_load_look(const std::string &path, SiteLook &look, std::string &error);
