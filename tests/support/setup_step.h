// A setup step of a test (a folder made, a file written, a directory
// entered) that did not succeed fails the test, naming the step, its object
// and the system's error: a test must never pass over a setup it did not make.
#pragma once

#include <string>

// UTF-8: for failure messages, and to compare with what a program printed.
std::string Utf8(const std::wstring &text);

// done, unchanged; when false, a test failure "step path: error N" with the
// error GetLastError holds now.
bool SetupStep(bool done, const char *step, const std::wstring &path);
// The same failure for a step that failed for a reason of its own, not the
// last error: "step path: reason".
void SetupFailed(const char *step, const std::wstring &path, const std::string &reason);

// The whole file's bytes; a test failure "open what path" or "read what
// path" when it cannot be had. Shared every way: another process may be
// writing it.
std::string ReadWholeFile(const std::wstring &path, const char *what);
