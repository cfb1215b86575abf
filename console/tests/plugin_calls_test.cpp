// The console's own calls into the plug-in, seen by the spy in the plug-in's
// place, interleaved with the receiver calls they cause: arguments the
// receiver never sees (ScanStation's whole megahertz, SetVolume's level twice)
// and clicks that must ask the plug-in nothing but GetVolume.
#include "console_test.h"

namespace {

// The plug-in is chosen in the constructor, so the choice stands before a test body calls Start.
class PluginCalls : public ConsoleTest {
protected:
    PluginCalls() { plugin = Plugin::Spied; }
};

TEST_F(PluginCalls, StartReadsTheLevelTunesAndSetsItThroughTheSlider)
{
    // The second row starts from a level of 20 and expects 15 to be set. In both rows 89200 kHz
    // reaches the receiver as 892, in steps of 100 kHz, and the level is written twice: once for
    // SetVolume and once when SetMute(0) restores it.
    const struct {
        int volume;
        Calls calls;
    } cases[] = {
        {14,
         {"Plugin_HWInit()", "InitV4(0, 3, 38400, 7936)", "Plugin_GetVolume()", "Plugin_TuneFreq(89200)",
          "ControlTuner(1, 892)", "Plugin_SetVolume(14, 14)", "SetParam(2, 14)", "Plugin_GetVolume()",
          "Plugin_SetMute(0)", "SetParam(2, 14)"}},
        {20,
         {"Plugin_HWInit()", "InitV4(0, 3, 38400, 7936)", "Plugin_GetVolume()", "Plugin_TuneFreq(89200)",
          "ControlTuner(1, 892)", "Plugin_SetVolume(15, 15)", "SetParam(2, 15)", "Plugin_GetVolume()",
          "Plugin_SetMute(0)", "SetParam(2, 15)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("Volume=" + std::to_string(c.volume));
        Start(c.volume);
        // Counting from 0 takes in the whole journal, so the initialisation calls are compared
        // too.
        EXPECT_EQ(c.calls, CallsSince(0));
        console.reset();
    }
}

TEST_F(PluginCalls, EachButtonMakesItsCallsAndNoOthers)
{
    // The order of the rows matters, because neighbours with the same level share one console: V -
    // expects to start from the 15 that V + left. Fractions are cut, not rounded: 104.99 scans
    // with 104, and 104.55 is tuned as 104550 kHz but reaches the receiver as 1045. At level 15 V
    // + stops after reading the level, and so does V - at level 1.
    const struct {
        int volume;            // a new session starts whenever this changes
        const wchar_t *typed;  // into the frequency field first, unless null
        const wchar_t *button;
        Calls calls;
    } cases[] = {
        {14, L"89.20", L"Scan +", {"Plugin_ScanStation(1, 89)", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}},
        {14, L"104.99", L"Scan -", {"Plugin_ScanStation(0, 104)", "ControlTuner(33, 0)", "GetTunerFrequency(&)"}},
        {14, L"87.5", L"Scan +", {"Plugin_ScanStation(1, 87)", "ControlTuner(32, 0)", "GetTunerFrequency(&)"}},
        {14, L"91.30", L"Tune", {"Plugin_TuneFreq(91300)", "ControlTuner(1, 913)"}},
        {14, L"104.55", L"Tune Muted", {"Plugin_TuneFreqMuted(104550)", "ControlTuner(1, 1045)"}},
        {15, nullptr, L"V +", {"Plugin_GetVolume()"}},
        {1, nullptr, L"V -", {"Plugin_GetVolume()"}},
        {14,
         nullptr,
         L"V +",
         {"Plugin_GetVolume()", "Plugin_VolumeUpDown(1)", "SetParam(2, 15)", "Plugin_GetVolume()",
          "Plugin_SetVolume(15, 15)", "SetParam(2, 15)", "Plugin_GetVolume()"}},
        {14,  // the same session: from the 15 that V + left
         nullptr,
         L"V -",
         {"Plugin_GetVolume()", "Plugin_VolumeUpDown(-1)", "SetParam(2, 14)", "Plugin_GetVolume()",
          "Plugin_SetVolume(14, 14)", "SetParam(2, 14)", "Plugin_GetVolume()"}},
        {14, nullptr, L"Mute", {"Plugin_SetMute(1)", "SetParam(2, 0)"}},
        {14, nullptr, L"RDS Text", {"Plugin_GetRdsText(&)", "GetRadiotext(&)"}},
        {14, nullptr, L"RDS Station", {"Plugin_GetRdsStation(&, &)", "GetRdsStation(&, &)"}},
        {14, nullptr, L"GetModuleComment", {"Plugin_GetModuleComment()"}},
    };
    // No row has the level -1, so the first row starts a console.
    int started = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.button) + L" at level " + std::to_wstring(c.volume)));
        if (c.volume != started) {
            console.reset();
            Start(c.volume, {"TunerFrequency=913"});
            started = c.volume;
        }
        if (c.typed != nullptr) {
            ASSERT_TRUE(TypeInto(Control(FrequencyField), Localized(c.typed)));
        }
        // Marked after the typing, so that only calls made from the press onwards are compared.
        const size_t mark = Mark();
        Press(c.button);
        EXPECT_EQ(c.calls, CallsSince(mark));
    }
}

TEST_F(PluginCalls, FieldThatIsNotANumberCallsNoExport)
{
    Start(14);
    for (const wchar_t *button : {L"Tune", L"Tune Muted", L"Scan +", L"Scan -"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(button)));
        ASSERT_TRUE(TypeInto(Control(FrequencyField), L"radio"));
        const size_t mark = Mark();
        // The handler opens a modal box and does not return until it is closed, so a click that
        // waited would block here and the box could not be answered.
        ClickLater(Button(button));
        HWND box = WaitForProcessWindow(console->ProcessId(), L"#32770", L"fmconsole", 10000);
        ASSERT_NE(nullptr, box) << "no message box";
        ASSERT_TRUE(Click(GetDlgItem(box, IDOK)));
        ASSERT_TRUE(WaitUntilIdle(window));
        // Not even GetVolume may be called: the text has to be refused before the plug-in is
        // reached.
        EXPECT_EQ(Calls{}, CallsSince(mark));
    }
}

TEST_F(PluginCalls, CloseCallsHWDeInitOnce)
{
    Start(14);
    // Leaves the start-up calls out of the comparison.
    const size_t mark = Mark();
    ASSERT_TRUE(console->CloseAndWait());
    // The process has ended by now, so the journal is complete. A timer tick may still have fallen
    // between the mark and the close, hence the filter.
    EXPECT_EQ((Calls{"Plugin_HWDeInit()", "SetParam(2, 0)", "Uninit()"}),
              Described(WithoutTimerTicks(After(console->Journal(), mark))));
}

}  // namespace
