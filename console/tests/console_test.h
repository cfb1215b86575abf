// The fixture of the end-to-end suite: the real fmconsole.exe over the real
// VelmaroFM.dll and the recording receiver, driven through its window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote_windows.h"
#include "running_console.h"

using Calls = std::vector<std::string>;

// Where the controls sit in the window's client area.
const POINT FrequencyField{8, 40}, StationField{8, 112}, TextField{8, 168}, CommentMemo{8, 232}, VolumeSlider{272, 88};

class ConsoleTest : public testing::Test {
protected:
    static std::string Settings(int volume)
    {
        return "[VelmaroFM]\r\nCOMPort=3\r\nVolume=" + std::to_string(volume) + "\r\n";
    }

    // Starts the console and waits for its window.
    void Start(int volume, const std::vector<std::string> &script = {})
    {
        Launch(volume, script);
        window = console->WaitForWindow();
        ASSERT_NE(nullptr, window) << "the console's window did not show";
    }
    void Launch(int volume, const std::vector<std::string> &script)
    {
        console = std::make_unique<RunningConsole>(Settings(volume), script, plugin);
        ASSERT_TRUE(console->Launched()) << "fmconsole.exe did not start: error " << GetLastError();
    }

    HWND Button(const wchar_t *caption) const { return ButtonByCaption(window, caption); }
    HWND Control(POINT at) const { return ChildAt(window, at); }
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
    std::unique_ptr<RunningConsole> console;
    HWND window = nullptr;
};
