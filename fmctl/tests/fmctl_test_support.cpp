#include "fmctl_test.h"

#include <windows.h>

const char SessionOpen[] = "InitV4(0, 3, 38400, 7936)";

Calls Session(std::initializer_list<std::string> middle)
{
    Calls calls{SessionOpen};
    calls.insert(calls.end(), middle.begin(), middle.end());
    calls.push_back("SetParam(2, 0)");  // HWDeInit: silence, then close
    calls.push_back("Uninit()");
    return calls;
}

std::vector<JsonObject> JsonLines(const Finished &finished)
{
    std::vector<JsonObject> objects;
    for (const std::string &line : finished.OutLines()) {
        JsonObject object;
        std::string problem;
        EXPECT_TRUE(ParseJsonLine(line, object, problem)) << problem;
        objects.push_back(object);
    }
    return objects;
}

std::string Shown(const Finished &finished)
{
    return "exit " + std::to_string(finished.exitCode) + (finished.ended ? "" : " (did not end: killed)") +
           "\n--- stdout:\n" + finished.out + "--- stderr:\n" + finished.err;
}
