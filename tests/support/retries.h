// The run's count of repeated starts: a start that Wine did not make and the
// test made once more is never silent. Each is one line appended to the file
// that VELMARO_RETRIES names (a Unix path, as the run's scripts give it), which
// the run's last lines count and name; nothing when it is not set.
#pragma once

#include <string>

// Appends "WHAT in Suite.Case" for the test now running.
void CountRetry(const std::string &what);

// A CreateProcessW of commandLine that failed with error and is about to be
// made once more: says so on standard error and counts it as "wine did not
// start PROGRAM.exe (CreateProcessW error N)".
void CountStartNotMade(const std::wstring &commandLine, unsigned long error);

// The Windows name of the Unix path, through Wine's Z: drive, which maps "/".
std::wstring WindowsPathOfUnixPath(const std::string &path);
