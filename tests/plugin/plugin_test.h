// The fixture of the plug-in suite: a fresh scratch folder as the current
// directory, a fresh recording receiver, and the plug-in freshly loaded (so
// the module state starts at its load-time values), its exports looked up
// by name or by ordinal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_library.h"
#include "recording_receiver_client.h"
#include "scratch_folder.h"
#include "windows_ui.h"

class PluginTest : public testing::TestWithParam<Lookup> {
protected:
    void SetUp() override
    {
        recording_receiver::Reset();
        plugin = std::make_unique<PluginLibrary>(GetParam());
        ASSERT_TRUE(plugin->Loaded()) << "VelmaroFM.dll did not load: error " << GetLastError();
    }
    void TearDown() override { plugin.reset(); }

    // HWInit over a settings file with this port and level; the journal is
    // then cleared so that a test sees only its own calls.
    void OpenWithSettings(int port, int volume)
    {
        folder.WriteSettings("[VelmaroFM]\r\nCOMPort=" + std::to_string(port) + "\r\nVolume=" + std::to_string(volume) +
                             "\r\n");
        ASSERT_EQ(1, plugin->HWInit());
        recording_receiver::Reset();
    }

    static std::vector<std::string> Calls() { return recording_receiver::CallTexts(); }

    ScratchFolder folder{ScratchFolder::MakeCurrentDirectory};
    std::unique_ptr<PluginLibrary> plugin;
};

#define PLUGIN_TEST_SUITE(suite) \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(Lookup::ByName, Lookup::ByOrdinal), \
                             [](const testing::TestParamInfo<Lookup> &info) { return LookupName(info.param); })

using Calls = std::vector<std::string>;

// The caption of the plug-in's warning boxes.
const wchar_t WarningCaption[] = L"Velmaro FM";

// What an answer saw of a message box before pressing its OK button.
struct SeenMessageBox {
    std::wstring text;
    std::vector<std::wstring> buttons;
    bool warningIcon = false;
    HWND owner = nullptr;
};

inline SeenMessageBox ReadAndPressOk(HWND box)
{
    SeenMessageBox seen;
    const HICON warning = LoadIconW(nullptr, IDI_WARNING);
    for (HWND child : ChildWindows(box)) {
        if (!IsWindowVisible(child))
            continue;
        const std::wstring kind = ClassNameOf(child);
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (kind == L"Button")
            seen.buttons.push_back(WindowText(child));
        else if (kind == L"Static" && (style & SS_TYPEMASK) == SS_ICON)
            seen.warningIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == warning;
        else if (kind == L"Static" && !WindowText(child).empty())
            seen.text = WindowText(child);
    }
    seen.owner = GetWindow(box, GW_OWNER);
    PressButton(box, IDOK);
    return seen;
}

inline void PrintTo(Lookup lookup, std::ostream *out) { *out << LookupName(lookup); }
