// The real VelmaroFM.dll, loaded through the system loader, with its exports
// looked up by name or by ordinal.
#pragma once

#include <windows.h>

#include <string>

#include "library.h"
#include "velmaro_fm.h"

enum class Lookup { ByName, ByOrdinal };

// The ordinals the host relies on: written here again, on purpose, so that
// the tests hold the plug-in to them rather than to its own list.
struct ExportEntry {
    int ordinal;
    const char *name;
};
extern const ExportEntry PluginExports[23];

class PluginLibrary {
public:
    // VelmaroFM.dll by name, as the host's loader finds it beside the program.
    explicit PluginLibrary(Lookup lookup);
    // By path, its own imports looked for beside it; exports by name.
    PluginLibrary(const std::wstring &path, Library::Search search);
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    bool Loaded() const { return library_.Loaded(); }
    HMODULE Module() const { return library_.Module(); }
    // True when every export was found.
    bool Complete() const;

#define VELMARO_FM_EXPORT_FIELD(name) decltype(&::name) name = nullptr;
    VELMARO_FM_EXPORTS(VELMARO_FM_EXPORT_FIELD)
#undef VELMARO_FM_EXPORT_FIELD

private:
    void Resolve(Lookup lookup);

    Library library_;
};

const char *LookupName(Lookup lookup);
