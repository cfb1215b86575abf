// Reading one line of fmctl's --json output: a flat JSON object whose values
// are strings, numbers, true, false, null or arrays of strings. Strict, so
// that a line a JSON reader would refuse fails the test.
#pragma once

#include <map>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { String, Number, Boolean, Null, Array } kind = Null;
    std::string text;                // the string's UTF-8 text, the number or "true"/"false" as written
    std::vector<std::string> items;  // an array's strings
};

// False (with where it went wrong in problem) for anything but one object.
bool ParseJsonLine(const std::string &line, std::map<std::string, JsonValue> &object, std::string &problem);
