// libFuzzer target: whatever bytes come in, read as a band file and as a hex
// group log, must neither crash nor overrun; a band that reads cleanly is
// then played through the receiver for a while.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "band.h"
#include "clock.h"
#include "dump.h"
#include "hexlog.h"
#include "rds_decoder.h"
#include "receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);

    RdsDecoder decoder;
    for (const auto &group : parseHexLog(text)) decoder.feed(group);
    std::istringstream log(text);
    std::ostringstream json;
    dumpRds(log, json);

    // Any "log" line reads the input itself, so recorded stations get groups.
    auto result = parseBand(text, [&](const std::string &) { return std::optional<std::string>(text); });
    if (!result.ok()) return 0;
    ManualClock clock(1797406200000);
    Receiver receiver(result.band, clock);
    for (int step = 0; step < 40; ++step) {
        clock.advance(step * 97);
        switch (step % 5) {
        case 0: receiver.seek(step % 2 == 0); break;
        case 1: receiver.tune(kBandFirstChannel + step * 7); break;
        default: break;
        }
        receiver.signalQuality();
        receiver.stationName();
        receiver.radioText();
        receiver.clockTime();
    }
    return 0;
}
