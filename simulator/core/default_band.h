// The band the simulator ships with (bands/default.band, built in).
#pragma once

#include <string_view>

std::string_view defaultBandText();
