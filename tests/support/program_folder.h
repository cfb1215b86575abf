// Where the running test program lies: the build's bin\ folder, beside the
// plug-in, with the recording receiver in recording_receiver\ below it.
#pragma once

#include <string>

// Without a trailing backslash, as every folder in the tests is named; empty
// if the program's path cannot be read.
std::wstring ProgramFolder();
