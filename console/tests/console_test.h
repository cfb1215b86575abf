// The fixture of the end-to-end suite: the real fmconsole.exe over the real
// VelmaroFM.dll and the recording receiver, driven through its window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display_dpi.h"
#include "remote_windows.h"
#include "running_console.h"

using Calls = std::vector<std::string>;

// Where the controls sit in the window's client area, as designed at 96 DPI.
const POINT FrequencyField{8, 40}, StationField{8, 112}, TextField{8, 168}, CommentMemo{8, 232}, VolumeSlider{272, 88};

// The window as designed at 96 DPI: its place and size on the screen, and
// its controls in their tab order, each with its caption at start and its
// place and size in the client area.
struct Design {
    int left, top, width, height;
};
const Design DesignedWindow{415, 247, 545, 410};
const struct DesignedControl {
    const wchar_t *className, *caption;
    Design bounds;
} DesignedControls[] = {
    {L"Edit", L"89.20", {8, 40, 65, 21}},
    {L"Button", L"Scan +", {96, 8, 75, 25}},
    {L"Button", L"Tune", {96, 40, 75, 25}},
    {L"Button", L"Scan -", {96, 72, 75, 25}},
    {L"Button", L"Tune Muted", {176, 40, 75, 25}},
    {L"msctls_trackbar32", L"", {272, 88, 150, 45}},
    {L"Button", L"Mute", {312, 48, 75, 25}},
    {L"Button", L"V +", {424, 8, 75, 25}},
    {L"Button", L"V -", {424, 48, 75, 25}},
    {L"Edit", L"", {8, 112, 257, 21}},
    {L"Button", L"RDS Station", {8, 136, 75, 25}},
    {L"Edit", L"", {8, 168, 513, 21}},
    {L"Button", L"RDS Text", {8, 200, 75, 25}},
    {L"Edit", L"", {8, 232, 513, 89}},
    {L"Button", L"GetModuleComment", {8, 328, 153, 25}},
};

// Names a case run at each of several DPIs: "At144Dpi".
inline std::string DpiName(const testing::TestParamInfo<int> &info)
{
    return "At" + std::to_string(info.param) + "Dpi";
}

class ConsoleTest : public testing::Test {
protected:
    static std::string Settings(int volume)
    {
        return "[VelmaroFM]\r\nCOMPort=3\r\nVolume=" + std::to_string(volume) + "\r\n";
    }

    // Starts the console at the display's DPI and waits for its window.
    void Start(int volume, const std::vector<std::string> &script = {})
    {
        Launch(volume, script);
        window = console->WaitForWindow();
        ASSERT_NE(nullptr, window) << "the console's window did not show";
    }
    void Launch(int volume, const std::vector<std::string> &script)
    {
        // Set for every start, and only until the console has read it, so
        // that nothing else runs at a DPI that a test set.
        DisplayDpi display(displayDpi);
        ASSERT_TRUE(display.Set()) << "LogPixels could not be set: error " << display.Error();
        console = std::make_unique<RunningConsole>(Settings(volume), script, plugin);
        ASSERT_TRUE(console->Launched()) << "fmconsole.exe did not start: error " << GetLastError();
        ASSERT_TRUE(console->WaitForInputIdle()) << "fmconsole.exe did not come to wait for input";
    }

    HWND Button(const wchar_t *caption) const { return ButtonByCaption(window, caption); }
    // The control designed at this point, wherever the display's DPI put it.
    HWND Control(POINT at) const { return ChildDesignedAt(window, at, displayDpi); }
    std::wstring TextOf(POINT at) const { return RemoteText(Control(at)); }
    int SliderPosition() const { return static_cast<int>(SendMessageW(Control(VolumeSlider), TBM_GETPOS, 0, 0)); }

    void Press(const wchar_t *caption) const
    {
        HWND button = Button(caption);
        ASSERT_NE(nullptr, button) << "no button \"" << testing::PrintToString(std::wstring(caption)) << "\"";
        ASSERT_TRUE(Click(button)) << "the click did not return";
    }

    size_t Mark() const { return console->SettledJournal().size(); }
    std::vector<RecordedCall> RecordedSince(size_t mark) const
    {
        return WithoutTimerTicks(After(console->SettledJournal(), mark));
    }
    // What the console asked of the receiver since the mark, timer aside.
    Calls CallsSince(size_t mark) const { return Described(RecordedSince(mark)); }

    Plugin plugin = Plugin::Direct;
    int displayDpi = 96;  // the DPI the console starts at
    std::unique_ptr<RunningConsole> console;
    HWND window = nullptr;
};
