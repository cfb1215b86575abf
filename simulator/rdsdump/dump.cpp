/*
 * Turns a hex group log into JSON lines. One decoder takes the groups in order, and after a group
 * that makes it publish something, its current values are compared with those last printed. Only
 * the values that differ go into a line, and a group that changes none of them writes nothing.
 */
#include "dump.h"

#include <cstdio>
#include <istream>
#include <optional>
#include <ostream>

#include "charset.h"
#include "hexlog.h"
#include "rds_decoder.h"

namespace {

// Text made only of spaces comes back empty.
std::string trimTrailingSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string hexProgrammeId(uint16_t pi)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", pi);
    return text;
}

// What was last printed, so that a value repeated by the broadcast is
// printed once, and again only when it changes.
struct Printed {
    std::optional<uint16_t> programmeId;
    std::optional<std::string> stationName;
    std::optional<std::string> radioText;
    std::optional<std::string> clockTime;
};

}  // namespace

std::string isoLocalTime(const ClockTime &time)
{
    // The sign is written on its own because the hour quotient would lose it: for -30 minutes, -30
    // / 60 is 0, while "-" with 30 gives "-00:30".
    int offset = time.offsetMinutes < 0 ? -time.offsetMinutes : time.offsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00%c%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string jsonString(const std::string &utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // codes below 0x20; as unsigned they are copied unchanged.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

DumpCounts dumpRds(std::istream &hexLog, std::ostream &jsonLines)
{
    RdsDecoder decoder;
    Printed printed;
    DumpCounts counts;
    HexLogReader reader(hexLog);
    while (auto group = reader.next()) {
        ++counts.groups;
        if (decoder.feed(*group) == RdsDecoder::Nothing)
            continue;

        // Relies on the decoder having a programme ID whenever feed reports something.
        uint16_t pi = *decoder.programmeId();
        // Forgetting the old values on a new PI prints the new station's name even if it equals
        // the last one. The first PI also lands here, since an empty optional equals no number.
        if (printed.programmeId != pi)
            printed = Printed{pi, {}, {}, {}};
        std::string fields;
        auto addIfNew = [&](const char *name, std::optional<std::string> &last, const std::string &value) {
            if (last == value)
                return;
            last = value;
            fields += ",\"";
            fields += name;
            fields += "\":" + jsonString(value);
        };
        if (decoder.stationName())
            addIfNew("ps", printed.stationName, utf16ToUtf8(*decoder.stationName()));
        if (decoder.radioText())
            addIfNew("radiotext", printed.radioText, trimTrailingSpaces(utf16ToUtf8(*decoder.radioText())));
        if (decoder.clockTime())
            addIfNew("clock_time", printed.clockTime, isoLocalTime(*decoder.clockTime()));
        // A change of PI alone writes no line.
        if (fields.empty())
            continue;
        jsonLines << "{\"pi\":\"" << hexProgrammeId(pi) << "\"" << fields << "}\n";
        ++counts.linesWritten;
    }
    return counts;
}
