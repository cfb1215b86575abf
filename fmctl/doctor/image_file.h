// A library or program on disk as the doctor reads it: what stands at the
// path and, for a file it could open, its image read from the bytes
// (pe_image.h). Nothing is loaded, so no code of the file runs.
#pragma once

#include <windows.h>

#include <string>

#include "pe_image.h"

struct ImageFile {
    enum State { Missing, Folder, Unreadable, Read } state = Missing;
    DWORD error = ERROR_SUCCESS;  // why an Unreadable file could not be opened, or a Read one not read
    ImageFacts image;             // when Read
};

ImageFile ExamineImageFile(const std::wstring &path);
