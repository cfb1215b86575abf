/*
 * Turns what an fmctl run left behind into values the tests can compare, and drives the one run
 * that is stopped midway. Standard output is parsed line by line into objects, from which progress
 * lines can be dropped and single values read as text. Expected calls are written in the same form
 * as the host folder's call list, so the two compare directly. The parsing helpers report a bad
 * line as a test failure and still return a result.
 */
#include "fmctl_test.h"

#include <windows.h>

#include "program_folder.h"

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
        // Added even when parsing failed, so that an object's index stays the index of its output
        // line.
        objects.push_back(object);
    }
    return objects;
}

std::string Field(const JsonObject &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return "(none)";
    return found->second.kind == JsonValue::Null ? "null" : found->second.text;
}

std::wstring SystemText(DWORD error)
{
    wchar_t text[256] = L"";
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  256, nullptr);
    // A failed lookup gives length 0 and so an empty text; otherwise line ends, spaces and full
    // stops go from the back.
    while (length > 0 && wcschr(L"\r\n .", text[length - 1]) != nullptr)
        text[--length] = L'\0';
    return text;
}

std::vector<JsonObject> WithoutProgress(const std::vector<JsonObject> &lines)
{
    std::vector<JsonObject> rest;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto probing = lines[i].find("probing");
        if (probing == lines[i].end()) {
            rest.push_back(lines[i]);
            continue;
        }
        const auto next = i + 1 < lines.size() ? lines[i + 1].find("port") : lines[i].end();
        // A progress line that comes last fails on the size check, before the iterators are
        // compared. Probing 3 followed by port 4 fails too.
        EXPECT_TRUE(i + 1 < lines.size() && next != lines[i + 1].end() && next->second.text == probing->second.text)
            << "the progress line for port " << probing->second.text << " is not followed by that port's line";
    }
    return rest;
}

std::string Shown(const Finished &finished)
{
    return "exit " + std::to_string(finished.exitCode) + (finished.ended ? "" : " (did not end: killed)") +
           "\n--- stdout:\n" + finished.out + "--- stderr:\n" + finished.err;
}

void RunAndStopWithCtrlC(const HostFolder &host, const std::vector<std::wstring> &arguments, Finished &finished)
{
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    std::vector<std::wstring> all{L"--host", host.Path()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // Started before this process ignores Ctrl+C, because a child inherits that setting.
    RunningFmctl running(QuotedCommandLine(ProgramFolder() + L"\\fmctl.exe", all), ProgramFolder());
    ASSERT_TRUE(running.Started());
    const ULONGLONG until = GetTickCount64() + 20000;
    while (host.Calls().empty() && GetTickCount64() < until)
        Sleep(20);
    ASSERT_FALSE(host.Calls().empty()) << "the probe did not start within 20 s";
    // Ctrl+C reaches every process on the console; this one lets it pass.
    SetConsoleCtrlHandler(nullptr, TRUE);
    const BOOL generated = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    // The event arrives asynchronously, so Ctrl+C stays ignored here until the run is over.
    finished = running.Wait(15000);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    ASSERT_TRUE(generated) << "error " << GetLastError();
    ASSERT_TRUE(finished.ended) << Shown(finished);
}
