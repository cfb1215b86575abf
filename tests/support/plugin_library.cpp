#include "plugin_library.h"

const ExportEntry PluginExports[23] = {
    {1, "ConfigurationDialog"}, {2, "GetBass"},     {3, "GetModuleComment"}, {4, "GetModuleInfo"},
    {5, "GetModuleName"},       {6, "GetSignal"},   {7, "GetTreble"},        {8, "GetVolume"},
    {9, "HWDeInit"},            {10, "HWInit"},     {11, "IsStereo"},        {12, "ScanStation"},
    {13, "SetBass"},            {14, "SetMute"},    {15, "SetStereo"},       {16, "SetTreble"},
    {17, "SetVolume"},          {18, "TuneFreq"},   {19, "TuneFreqMuted"},   {20, "VolumeUpDown"},
    {21, "GetRdsStation"},      {22, "GetRdsText"}, {23, "GetRdsTime"},
};

namespace {
template <typename Function>
void Resolve(HMODULE module, Lookup lookup, int ordinal, const char *name, Function &function)
{
    FARPROC address = lookup == Lookup::ByName ? GetProcAddress(module, name)
                                               : GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    function = reinterpret_cast<Function>(reinterpret_cast<void *>(address));
}
}

PluginLibrary::PluginLibrary(Lookup lookup)
{
    module_ = LoadLibraryW(L"VelmaroFM.dll");
    if (module_ == nullptr)
        return;
#define RESOLVE(ordinal, name) Resolve(module_, lookup, ordinal, #name, name)
    RESOLVE(1, ConfigurationDialog);
    RESOLVE(2, GetBass);
    RESOLVE(3, GetModuleComment);
    RESOLVE(4, GetModuleInfo);
    RESOLVE(5, GetModuleName);
    RESOLVE(6, GetSignal);
    RESOLVE(7, GetTreble);
    RESOLVE(8, GetVolume);
    RESOLVE(9, HWDeInit);
    RESOLVE(10, HWInit);
    RESOLVE(11, IsStereo);
    RESOLVE(12, ScanStation);
    RESOLVE(13, SetBass);
    RESOLVE(14, SetMute);
    RESOLVE(15, SetStereo);
    RESOLVE(16, SetTreble);
    RESOLVE(17, SetVolume);
    RESOLVE(18, TuneFreq);
    RESOLVE(19, TuneFreqMuted);
    RESOLVE(20, VolumeUpDown);
    RESOLVE(21, GetRdsStation);
    RESOLVE(22, GetRdsText);
    RESOLVE(23, GetRdsTime);
#undef RESOLVE
}

PluginLibrary::~PluginLibrary()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

const char *LookupName(Lookup lookup) { return lookup == Lookup::ByName ? "ByName" : "ByOrdinal"; }
