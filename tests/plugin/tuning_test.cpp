// Tuning and seek: kHz at the boundary, 100 kHz units at the receiver, and the
// fixed wait before the search result is read.
#include <climits>
#include <string>

#include "plugin_test.h"

namespace {

class Tuning : public PluginTest {};

// The division drops the rest: 89299 gives 892, not 893. Nothing is checked against the FM band,
// so 99 and 0 are still sent, as channel 0.
TEST_P(Tuning, TuneSendsWholeHundredsOfKilohertz)
{
    const struct {
        uint32_t kilohertz;
        int channel;
    } cases[] = {{89200, 892}, {89250, 892}, {89299, 892}, {87500, 875}, {108000, 1080}, {99, 0}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "TuneFreq(" << c.kilohertz << ")");
        recording_receiver::Reset();
        plugin->TuneFreq(c.kilohertz);
        EXPECT_EQ(Calls(), (::Calls{"ControlTuner(1, " + std::to_string(c.channel) + ")"})) << c.kilohertz;
        recording_receiver::Reset();
        plugin->TuneFreqMuted(c.kilohertz);
        EXPECT_EQ(Calls(), (::Calls{"ControlTuner(1, " + std::to_string(c.channel) + ")"})) << c.kilohertz;
    }
}

TEST_P(Tuning, TuneDividesAsUnsigned)
{
    // 4294967295 / 100 is 42949672. Taken as signed, the argument would be -1 and the channel 0.
    plugin->TuneFreq(0xFFFFFFFFu);
    EXPECT_EQ(Calls(), (::Calls{"ControlTuner(1, 42949672)"}));
}

TEST_P(Tuning, TuneMutedNeitherMutesNorChangesTheLevel)
{
    OpenWithSettings(3, 12);
    plugin->TuneFreqMuted(91300);
    // OpenWithSettings leaves the journal empty, so this single entry shows that no SetParam, and
    // so no mute, went with the tuning.
    EXPECT_EQ(Calls(), (::Calls{"ControlTuner(1, 913)"}));
    EXPECT_EQ(12u, plugin->GetVolume());
}

// Only 0 picks 0x21; every other direction here, negative ones included, picks 0x20. The row 0x100
// shows that the whole int is tested, not its low byte. The second argument has no effect.
TEST_P(Tuning, ScanDirectionPicksTheSeekCommand)
{
    const struct {
        int direction, ignored, command;
    } cases[] = {{1, 89, 0x20},    {0, 89, 0x21}, {-1, 0, 0x20},  {INT_MIN, 0, 0x20},
                 {0x100, 0, 0x20}, {0, -5, 0x21}, {2, 108, 0x20}, {0, INT_MAX, 0x21}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "ScanStation(" << c.direction << ", " << c.ignored << ")");
        recording_receiver::Reset();
        // Has to follow Reset, which clears the scripted numbers along with the journal.
        recording_receiver::SetNumber("TunerFrequency", 913);
        EXPECT_EQ(91300, plugin->ScanStation(c.direction, c.ignored)) << c.direction;
        const std::vector<RecordedCall> calls = recording_receiver::Calls();
        ASSERT_EQ(2u, calls.size());
        // The journal is decimal, so 0x20 is expected as 32 and 0x21 as 33.
        EXPECT_EQ(calls[0].Text(), "ControlTuner(" + std::to_string(c.command) + ", 0)") << c.direction;
        EXPECT_EQ(calls[1].function, "GetTunerFrequency");
    }
}

TEST_P(Tuning, ScanWaits400MsThenReadsWhereTheReceiverIs)
{
    recording_receiver::SetNumber("TunerFrequency", 1045);
    EXPECT_EQ(104500, plugin->ScanStation(1, 89));
    const std::vector<RecordedCall> calls = recording_receiver::Calls();
    // An assertion rather than an expectation, because the lines below index calls[1].
    ASSERT_EQ(2u, calls.size());
    // The receiver stamps a call on entry, so this is the time from the start of the seek command
    // to the start of the read.
    const long long gap = calls[1].microseconds - calls[0].microseconds;
    // The accepted gap runs from 399000 to below 650000 microseconds: 1 ms of slack for early
    // waking, 250 ms for a late one.
    EXPECT_GE(gap, 400000 - 1000) << "read " << gap << " us after the seek";
    EXPECT_LT(gap, 400000 + 250000) << "read " << gap << " us after the seek";
    ASSERT_EQ(1u, calls[1].arguments.size());
    EXPECT_NE(0, calls[1].arguments[0]) << "the frequency pointer is null";
}

// The channel is only multiplied by 100, with no check of the band: 3 comes back as 300, and 0 as
// 0.
TEST_P(Tuning, ScanReportsWhateverTheReceiverSays)
{
    for (int channel : {875, 1080, 0, 3}) {
        SCOPED_TRACE("the receiver at channel " + std::to_string(channel));
        recording_receiver::Reset();
        recording_receiver::SetNumber("TunerFrequency", channel);
        EXPECT_EQ(channel * 100, plugin->ScanStation(0, 0));
    }
}

TEST_P(Tuning, ScanDoesNotStoreAnything)
{
    OpenWithSettings(3, 12);
    recording_receiver::SetNumber("TunerFrequency", 980);
    plugin->ScanStation(1, 0);
    EXPECT_EQ(12u, plugin->GetVolume());
    recording_receiver::Reset();
    // Unmuting sends the stored level, so a 12 here shows that the frequency found, 980, did not
    // end up in its place.
    plugin->SetMute(0);
    EXPECT_EQ(Calls(), (::Calls{"SetParam(2, 12)"}));
}

PLUGIN_TEST_SUITE(Tuning);

}  // namespace
