// The commands that drive the plug-in; each returns the exit status (output.h).
#pragma once

#include "command_line.h"
#include "installation.h"

int RunPluginCommand(const Options &options, const Installation &installation);
