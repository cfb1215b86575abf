// A library's version resource, read from the file without loading it.
#pragma once

#include <string>

struct FileVersion {
    bool present = false;      // the file has a version resource
    std::wstring fileVersion;  // from the fixed part, "1.1.0.1"
    std::wstring productVersion;
    std::wstring productName;  // the strings of the first translation
    std::wstring description;
};

FileVersion ReadFileVersion(const std::wstring &path);
