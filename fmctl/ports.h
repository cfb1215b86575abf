// fmctl ports [--probe]: the serial ports Windows knows, one a line, which
// one plugins.ini names and whether each can be opened now; with --probe,
// whether a receiver answers on each free one, and what to do next.
#pragma once

#include "command_line.h"
#include "installation.h"

// 0 listed, or with --probe a receiver answered; 1 none answered.
int Ports(const Options &options, const Installation &installation);
