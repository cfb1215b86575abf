// The real VelmaroFM.dll, loaded by name through the system loader, with its
// exports looked up by name or by ordinal.
#pragma once

#include <windows.h>

#include "velmaro_fm.h"

enum class Lookup { ByName, ByOrdinal };

struct ExportEntry {
    int ordinal;
    const char *name;
};
extern const ExportEntry PluginExports[23];

class PluginLibrary {
public:
    explicit PluginLibrary(Lookup lookup);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    decltype(&::ConfigurationDialog) ConfigurationDialog = nullptr;
    decltype(&::GetBass) GetBass = nullptr;
    decltype(&::GetModuleComment) GetModuleComment = nullptr;
    decltype(&::GetModuleInfo) GetModuleInfo = nullptr;
    decltype(&::GetModuleName) GetModuleName = nullptr;
    decltype(&::GetSignal) GetSignal = nullptr;
    decltype(&::GetTreble) GetTreble = nullptr;
    decltype(&::GetVolume) GetVolume = nullptr;
    decltype(&::HWDeInit) HWDeInit = nullptr;
    decltype(&::HWInit) HWInit = nullptr;
    decltype(&::IsStereo) IsStereo = nullptr;
    decltype(&::ScanStation) ScanStation = nullptr;
    decltype(&::SetBass) SetBass = nullptr;
    decltype(&::SetMute) SetMute = nullptr;
    decltype(&::SetStereo) SetStereo = nullptr;
    decltype(&::SetTreble) SetTreble = nullptr;
    decltype(&::SetVolume) SetVolume = nullptr;
    decltype(&::TuneFreq) TuneFreq = nullptr;
    decltype(&::TuneFreqMuted) TuneFreqMuted = nullptr;
    decltype(&::VolumeUpDown) VolumeUpDown = nullptr;
    decltype(&::GetRdsStation) GetRdsStation = nullptr;
    decltype(&::GetRdsText) GetRdsText = nullptr;
    decltype(&::GetRdsTime) GetRdsTime = nullptr;

private:
    HMODULE module_ = nullptr;
};

const char *LookupName(Lookup lookup);
