// cardview's own configuration block: the default block lies in the program's
// initialised data, and at start the program reads its executable file, finds
// the first block the way viewcfg does and takes its settings, so that a block
// viewcfg patched takes effect.
// Calls: the configuration record.
#pragma once

#include <string>

#include "viewerconf/config_record.h"

// The executable of the running program.
constexpr const char *OWN_EXECUTABLE = "/proc/self/exe";

// Reads the first block of an executable file into record: false when the
// file cannot be read or holds no whole block.
bool own_block_read(const std::string &path, ConfigRecord &record);

// The settings the program starts with: the block of its own executable, or
// the default block when that cannot be read.
ConfigRecord own_block_settings();
