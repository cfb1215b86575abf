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

    // Every export, so that a file lacking one is not taken for the plug-in.
#define VELMARO_FM_EXPORT_FIELD(name) decltype(&::name) name = nullptr;
    VELMARO_FM_EXPORTS(VELMARO_FM_EXPORT_FIELD)
#undef VELMARO_FM_EXPORT_FIELD

private:
    HMODULE module_ = nullptr;
};
