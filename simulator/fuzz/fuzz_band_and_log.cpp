// libFuzzer target: whatever bytes come in, read as a band file and as a hex
// group log, must neither crash nor overrun, and the log's stream reader
// must agree with its whole-text parser; a band that reads cleanly is then
// played through the receiver for a while.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "band.h"
#include "dump.h"
#include "hexlog.h"
#include "rds_decoder.h"
#include "receiver.h"
#include "time_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);

    RdsDecoder decoder;
    auto groups = parseHexLog(text);
    for (const auto &group : groups)
        decoder.feed(group);

    // The stream reader, in blocks small enough for lines to run across
    // them, reads the groups the whole-text parser reads.
    std::istringstream stream(text);
    HexLogReader reader(stream, 1 + size % 61);
    for (const auto &group : groups) {
        auto read = reader.next();
        if (!read || read->blocks != group.blocks || read->received != group.received)
            __builtin_trap();
    }
    if (reader.next())
        __builtin_trap();
    std::istringstream log(text);
    std::ostringstream json;
    dumpRds(log, json);

    // Any "log" line reads the input itself, so recorded stations get groups.
    auto result = parseBand(text, [&](const std::string &) { return std::optional<std::string>(text); });
    if (!result.ok())
        return 0;
    ManualTime time(1797406200000);
    Receiver receiver(result.band, time);
    for (int step = 0; step < 40; ++step) {
        time.advance(step * 97);
        switch (step % 5) {
        case 0:
            receiver.seek(step % 2 == 0);
            break;
        case 1:
            receiver.tune(kBandFirstChannel + step * 7);
            break;
        default:
            break;
        }
        receiver.signalQuality();
        receiver.stationName();
        receiver.radioText();
        receiver.clockTime();
    }
    return 0;
}
