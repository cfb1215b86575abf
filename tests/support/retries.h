// The run's count of repeated starts: a start that Wine did not make and the
// test made once more is never silent. Each is one line appended to the file
// that VELMARO_RETRIES names (a Unix path, as the run's scripts give it), which
// the run's last lines count and name; nothing when it is not set.
#pragma once

#include <string>

// Appends "WHAT in Suite.Case" for the test now running.
void CountRetry(const std::string &what);

// The Windows name of the Unix path, through Wine's Z: drive, which maps "/".
std::wstring WindowsPathOfUnixPath(const std::string &path);
