// The console's start and end: the window as built, the receiver calls of
// FormCreate and FormClose, and the failure box of a receiver that will not open.
#include "console_test.h"

namespace {

// What a start sends before any level: 892 is 89.2 MHz in units of 100 kHz, the "89.20" the field
// shows.
const Calls TuneToStart = {"InitV4(0, 3, 38400, 7936)", "ControlTuner(1, 892)"};

// Takes `first` by value, so appending leaves the shared TuneToStart unchanged for the next case.
Calls Then(Calls first, const Calls &more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Volume=20 is held to 15 and moves the slider, so 15 is sent twice. 1 leaves the slider where it
// is, so it is sent once. 0 goes out as 0, yet the slider stays at 1, the bottom of its range.
TEST_F(ConsoleTest, StartOpensTunesAndAppliesTheStoredLevelThroughTheSlider)
{
    // The slider starts at 1: a level that moves it sets it, SetMute(false) sends it again.
    const struct {
        int volume;
        Calls levels;
        int slider;
    } cases[] = {
        {14, {"SetParam(2, 14)", "SetParam(2, 14)"}, 14},
        {20, {"SetParam(2, 15)", "SetParam(2, 15)"}, 15},
        {1, {"SetParam(2, 1)"}, 1},
        {0, {"SetParam(2, 0)"}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("Volume=" + std::to_string(c.volume));
        Start(c.volume);
        EXPECT_EQ(Then(TuneToStart, c.levels), CallsSince(0));
        EXPECT_EQ(Localized(L"89.20"), TextOf(FrequencyField));
        EXPECT_EQ(c.slider, SliderPosition());
        EXPECT_NE(nullptr, Button(L"Mute"));
        // The level comes from the settings a console is started with, so each case ends its
        // console and the next starts its own.
        console.reset();
    }
}

TEST_F(ConsoleTest, WindowIsBuiltAsDesigned)
{
    Start(14);
    EXPECT_EQ(L"TForm1", ClassNameOf(window));
    EXPECT_EQ(L"VelmaroFM.dll Console", RemoteText(window));
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ((std::vector<LONG>{DesignedWindow.left, DesignedWindow.top, DesignedWindow.width, DesignedWindow.height}),
              (std::vector<LONG>{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}));
    // The colour of button faces, where no control covers the client area.
    POINT empty{300, 200};
    // GetPixel reads the screen itself, so the point is converted from client to screen
    // coordinates, and another window lying over that spot would spoil the reading.
    ClientToScreen(window, &empty);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(screen, empty.x, empty.y));
    ReleaseDC(nullptr, screen);

    const std::vector<HWND> children = ChildWindows(window);
    // Stops the test on a different count, because the loop pairs children with the table by
    // index. The order of the children therefore matters as much as their places.
    ASSERT_EQ(std::size(DesignedControls), children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const DesignedControl &expected = DesignedControls[i];
        SCOPED_TRACE(testing::PrintToString(std::wstring(expected.caption)));
        const RECT at = ClientRectOf(children[i]);
        EXPECT_EQ(expected.className, ClassNameOf(children[i]));
        EXPECT_EQ(Localized(expected.caption), RemoteText(children[i]));
        EXPECT_EQ((std::vector<LONG>{expected.bounds.left, expected.bounds.top, expected.bounds.width,
                                     expected.bounds.height}),
                  (std::vector<LONG>{at.left, at.top, at.right - at.left, at.bottom - at.top}));
    }
    const LONG memoStyle = GetWindowLongW(Control(CommentMemo), GWL_STYLE);
    EXPECT_TRUE(memoStyle & ES_MULTILINE);
    EXPECT_FALSE(GetWindowLongW(Control(TextField), GWL_STYLE) & ES_MULTILINE);

    HWND slider = Control(VolumeSlider);
    // The trackbar messages used here carry plain numbers and no pointers, so they can be sent to
    // a window of another process.
    EXPECT_EQ(1, SendMessageW(slider, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(15, SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(15, SendMessageW(slider, TBM_GETNUMTICS, 0, 0));  // a tick at every level
    const LONG sliderStyle = GetWindowLongW(slider, GWL_STYLE);
    EXPECT_TRUE(sliderStyle & TBS_AUTOTICKS);
    // Horizontal and ticks below have no bits of their own to test (TBS_HORZ and TBS_BOTTOM are
    // 0), so they show only as the absence of these flags.
    EXPECT_FALSE(sliderStyle & (TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS));  // horizontal, ticks below
}

TEST_F(ConsoleTest, CloseMutesWaitsAndClosesTheReceiver)
{
    Start(14);
    const size_t mark = Mark();
    ASSERT_TRUE(console->CloseAndWait()) << "the console did not end cleanly";
    // The process has ended: the journal is complete.
    const std::vector<RecordedCall> calls = WithoutTimerTicks(After(console->Journal(), mark));
    // An assertion that stops the test, since the next line indexes both calls.
    ASSERT_EQ((Calls{"SetParam(2, 0)", "Uninit()"}), Described(calls));
    // At least 150 ms must pass between the mute and Uninit. Only the lower bound is checked, as a
    // busy machine may take longer.
    EXPECT_GE(calls[1].microseconds - calls[0].microseconds, 150000);
}

TEST_F(ConsoleTest, ReceiverThatWillNotOpenShowsFailureAndTheWindowStillWorks)
{
    Launch(14, {"InitResult=1"});
    HWND box = WaitForProcessWindow(console->ProcessId(), L"#32770", L"Failure", 15000);
    ASSERT_NE(nullptr, box) << "no \"Failure\" box";
    EXPECT_EQ(L"Init has failed!", MessageBoxText(box));
    EXPECT_EQ(nullptr, GetDlgItem(box, IDCANCEL));
    ASSERT_TRUE(Click(GetDlgItem(box, IDOK)));

    window = console->WaitForWindow();
    ASSERT_NE(nullptr, window);
    // The same calls as after a good start: the failed InitV4 skips neither the tuning nor the
    // levels.
    EXPECT_EQ(Then(TuneToStart, {"SetParam(2, 14)", "SetParam(2, 14)"}), CallsSince(0));
    const size_t mark = Mark();
    Press(L"Tune");
    EXPECT_EQ((Calls{"ControlTuner(1, 892)"}), CallsSince(mark));
}

}  // namespace
