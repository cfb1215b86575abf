/*
 * Turns band text into settings and stations, collecting errors instead of stopping at the first.
 * parseBand hands the text to one BandReader, which splits each line into key and value, then sets
 * a band value or fills the open station. A station joins the result only when the next "station"
 * line or the end of the text closes it, and rules that span its lines are checked then. The small
 * parsers return nothing for bad input and leave the error's wording to their caller.
 */
#include "band.h"

#include <charconv>

#include "charset.h"
#include "hexlog.h"

namespace {

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be the number: from_chars stops at the first odd character, so "30x" leaves
// end short and is refused, as are empty text, a leading '+' and a value too large for int. Both
// bounds are inclusive.
std::optional<int> parseInt(std::string_view text, int low, int high, int base = 10)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<uint16_t> parseProgrammeId(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    auto value = parseInt(text, 0, 0xFFFF, 16);
    if (!value)
        return std::nullopt;
    return static_cast<uint16_t>(*value);
}

// "+01:00", "-03:30": whole or half hours, within 14 hours of UTC.
std::optional<int> parseOffset(std::string_view text)
{
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':')
        return std::nullopt;
    auto hours = parseInt(text.substr(1, 2), 0, 14);
    auto minutes = parseInt(text.substr(4, 2), 0, 59);
    if (!hours || !minutes || (*minutes != 0 && *minutes != 30))
        return std::nullopt;
    // Counts in half hours: "-03:30" gives 3 * 2 + 1 = 7 and comes back as -7. The limit of 28 is
    // still needed because "+14:30" passes the hour check but makes 29.
    int halfHours = *hours * 2 + *minutes / 30;
    if (halfHours > 28)
        return std::nullopt;
    return text[0] == '-' ? -halfHours : halfHours;
}

// Good for one text: read moves the result out and the line count is not set back. The file reader
// is held by reference and must outlive this object.
class BandReader {
public:
    explicit BandReader(const BandFileReader &readFile) : readFile_(readFile) {}

    BandParseResult read(std::string_view text)
    {
        while (!text.empty()) {
            ++lineNumber_;
            size_t end = text.find('\n');
            readLine(text.substr(0, end));
            if (end == std::string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
        finishStation();
        if (result_.band.port < 0) {
            lineNumber_ = 0;  // the file as a whole
            fail("the band names no port (\"port 3\" for COM3)");
        }
        return std::move(result_);
    }

private:
    void fail(std::string message) { result_.errors.push_back({lineNumber_, std::move(message)}); }

    static std::string_view firstWord(std::string_view line) { return line.substr(0, line.find_first_of(" \t")); }

    void readLine(std::string_view line)
    {
        line = trim(line);
        // A station name or radio text may contain '#'; elsewhere it starts a comment.
        std::string_view key = firstWord(line);
        // The first word is taken again after the comment is cut, as "port# x" starts with the
        // word "port#" but has the key "port".
        if (key != "ps" && key != "text") {
            line = trim(line.substr(0, line.find('#')));
            key = firstWord(line);
        }
        if (line.empty())
            return;
        std::string_view value = trim(line.substr(key.size()));

        // The first three keys may stand anywhere, even among a station's lines, and do not close
        // it. If one is repeated, the last valid value stands.
        if (key == "port") {
            if (auto port = parseInt(value, 0, 255))
                result_.band.port = *port;
            else
                fail("port wants a number 0..255");
        } else if (key == "threshold") {
            if (auto threshold = parseInt(value, 0, 100))
                result_.band.seekThreshold = *threshold;
            else
                fail("threshold wants a level 0..100");
        } else if (key == "rds-rate") {
            if (auto rate = parseInt(value, 1, kMostRdsRate))
                result_.band.rdsRate = *rate;
            else
                fail("rds-rate wants how many times the air's rate, a whole number 1.." + std::to_string(kMostRdsRate));
        } else if (key == "station") {
            // Closing first puts the previous station into the list, where the duplicate test
            // below can see it. It also leaves no station open when the frequency is bad, so the
            // lines that follow cannot land in the previous one.
            finishStation();
            auto channel = parseChannel(value);
            if (!channel) {
                fail("station wants a frequency in MHz on the 100 kHz raster, 87.5..108.0");
                return;
            }
            if (result_.band.stationAt(*channel))
                fail("two stations on one frequency");
            station_ = StationSpec{};
            station_->channel = *channel;
            stationLine_ = lineNumber_;
        } else if (!station_) {
            fail("\"" + std::string(key) + "\" belongs to a station: put a \"station\" line first");
        } else {
            readStationLine(key, value);
        }
    }

    void readStationLine(std::string_view key, std::string_view value)
    {
        // Needs an open station, which readLine has checked. Repeated single values overwrite,
        // while text, group and log lines add to what is there.
        StationSpec &station = *station_;
        if (key == "level") {
            if (auto level = parseInt(value, 0, 100))
                station.level = *level;
            else
                fail("level wants a number 0..100");
        } else if (key == "loss") {
            if (auto loss = parseInt(value, 0, 100))
                station.lossPercent = *loss;
            else
                fail("loss wants a percentage 0..100");
        } else if (key == "pi") {
            if (auto pi = parseProgrammeId(value))
                station.programmeId = *pi;
            else
                fail("pi wants four hex digits, such as 0xC201");
        } else if (key == "ps") {
            // The limit counts RDS characters, one byte each after conversion: "é" takes two bytes
            // in the file but one of the eight places.
            std::string name = utf8ToRds(value);
            if (name.size() > 8)
                fail("ps holds at most 8 characters");
            else
                station.stationName = name;
        } else if (key == "text") {
            std::string text = utf8ToRds(value);
            if (text.size() > 64)
                fail("text holds at most 64 characters");
            else
                station.radioTexts.push_back(text);
        } else if (key == "clock") {
            if (auto offset = parseOffset(value))
                station.clockOffsetHalfHours = *offset;
            else
                fail("clock wants the local offset from UTC, such as +01:00 or -03:30");
        } else if (key == "group") {
            if (auto group = parseHexGroupLine(value))
                station.recordedGroups.push_back(*group);
            else
                fail("group wants four blocks of four hex digits or ----");
        } else if (key == "log") {
            readLog(std::string(value));
        } else {
            fail("unknown key \"" + std::string(key) + "\"");
        }
    }

    void readLog(const std::string &path)
    {
        // Calling an empty std::function would throw, so having no reader counts as an unreadable
        // file.
        auto contents = readFile_ ? readFile_(path) : std::nullopt;
        if (!contents) {
            fail("cannot read the log " + path);
            return;
        }
        auto groups = parseHexLog(*contents);
        if (groups.empty())
            fail("the log " + path + " holds no groups");
        for (const auto &group : groups)
            station_->recordedGroups.push_back(group);
    }

    void finishStation()
    {
        if (!station_)
            return;
        StationSpec &station = *station_;
        // The clock offset counts by being set, not by its value, so "+00:00" also makes this an
        // encoded station.
        bool encoded = !station.stationName.empty() || !station.radioTexts.empty() || station.clockOffsetHalfHours;
        int line = lineNumber_;
        lineNumber_ = stationLine_;
        if (encoded && !station.programmeId)
            fail("a station with ps, text or clock needs a pi");
        if (!station.recordedGroups.empty() && (encoded || station.programmeId))
            fail("a station plays either recorded groups or its own ps and text, not both");
        lineNumber_ = line;
        result_.band.stations.push_back(std::move(station));
        // Moving the value out leaves the optional engaged, so without the reset a hollow station
        // would be added at the next close.
        station_.reset();
    }

    const BandFileReader &readFile_;
    BandParseResult result_;
    std::optional<StationSpec> station_;
    int lineNumber_ = 0;
    int stationLine_ = 0;
};

}  // namespace

// Gives the first match in list order. The pointer leads into the vector, so adding stations can
// invalidate it.
const StationSpec *Band::stationAt(int channel) const
{
    for (const auto &station : stations) {
        if (station.channel == channel)
            return &station;
    }
    return nullptr;
}

std::optional<int> parseChannel(std::string_view megahertz)
{
    size_t point = megahertz.find('.');
    std::string_view whole = megahertz.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : megahertz.substr(point + 1);
    if (whole.empty() || whole.size() > 3 || fraction.size() > 2)
        return std::nullopt;
    if (point != std::string_view::npos && fraction.empty())
        return std::nullopt;
    auto mhz = parseInt(whole, 0, 999);
    if (!mhz)
        return std::nullopt;
    int hundredths = 0;
    if (!fraction.empty()) {
        auto digits = parseInt(fraction, 0, 99);
        if (!digits)
            return std::nullopt;
        // "89.2" and "89.20" both give 20 hundredths, hence 89 * 10 + 2 = 892; "89.25" gives 25
        // and is off the raster.
        hundredths = fraction.size() == 1 ? *digits * 10 : *digits;
    }
    if (hundredths % 10 != 0)
        return std::nullopt;
    int channel = *mhz * 10 + hundredths / 10;
    if (channel < kBandFirstChannel || channel > kBandLastChannel)
        return std::nullopt;
    return channel;
}

BandParseResult parseBand(std::string_view text, const BandFileReader &readFile)
{
    return BandReader(readFile).read(text);
}
