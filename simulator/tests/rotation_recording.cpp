// rds_rotation_recording: writes a hex log of stations that rotate several
// texts, heard through noise, one station after another as when tuning
// round the band, to time the decoder with `rdsdump --stats`:
//   rds_rotation_recording [groups [steady]] > rotation.spy
// "steady": each text stays on air for the encoder's usual time instead,
// several passes, as a decoder that needs a text's own turn to repeat it
// shows them too.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "hexlog.h"
#include "rotating_stations.h"

int main(int argc, char **argv)
{
    long total = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 400000;
    bool steady = argc > 2 && std::string(argv[2]) == "steady";
    if (argc > 3 || (argc > 2 && !steady) || total <= 0) {
        std::cerr << "usage: rds_rotation_recording [groups [steady]] > log.spy\n";
        return 2;
    }
    std::vector<RotatingStation> stations = rotatingStations();
    if (steady) {
        for (auto &station : stations)
            station.settings.passesPerText = 0;
    }
    // About 30 minutes of each station before the next.
    const long perStation = 20000;
    std::ios::sync_with_stdio(false);
    for (long written = 0, turn = 0; written < total; ++turn) {
        const RotatingStation &station = stations[static_cast<size_t>(turn) % stations.size()];
        auto count = static_cast<int>(std::min(perStation, total - written));
        for (const auto &group : heardThroughNoise(station.settings, count, static_cast<uint32_t>(turn + 1)).groups)
            std::cout << formatHexGroup(group) << '\n';
        written += count;
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
