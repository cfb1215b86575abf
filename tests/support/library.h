// A library loaded for a test by name or path, freed with the object, its
// exports looked up with the type the caller names.
#pragma once

#include <windows.h>

#include <string>

class Library {
public:
    enum Search {
        // The system's usual order: the program's folder first.
        UsualSearch,
        // The libraries it imports are looked for in its own folder first, as
        // when a host loads a plug-in from its plug-in folder.
        BesideIt,
        // Only mapped as an image, nothing it imports loaded and none of its
        // code run: the file is then held as a running program holds its
        // own, which Windows lets be renamed but not deleted.
        ImageOnly,
    };

    explicit Library(const std::wstring &path, Search search = UsualSearch);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    // Null if the library did not load or has no such export.
    template <class Function>
    Function Get(const char *name) const
    {
        return Cast<Function>(module_ != nullptr ? GetProcAddress(module_, name) : nullptr);
    }
    template <class Function>
    Function Get(int ordinal) const
    {
        return Cast<Function>(module_ != nullptr ? GetProcAddress(module_, MAKEINTRESOURCEA(ordinal)) : nullptr);
    }

private:
    template <class Function>
    static Function Cast(FARPROC address)
    {
        return reinterpret_cast<Function>(reinterpret_cast<void *>(address));
    }

    HMODULE module_;
};
