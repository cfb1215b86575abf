// Stations that rotate several radio texts, as many do ("Now: ...",
// "Next: ...", the slogan, the time): each text goes out for one pass, a
// pass and a part, or two passes a turn, under one A/B flag or alternating
// ones. Made by our encoder and heard through the noise of a real receiver:
// lost blocks and the odd bit error that error correction let through. The
// decoder's test over them and the recording for `rdsdump --stats` share
// them.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bit_errors.h"
#include "block_noise.h"
#include "rds_encoder.h"

struct RotatingStation {
    const char *label;
    EncoderSettings settings;
};

inline void PrintTo(const RotatingStation &station, std::ostream *out) { *out << station.label; }

inline RotatingStation rotatingStation(const char *label, uint16_t pi, const std::string &name,
                                       std::vector<std::string> texts, double passesPerText, bool abFlagChangesWithText)
{
    EncoderSettings settings;
    settings.programmeId = pi;
    settings.stationName = name;
    settings.radioTexts = std::move(texts);
    settings.clockOffsetHalfHours = 2;
    settings.passesPerText = passesPerText;
    settings.abFlagChangesWithText = abFlagChangesWithText;
    return {label, settings};
}

inline std::vector<RotatingStation> rotatingStations()
{
    return {
        rotatingStation("FourTextsAlternatingFlagsAPassAndAHalf", 0x5F21, "TheLight",
                        {"Next: THERE SHE GOES - SIXPENCE NONE THE RICHER", "Positive Radio",
                         "89.9 TheLight: Positive Radio", "Now: SHOTGUN - GEORGE EZRA"},
                        1.5, true),
        rotatingStation(
            "FourTextsOneFlagOnePass", 0xC201, "RADIO ZU",
            {"Now: Shout - Tears for Fears", "Next: Sail - AWOLNATION", "Radio ZU - 89,0 FM", "News at 07:30"}, 1,
            false),
        rotatingStation("ThreeTextsOneFlagTwoPasses", 0xF201, "FRINTER ",
                        {"VOUS ECOUTEZ FRANCE INTER", "Le 7/9 - Informations", "France Inter 87.8"}, 2, false),
        rotatingStation("FiveTextsAlternatingFlagsOnePass", 0x2D31, "KISS FM ",
                        {"Now: Levitating - Dua Lipa", "Next: Flowers - Miley Cyrus", "KISS FM",
                         "Traffic: A2 closed at Exit 12", "It is 07:30"},
                        1, true),
        rotatingStation("FiveTextsOneFlagAPassAndAHalf", 0xB214, "ROMANTIC",
                        {"RADIO ROMANTIC - 101.9 FM - BUCURESTI",
                         "Romantic hits all day long, every day, only on Radio Romantic!!!", "Now: Careless Whisper",
                         "Next: Lady in Red", "Weather: 4 C, cloudy"},
                        1.5, false),
        rotatingStation("ThreeTextsAlternatingFlagsTwoPasses", 0xD3C2, " 89,0 FM",
                        {"Morning show", "Traffic news on the hour", "Power Hit Radio"}, 2, true),
        rotatingStation("FiveTextsAlternatingFlagsAPassAndAHalf", 0x6E02, "NEWS 24 ",
                        {"News 24: the headlines", "Sport at a quarter past", "Next: the business hour",
                         "Now: Morning news with Ann", "Call us on 0800 24 24 24"},
                        1.5, true),
    };
}

// One group is 104 bits at 1187.5 bit/s.
constexpr int64_t kMillisecondsPerGroup = 208000 / 2375;

struct HeardGroups {
    std::vector<RdsGroup> groups;
    int bitErrors = 0;  // groups with one
};

// What a receiver hands on of `count` groups of the station: 3 % of the
// blocks lost, and 4 in a thousand groups with a bit error that error
// correction let through.
inline HeardGroups heardThroughNoise(const EncoderSettings &station, int count, uint32_t seed)
{
    RdsEncoder encoder(station);
    BlockNoise noise(3, seed);
    UndetectedBitErrors bitErrors(4, seed ^ 0x5A5A5A5Au);
    // 2026-12-16 07:30:00 UTC
    int64_t now = 1797406200000;
    HeardGroups heard;
    heard.groups.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i, now += kMillisecondsPerGroup)
        heard.groups.push_back(bitErrors.apply(noise.apply(encoder.next(now))));
    heard.bitErrors = bitErrors.planted();
    return heard;
}
