// V +, V -, the slider and Mute: the levels the receiver is sent, the
// slider's position and the caption of the mute button.
#include "console_test.h"

namespace {

// The buttons stop at 1 and never send 0, the level Mute uses. A start with 20 is already held to
// 15, so "V +" finds nothing to raise and sends nothing.
TEST_F(ConsoleTest, VolumeButtonsStepWithinOneToFifteen)
{
    const struct {
        int start;
        const wchar_t *button;
        Calls calls;  // VolumeUpDown's, then the slider's SetVolume
        int slider;
    } cases[] = {
        {14, L"V +", {"SetParam(2, 15)", "SetParam(2, 15)"}, 15},
        {14, L"V -", {"SetParam(2, 13)", "SetParam(2, 13)"}, 13},
        {2, L"V -", {"SetParam(2, 1)", "SetParam(2, 1)"}, 1},
        {15, L"V +", {}, 15},  // nothing but GetVolume, which asks the receiver nothing
        {1, L"V -", {}, 1},
        {20, L"V +", {}, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button) + L" from " + std::to_wstring(c.start)));
        Start(c.start);
        // Taken after the start, whose own SetParam calls would otherwise be counted as the
        // button's.
        const size_t mark = Mark();
        Press(c.button);
        EXPECT_EQ(c.calls, CallsSince(mark));
        EXPECT_EQ(c.slider, SliderPosition());
        console.reset();
    }
}

// The steps share one console and each begins where the last one ended, so their order matters:
// 14, 13, 14, 15, 15, 1, 1. A key sends its level once, where a volume button sends it twice, and
// a key pressed at either end sends nothing.
TEST_F(ConsoleTest, SliderMovedByKeysSetsTheLevelOnlyWhenItMoves)
{
    const struct {
        UINT key;
        int position;
        Calls calls;
    } steps[] = {
        {VK_LEFT, 13, {"SetParam(2, 13)"}}, {VK_RIGHT, 14, {"SetParam(2, 14)"}},
        {VK_END, 15, {"SetParam(2, 15)"}},  {VK_RIGHT, 15, {}},
        {VK_HOME, 1, {"SetParam(2, 1)"}},   {VK_LEFT, 1, {}},
    };
    Start(14);
    for (const auto &step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key) + " to " + std::to_string(step.position));
        const size_t mark = Mark();
        ASSERT_TRUE(PressKey(Control(VolumeSlider), step.key));
        ASSERT_TRUE(WaitUntilIdle(window));
        EXPECT_EQ(step.calls, CallsSince(mark));
        EXPECT_EQ(step.position, SliderPosition());
    }
}

// Muting sends 0 but keeps the level: after Mute at 13, "V +" sends 14, one step up from 13 and
// not from 0. The volume buttons also set the caption back to "Mute", which the slider does not.
// These steps too depend on their order.
TEST_F(ConsoleTest, MuteTogglesAndTheSliderUnmutesWithoutTheCaption)
{
    Start(14);
    const struct {
        const wchar_t *action;  // a button caption, or L"<" for the slider one step down
        Calls calls;
        const wchar_t *muteCaption;
    } steps[] = {
        {L"Mute", {"SetParam(2, 0)"}, L"UnMute"},
        {L"<", {"SetParam(2, 13)"}, L"UnMute"},  // audible again, the button still says UnMute
        {L"UnMute", {"SetParam(2, 13)"}, L"Mute"},
        {L"Mute", {"SetParam(2, 0)"}, L"UnMute"},
        {L"V +", {"SetParam(2, 14)", "SetParam(2, 14)"}, L"Mute"},
        {L"Mute", {"SetParam(2, 0)"}, L"UnMute"},
        {L"V -", {"SetParam(2, 13)", "SetParam(2, 13)"}, L"Mute"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(step.action)));
        const size_t mark = Mark();
        if (std::wstring(step.action) == L"<") {
            ASSERT_TRUE(PressKey(Control(VolumeSlider), VK_LEFT));
            ASSERT_TRUE(WaitUntilIdle(window));
        } else {
            // The action is the caption to press, so "UnMute" can be pressed only because the step
            // before left the button saying so.
            Press(step.action);
        }
        EXPECT_EQ(step.calls, CallsSince(mark));
        // Both captions are looked up, to show that one button changes its text. "UnMute" ends in
        // "Mute", so this works only if Button compares whole captions.
        const std::wstring other = std::wstring(step.muteCaption) == L"Mute" ? L"UnMute" : L"Mute";
        EXPECT_NE(nullptr, Button(step.muteCaption));
        EXPECT_EQ(nullptr, Button(other.c_str()));
    }
}

}  // namespace
