// fmctl survey: the receiver's own search run up the band, one station a
// line with its signal, name and radio text, then a count and the time taken.
#pragma once

#include "command_line.h"
#include "loaded_plugin.h"
#include "receiver_session.h"

// The session is open; returns the exit status (0 also after Ctrl+C).
int Survey(const Options &options, ReceiverSession &session, LoadedPlugin &plugin);
