// fmctl [--host FOLDER] [--json] COMMAND [ARGUMENTS], read into Options.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "frequency.h"

enum class Command { Info, Tune, Scan, Volume, Mute, Signal, Rds, Configure, Doctor, Survey, Ports };

struct Options {
    std::wstring host;  // as given; empty for fmctl.exe's folder
    bool json = false;
    Command command = Command::Info;
    uint32_t kilohertz = 0;                                                      // tune
    bool upward = true;                                                          // scan
    int level = 0;                                                               // volume; 0 when only read
    bool muted = false;                                                          // mute
    int watchSeconds = 0;                                                        // rds; 0 without --watch
    bool open = false;                                                           // doctor
    uint32_t fromKilohertz = BandLowKilohertz, toKilohertz = BandHighKilohertz;  // survey
    int rdsWaitSeconds = 10;                                                     // survey
    bool probe = false;                                                          // ports
    bool use = false;                                                            // ports --probe --use
    int port = 0, settingsVolume = 0;  // configure --port N [--volume LEVEL]; 0 when not given
};

// False with what is wrong in problem.
bool ParseCommandLine(const std::vector<std::wstring> &arguments, Options &options, std::wstring &problem);

extern const wchar_t Usage[];
