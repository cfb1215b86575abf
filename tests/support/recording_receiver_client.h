// The test's hold on the recording receiver loaded in this process.
#pragma once

#include <string>
#include <vector>

#include "journal.h"

namespace recording_receiver {
// Loads it from the "recording_receiver" folder beside the test program, so that
// the plug-in's import of gpstmc.dll binds to it. False if it is missing.
bool Load();
void Reset();
void SetNumber(const char *key, int value);
void SetText(const char *key, const wchar_t *text);
std::vector<RecordedCall> Calls();
std::vector<std::string> CallTexts();
}
