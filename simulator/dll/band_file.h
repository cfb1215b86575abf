// Where the simulated receiver's band comes from: the file gpstmc.band in
// the DLL's own folder when there is one, else the band built into the DLL.
#pragma once

#include <optional>

#include "band.h"

// Nothing when gpstmc.band exists but cannot be read or holds errors; the
// errors go to the debugger output, one line each.
std::optional<Band> loadBand();
