/*
 * Fills one function pointer for each name in VELMARO_FM_EXPORTS from the loaded DLL, by name or
 * through the table of ordinals below. Both constructors load first and then call Resolve, so a
 * library that did not load leaves the pointers null and Complete returns false.
 */
#include "plugin_library.h"

#include <cstring>

const ExportEntry PluginExports[23] = {
    {1, "ConfigurationDialog"},
    {2, "GetBass"},
    {3, "GetModuleComment"},
    {4, "GetModuleInfo"},
    {5, "GetModuleName"},
    {6, "GetSignal"},
    {7, "GetTreble"},
    {8, "GetVolume"},
    {9, "HWDeInit"},
    {10, "HWInit"},
    {11, "IsStereo"},
    {12, "ScanStation"},
    {13, "SetBass"},
    {14, "SetMute"},
    {15, "SetStereo"},
    {16, "SetTreble"},
    {17, "SetVolume"},
    {18, "TuneFreq"},
    {19, "TuneFreqMuted"},
    {20, "VolumeUpDown"},
    {21, "GetRdsStation"},
    {22, "GetRdsText"},
    {23, "GetRdsTime"},
};

namespace {
// 0, which no export has, for a name not in the table.
int OrdinalOf(const char *name)
{
    for (const ExportEntry &entry : PluginExports)
        if (std::strcmp(entry.name, name) == 0)
            return entry.ordinal;
    return 0;
}
}

PluginLibrary::PluginLibrary(Lookup lookup) : library_(L"VelmaroFM.dll") { Resolve(lookup); }

PluginLibrary::PluginLibrary(const std::wstring &path, Library::Search search) : library_(path, search)
{
    Resolve(Lookup::ByName);
}

void PluginLibrary::Resolve(Lookup lookup)
{
// Inside the class, name is the pointer member and ::name the function declared in the header,
// whose type the lookup takes.
#define VELMARO_FM_RESOLVE(name) \
    name = lookup == Lookup::ByName ? library_.Get<decltype(&::name)>(#name) \
                                    : library_.Get<decltype(&::name)>(OrdinalOf(#name));
    VELMARO_FM_EXPORTS(VELMARO_FM_RESOLVE)
#undef VELMARO_FM_RESOLVE
}

bool PluginLibrary::Complete() const
{
// Each name adds one more && term after true, so a single null pointer makes the whole expression
// false.
#define VELMARO_FM_FOUND(name) &&name != nullptr
    return true VELMARO_FM_EXPORTS(VELMARO_FM_FOUND);
#undef VELMARO_FM_FOUND
}

const char *LookupName(Lookup lookup) { return lookup == Lookup::ByName ? "ByName" : "ByOrdinal"; }
