// Shared by the fmctl suites: the expectations they check on a finished run.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host_folder.h"
#include "json_line.h"
#include "setup_step.h"

using Calls = std::vector<std::string>;
using JsonObject = std::map<std::string, JsonValue>;

// The recording receiver's first call of a session on COM3.
extern const char SessionOpen[];
// A session's calls as the recording receiver saw them: the open, these,
// then HWDeInit's silence and close.
Calls Session(std::initializer_list<std::string> middle);

// Every line of standard output as a JSON object; a test failure for each
// line that is not one.
std::vector<JsonObject> JsonLines(const Finished &finished);

// A value as the tests compare it: a string's text, a number or flag as
// written, "null", or "(none)" when the line lacks the key.
std::string Field(const JsonObject &object, const char *key);

// The system's text for an error code, without its closing full stop.
std::wstring SystemText(DWORD error);

// The lines of "ports --probe --json" without the progress lines that come
// before each port is opened ({"probing": n, "name": "COMn", ...}); a test
// failure for each progress line not followed by the line of its own port.
std::vector<JsonObject> WithoutProgress(const std::vector<JsonObject> &lines);

// What a run printed, for the failure message.
std::string Shown(const Finished &finished);

// Runs fmctl over host, with --host and arguments, on a console of the test's
// own, and gives it Ctrl+C once its receiver library has had its first call;
// finished is what it left. Every step that fails fails the test (fatally:
// wrap the call in ASSERT_NO_FATAL_FAILURE).
void RunAndStopWithCtrlC(const HostFolder &host, const std::vector<std::wstring> &arguments, Finished &finished);
