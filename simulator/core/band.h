// The simulated band: the serial port the receiver answers on, the seek
// threshold, the rate its RDS comes at, and the stations with their level
// and their RDS. Read from a plain text file that a person edits; the format
// is in simulator/README.md.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rds_group.h"

// Channels in units of 100 kHz: 87.5 MHz .. 108.0 MHz.
constexpr int kBandFirstChannel = 875;
constexpr int kBandLastChannel = 1080;

struct StationSpec {
    int channel = 0;
    int level = 0;        // 0..100
    int lossPercent = 0;  // share of RDS blocks lost to noise

    // Either a recording played in a loop...
    std::vector<RdsGroup> recordedGroups;
    // ...or what the simulator's own encoder sends (characters in RDS code).
    std::optional<uint16_t> programmeId;
    std::string stationName;
    std::vector<std::string> radioTexts;
    std::optional<int> clockOffsetHalfHours;

    bool encodesRds() const { return programmeId.has_value(); }
};

// How many times the air's rate RDS groups may come at most: 100 times is
// some 1100 groups a second, far more than any test needs.
constexpr int kMostRdsRate = 100;

struct Band {
    int port = -1;  // n of COMn
    int seekThreshold = 30;
    // RDS groups come this many times as fast as on air; 1 is the air's
    // rate. Faster only for tests that just wait for names and texts.
    int rdsRate = 1;
    std::vector<StationSpec> stations;

    const StationSpec *stationAt(int channel) const;
};

struct BandError {
    int line = 0;
    std::string message;
};

struct BandParseResult {
    Band band;
    std::vector<BandError> errors;
    bool ok() const { return errors.empty(); }
};

// Reads a file the band refers to ("log recordings/x.spy"); nothing when it
// cannot be read.
using BandFileReader = std::function<std::optional<std::string>(const std::string &path)>;

BandParseResult parseBand(std::string_view text, const BandFileReader &readFile);

// "89.2" or "89.20" as channel 892; nothing for text that is not a frequency
// on the 100 kHz raster of the band.
std::optional<int> parseChannel(std::string_view megahertz);
