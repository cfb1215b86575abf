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

// What a run printed, for the failure message.
std::string Shown(const Finished &finished);
