/*
 * Checks RdsEncoder from two sides: by decoding its groups with RdsDecoder, and by looking at the
 * groups themselves for type mix, clock groups and the text flag. The tests pass the time to
 * next() and advance it by one group's duration per call, so minutes go by without waiting.
 */
#include "rds_encoder.h"

#include <gtest/gtest.h>

#include <set>

#include "charset.h"
#include "rds_decoder.h"

namespace {

// 104 bits at 1187.5 bit/s last 87.58 ms; the integer division gives 87.
constexpr int64_t kGroupMs = 208000 / 2375;
// 2026-12-16 07:30:00 UTC
constexpr int64_t kStart = 1797406200000;

EncoderSettings settings()
{
    EncoderSettings s;
    s.programmeId = 0xC201;
    s.stationName = "VELMARO";
    // A short text, a longer one, and one of the full 64 characters, which leaves no room for an
    // end marker.
    s.radioTexts = {"First text", "Second text, a little longer than the first",
                    "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF"};
    s.clockOffsetHalfHours = 2;
    return s;
}

TEST(Encoder, WhatItSendsDecodesBackInFull)
{
    RdsEncoder encoder(settings());
    RdsDecoder decoder;
    std::set<std::string> names, texts;
    std::set<int> clockMinutes;
    int64_t now = kStart;
    for (int i = 0; i < 3000; ++i, now += kGroupMs) {
        unsigned published = decoder.feed(encoder.next(now));
        if (published & RdsDecoder::StationName)
            names.insert(utf16ToUtf8(*decoder.stationName()));
        if (published & RdsDecoder::RadioText)
            texts.insert(utf16ToUtf8(*decoder.radioText()));
        if (published & RdsDecoder::Clock)
            clockMinutes.insert(decoder.clockTime()->minute);
        // Before the lock there is no PI, and value_or lets that pass; once there is one it must
        // be the station's.
        ASSERT_EQ(decoder.programmeId().value_or(0xC201), 0xC201);
    }
    EXPECT_EQ(names, std::set<std::string>{"VELMARO "});
    auto sent = settings().radioTexts;
    EXPECT_EQ(texts, (std::set<std::string>(sent.begin(), sent.end())));
    // 3000 groups are about 4.4 minutes: a clock group for each minute begun.
    EXPECT_EQ(clockMinutes, (std::set<int>{30, 31, 32, 33, 34}));
    // 07:30 UTC plus 2 half hours; the run ends before 09:00 local time.
    EXPECT_EQ(decoder.clockTime()->hour, 8);
}

TEST(Encoder, MixesGroupTypesLikeABroadcast)
{
    RdsEncoder encoder(settings());
    std::map<int, int> countByType;
    std::set<int> abFlags;
    const int total = 1000;
    for (int i = 0; i < total; ++i) {
        RdsGroup group = encoder.next(kStart + i * kGroupMs);
        // Fatal assertions end the test at the first bad group instead of reporting up to a
        // thousand.
        ASSERT_EQ(group[RdsGroup::A], 0xC201);
        ASSERT_FALSE(group.versionB());
        ++countByType[group.typeCode()];
        if (group.typeCode() == 2)
            abFlags.insert(static_cast<int>(group.get(RdsField::TextAbFlag)));
    }
    EXPECT_GT(countByType[0], total * 4 / 10);
    EXPECT_GT(countByType[2], total * 3 / 10);
    EXPECT_GT(countByType[1], 0);
    // 1000 groups of 87 ms are 87 seconds from 07:30:00, so the minutes 07:30 and 07:31 begin.
    EXPECT_EQ(countByType[4], 2) << "one clock group per minute begun";
    EXPECT_EQ(abFlags, (std::set<int>{0, 1})) << "the flag toggles when the text changes";
}

TEST(Encoder, WithoutTextsOrClockSendsTheNameOnly)
{
    EncoderSettings s;
    s.programmeId = 0x1234;
    s.stationName = "ONLY";
    RdsEncoder encoder(s);
    // 2000 groups last 174 seconds, so minutes begin during the run and a clock group would have
    // had its chance to appear.
    for (int i = 0; i < 2000; ++i) {
        RdsGroup group = encoder.next(kStart + i * kGroupMs);
        ASSERT_TRUE(group.typeCode() == 0 || group.typeCode() == 1) << group.typeCode();
    }
}

TEST(Encoder, ASingleTextNeverTogglesTheFlag)
{
    EncoderSettings s = settings();
    s.radioTexts = {"Only one"};
    RdsEncoder encoder(s);
    for (int i = 0; i < 2000; ++i) {
        RdsGroup group = encoder.next(kStart + i * kGroupMs);
        if (group.typeCode() == 2) {
            // A flag change makes the decoder clear its text, so repeating the same text must
            // leave the flag at its initial 0.
            ASSERT_EQ(group.get(RdsField::TextAbFlag), 0u);
        }
    }
}

}  // namespace
