// Where the running test program lies: the build's bin/ folder, beside the
// plug-in, with the recording receiver in recording_receiver\ below it.
#pragma once

#include <string>

// With a trailing backslash; empty if the program's path cannot be read.
std::wstring ProgramFolder();
