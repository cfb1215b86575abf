/*
 * Loads a DLL in the constructor with the LoadLibraryExW flag for the chosen search, and frees it
 * in the destructor if it was loaded.
 */
#include "library.h"

namespace {
DWORD LoadFlags(Library::Search search)
{
    switch (search) {
    case Library::BesideIt:
        return LOAD_WITH_ALTERED_SEARCH_PATH;
    case Library::ImageOnly:
        return DONT_RESOLVE_DLL_REFERENCES;
    default:
        return 0;
    }
}
}

Library::Library(const std::wstring &path, Search search)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LoadFlags(search)))
{
}

Library::~Library()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}
