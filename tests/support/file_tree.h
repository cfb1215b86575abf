// Walks a folder tree, for tests that compare what a program left behind.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Calls visit for every file and folder below root, depth first, with its
// path relative to root (a folder's ends in a backslash) and its find data.
void VisitTree(const std::wstring &root,
               const std::function<void(const std::wstring &relative, const WIN32_FIND_DATAW &entry)> &visit);
