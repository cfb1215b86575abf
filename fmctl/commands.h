// The commands that drive the plug-in; each returns the exit status.
#pragma once

#include "command_line.h"
#include "installation.h"

enum ExitStatus { ExitDone = 0, ExitFault = 1, ExitUsage = 2 };

int RunPluginCommand(const Options &options, const Installation &installation);
int RunDoctor(const Options &options, const Installation &installation);

// A failure, on standard error, or as {"error": ...} on standard output with --json.
void ReportError(bool json, const std::wstring &message);
