// Volume, mute and the level rules: 1..15 accepted by SetVolume, steps not
// bounded, muting by sending 0 while the stored level survives.
#include <string>

#include "plugin_test.h"

namespace {

// The journal text of a level sent to the receiver, as CallTexts-style strings show it.
std::string Sent(int level) { return "SetParam(2, " + std::to_string(level) + ")"; }

class Volume : public PluginTest {};

// The upper half is dropped before the range check: 0xABCD0005 is taken as 5 and 0x0001000F as 15,
// while 0x00010000 becomes 0 and is refused. A refused level sends nothing and leaves the 7 from
// the settings.
TEST_P(Volume, SetVolumeAcceptsOnlyOneToFifteenFromTheLow16Bits)
{
    const struct {
        uint32_t argument;
        bool accepted;
        unsigned stored;
    } cases[] = {
        {0, false, 7},           {16, false, 7},     {1, true, 1},
        {15, true, 15},          {8, true, 8},       {0xABCD0005u, true, 5},
        {0x00010000u, false, 7}, {0xFFFF, false, 7}, {0xFFFFFFFFu, false, 7},
        {0x0001000Fu, true, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "SetVolume(0x" << std::hex << c.argument << ")");
        // Opened anew for each row, so that a refused value is compared with 7 and not with the
        // level of the row before.
        OpenWithSettings(3, 7);
        // The second argument is a value that would stand out if it were sent or stored.
        plugin->SetVolume(c.argument, 0xDEADBEEFu);
        EXPECT_EQ(Calls(), c.accepted ? ::Calls{Sent(static_cast<int>(c.stored))} : ::Calls{})
            << std::hex << c.argument;
        EXPECT_EQ(c.stored, plugin->GetVolume()) << std::hex << c.argument;
    }
}

// The check is on the level before the step, not on the result, which is kept in 16 bits: 5 - 10
// is -5, stored and sent as 65531. From 0, 16, 20 or 65535 a step does nothing.
TEST_P(Volume, StepIsTakenOnlyFromALevelInOneToFifteenAndIsNotBounded)
{
    const struct {
        int start, step;
        bool taken;
        unsigned stored;
    } cases[] = {
        {7, 1, true, 8},     {7, -1, true, 6},      {14, 1, true, 15},        {15, 1, true, 16},
        {1, -1, true, 0},    {5, -10, true, 65531}, {7, 3, true, 10},         {0, 1, false, 0},
        {16, -1, false, 16}, {20, -1, false, 20},   {65535, 1, false, 65535},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "VolumeUpDown(" << c.step << ") from " << c.start);
        // Start levels such as 0 and 16 can only be set through the settings, since SetVolume
        // refuses them.
        OpenWithSettings(3, c.start);
        plugin->VolumeUpDown(c.step);
        EXPECT_EQ(Calls(), c.taken ? ::Calls{Sent(static_cast<int>(c.stored))} : ::Calls{})
            << c.start << " stepped by " << c.step;
        EXPECT_EQ(c.stored, plugin->GetVolume()) << c.start << " stepped by " << c.step;
    }
}

// 15 + 1 stores 16, which is outside 1 to 15, so the step back down is ignored. SetVolume looks
// only at its argument, not at the stored level, and so gets out of this state.
TEST_P(Volume, AStepOutOfRangeBlocksFurtherStepsUntilSetVolume)
{
    OpenWithSettings(3, 15);
    plugin->VolumeUpDown(1);
    plugin->VolumeUpDown(-1);
    EXPECT_EQ(16u, plugin->GetVolume());
    plugin->SetVolume(9, 9);
    plugin->VolumeUpDown(-1);
    EXPECT_EQ(Calls(), (::Calls{Sent(16), Sent(9), Sent(8)}));
    EXPECT_EQ(8u, plugin->GetVolume());
}

// The same rule at the lower end: 1 - 1 stores 0, and from 0 the step up sends nothing.
TEST_P(Volume, StepDownToSilenceStaysSilent)
{
    OpenWithSettings(3, 1);
    plugin->VolumeUpDown(-1);
    plugin->VolumeUpDown(1);
    EXPECT_EQ(Calls(), (::Calls{Sent(0)}));
    EXPECT_EQ(0u, plugin->GetVolume());
}

// 0x100 has a low byte of 0 and unmutes, although the whole value is nonzero; 0x80000001 mutes.
TEST_P(Volume, MuteFlagIsReadFromItsLow8Bits)
{
    const struct {
        uint32_t flag;
        bool muted;
    } cases[] = {{1, true}, {0, false}, {0xFF, true}, {0x100, false}, {0x80000001u, true}, {0xFFFFFF00u, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "SetMute(0x" << std::hex << c.flag << ")");
        OpenWithSettings(3, 11);
        plugin->SetMute(c.flag);
        // Unmuting sends the level even when no mute went before.
        EXPECT_EQ(Calls(), (::Calls{Sent(c.muted ? 0 : 11)})) << std::hex << c.flag;
        EXPECT_EQ(11u, plugin->GetVolume());
    }
}

// Muting leaves the stored level alone, so the step after SetVolume(4) and a mute starts from 4,
// not from the 0 last sent, and sends 5. The final unmute sends that 5 again.
TEST_P(Volume, MutedOutputComesBackWithAnyLevelChange)
{
    OpenWithSettings(3, 6);
    plugin->SetMute(1);
    EXPECT_EQ(6u, plugin->GetVolume());
    plugin->SetVolume(4, 4);
    plugin->SetMute(1);
    plugin->VolumeUpDown(1);
    plugin->SetMute(1);
    plugin->SetMute(0);
    EXPECT_EQ(Calls(), (::Calls{Sent(0), Sent(4), Sent(0), Sent(5), Sent(0), Sent(5)}));
}

TEST_P(Volume, UnmuteSendsWhateverIsStored)
{
    // SetVolume would refuse 20, but a level from the settings is sent without that check.
    OpenWithSettings(3, 20);
    plugin->SetMute(0);
    EXPECT_EQ(Calls(), (::Calls{Sent(20)}));
}

PLUGIN_TEST_SUITE(Volume);

}  // namespace
