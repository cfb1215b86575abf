// FOLDER\Plugins\VelmaroFM.dll loaded as the host loads it: its own imports
// (gpstmc.dll) are looked for in the host's folder and the system folder,
// never in Plugins\ and never beside fmctl.exe.
#pragma once

#include <windows.h>

#include <string>

#include "installation.h"
#include "velmaro_fm.h"

class LoadedPlugin {
public:
    LoadedPlugin() = default;
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin &) = delete;
    LoadedPlugin &operator=(const LoadedPlugin &) = delete;

    // False with a message naming the file and the folder it was looked for in.
    bool Load(const Installation &installation, std::wstring &error);

    decltype(&::ConfigurationDialog) ConfigurationDialog = nullptr;
    decltype(&::GetModuleComment) GetModuleComment = nullptr;
    decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
    decltype(&::GetModuleName) GetModuleName = nullptr;
    decltype(&::GetSignal) GetSignal = nullptr;
    decltype(&::GetVolume) GetVolume = nullptr;
    decltype(&::HWDeInit) HWDeInit = nullptr;
    decltype(&::HWInit) HWInit = nullptr;
    decltype(&::ScanStation) ScanStation = nullptr;
    decltype(&::SetMute) SetMute = nullptr;
    decltype(&::SetVolume) SetVolume = nullptr;
    decltype(&::TuneFreq) TuneFreq = nullptr;
    decltype(&::GetRdsStation) GetRdsStation = nullptr;
    decltype(&::GetRdsText) GetRdsText = nullptr;
    decltype(&::GetRdsTime) GetRdsTime = nullptr;

private:
    HMODULE module_ = nullptr;
};
