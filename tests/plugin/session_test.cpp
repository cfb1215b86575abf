// Opening and closing the receiver: the warning box, the silent failure, the
// exact calls and the wait before closing.
#include <string>
#include <vector>

#include "plugin_test.h"
#include "windows_ui.h"

namespace {

// Compared as a whole with the box's static text, so the line breaks count as much as the words.
const wchar_t WarningText[] = L"COM port not defined in plugins.ini!\r\n"
                              L"Can't initialize device.\r\n"
                              L"Please open the configuration dialog and set up the\r\n"
                              L"COM Port then restart Zelvane.";

// Adds a way to call HWInit when it may put up a modal box, which would otherwise hold the test
// until someone pressed OK.
class Session : public PluginTest {
protected:
    // HWInit, answering any warning box; returns HWInit's result.
    int InitAnsweringWarning(bool &boxShown, SeenMessageBox &seen)
    {
        // The answerer has to exist before HWInit is called, because HWInit does not return while
        // its box is open. The callback fills the caller's seen; without a box it stays as it was.
        DialogAnswerer answerer(WarningCaption, [&](HWND box) { seen = ReadAndPressOk(box); });
        const int result = plugin->HWInit();
        boxShown = answerer.Shown();
        EXPECT_EQ(answerer.Unexpected(), std::vector<std::wstring>{}) << "boxes of another caption";
        return result;
    }
};

TEST_P(Session, OpensTheReceiverOnTheConfiguredPortWithoutSendingTheLevel)
{
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
    EXPECT_EQ(1, plugin->HWInit());
    // This is the complete journal, so the level of 12 was read but not sent. The port from the
    // file is the second argument.
    EXPECT_EQ(Calls(), (::Calls{"InitV4(0, 3, 38400, 7936)"}));
    EXPECT_EQ(12u, plugin->GetVolume());
}

// No settings file is written here. The level still moves from its load-time 10 to 14, the value
// used when the file gives none.
TEST_P(Session, MissingPortShowsTheWarningAndLeavesTheReceiverAlone)
{
    bool boxShown = false;
    SeenMessageBox seen;
    EXPECT_EQ(0, InitAnsweringWarning(boxShown, seen));
    // Without a box, seen holds only its defaults and the checks below would mean nothing.
    ASSERT_TRUE(boxShown) << "no message box captioned \"Velmaro FM\"";
    EXPECT_EQ(std::wstring(WarningText), seen.text);
    EXPECT_EQ(seen.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_TRUE(seen.warningIcon);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_EQ(Calls(), ::Calls{});
    EXPECT_EQ(14u, plugin->GetVolume());
}

// An explicit -1 takes the same path as a missing entry, yet the rest of the file still counts:
// the level becomes 9, not 14.
TEST_P(Session, PortMinusOneIsTheSameAsNoPort)
{
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=-1\r\nVolume=9\r\n");
    bool boxShown = false;
    SeenMessageBox seen;
    EXPECT_EQ(0, InitAnsweringWarning(boxShown, seen));
    EXPECT_TRUE(boxShown);
    EXPECT_EQ(std::wstring(WarningText), seen.text);
    EXPECT_EQ(Calls(), ::Calls{});
    EXPECT_EQ(9u, plugin->GetVolume());
}

TEST_P(Session, ReceiverThatWillNotOpenFailsSilently)
{
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=7\r\nVolume=20\r\n");
    // Any nonzero answer tried here is a failure, whatever its sign; 0x100 would pass for success
    // if only its low byte were tested.
    for (int failure : {1, -1, 0x100}) {
        SCOPED_TRACE("InitV4 answers " + std::to_string(failure));
        recording_receiver::Reset();
        recording_receiver::SetNumber("InitResult", failure);
        // Starts as true so that the check for no box depends on the helper having stored its
        // finding.
        bool boxShown = true;
        SeenMessageBox seen;
        EXPECT_EQ(0, InitAnsweringWarning(boxShown, seen)) << failure;
        EXPECT_FALSE(boxShown) << "a box was shown for open result " << failure;
        EXPECT_EQ(Calls(), (::Calls{"InitV4(0, 7, 38400, 7936)"}));
        // The values just read stay: the level is the file's.
        EXPECT_EQ(20u, plugin->GetVolume());
        plugin->SetMute(0);
        EXPECT_EQ(Calls().back(), "SetParam(2, 20)");
    }
}

TEST_P(Session, EverySecondInitReadsTheSettingsAgainAndOpensAgain)
{
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=3\r\nVolume=12\r\n");
    EXPECT_EQ(1, plugin->HWInit());
    folder.WriteSettings("[VelmaroFM]\r\nCOMPort=5\r\nVolume=6\r\n");
    EXPECT_EQ(1, plugin->HWInit());
    // The second opening follows the first directly: HWInit does not close the receiver in
    // between.
    EXPECT_EQ(Calls(), (::Calls{"InitV4(0, 3, 38400, 7936)", "InitV4(0, 5, 38400, 7936)"}));
    EXPECT_EQ(6u, plugin->GetVolume());
}

TEST_P(Session, DeInitSilencesWaits150MsThenCloses)
{
    OpenWithSettings(3, 12);
    // HWDeInit answers 1 even though the receiver's close gives 5, so that result is not passed
    // on.
    recording_receiver::SetNumber("UninitResult", 5);
    EXPECT_EQ(1, plugin->HWDeInit());
    const std::vector<RecordedCall> calls = recording_receiver::Calls();
    ASSERT_EQ(CallTexts(calls), (::Calls{"SetParam(2, 0)", "Uninit()"}));
    // The gap is taken from the journal's own time stamps, from the silencing call to the close.
    const long long gap = calls[1].microseconds - calls[0].microseconds;
    // Accepts 149000 up to but not including 400000 microseconds: 1 ms of slack for timer rounding
    // below, and 250 ms above for a busy machine.
    EXPECT_GE(gap, 150000 - 1000) << "closed " << gap << " us after silencing";
    EXPECT_LT(gap, 150000 + 250000) << "closed " << gap << " us after silencing";
    // Muting for the close does not lose the level.
    EXPECT_EQ(12u, plugin->GetVolume());
}

// Closing does not depend on an earlier HWInit: both calls go out, and the level keeps its
// load-time 10.
TEST_P(Session, DeInitWithoutInitStillSilencesAndCloses)
{
    EXPECT_EQ(1, plugin->HWDeInit());
    EXPECT_EQ(Calls(), (::Calls{"SetParam(2, 0)", "Uninit()"}));
    EXPECT_EQ(10u, plugin->GetVolume());
}

PLUGIN_TEST_SUITE(Session);

}  // namespace
