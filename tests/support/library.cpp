#include "library.h"

Library::Library(const std::wstring &path, Search search)
    : module_(LoadLibraryExW(path.c_str(), nullptr, search == BesideIt ? LOAD_WITH_ALTERED_SEARCH_PATH : 0))
{
}

Library::~Library()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}
