/*
 * Stands in for the receiver library: each GpsTmc call first journals its arguments, then builds
 * the current script and answers from it. The script is a copy of the in-process values with the
 * entries of the script file laid over it, so nothing from the file outlives a call. The journal
 * grows in memory and, if asked for, in a file, until RecordingReceiver_Reset empties the memory
 * part and the in-process values. The file and the environment variables are untouched by a reset.
 */
#include "recording_receiver.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "gpstmc.h"
#include "journal_clock.h"

namespace {

// Numbers and texts are kept apart so that a missing key can be told from a scripted 0 or an empty
// text: Has and a null from Text mean not scripted, while Number gives 0 for both.
struct Script {
    std::map<std::string, int32_t> numbers;
    std::map<std::string, std::wstring> texts;

    bool Has(const char *key) const { return numbers.count(key) != 0; }
    int32_t Number(const char *key) const
    {
        auto found = numbers.find(key);
        return found == numbers.end() ? 0 : found->second;
    }
    // The pointer leads into the map, so it is good only while this Script lives and the entry
    // stays.
    const std::wstring *Text(const char *key) const
    {
        auto found = texts.find(key);
        return found == texts.end() ? nullptr : &found->second;
    }
};

Script inProcessScript;
std::string journal;

// Decides which map a line of the script file goes to. A new text key must be added here, or its
// value is parsed as a number.
bool IsTextKey(const std::string &key) { return key == "StationName" || key == "Radiotext"; }

std::wstring FromUtf8(const std::string &text)
{
    // The first call only measures. As the length is passed explicitly, no terminator is counted,
    // and an empty text gives 0 units and an empty result.
    int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
    return wide;
}

std::string Environment(const char *name)
{
    char value[MAX_PATH];
    // When the value does not fit, the function returns the size it needs, which is at least
    // sizeof value. Such a value counts as unset, just like a missing or empty one.
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

Script CurrentScript()
{
    Script script = inProcessScript;
    std::string path = Environment("RECORDING_RECEIVER_SCRIPT");
    if (path.empty())
        return script;
    // If the file cannot be opened the loop does not run, and the in-process values stand.
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // Binary mode keeps the \r of a Windows line end, which would otherwise become part of a
        // text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the first '=' splits the line, so a text may contain more of them. Lines without
        // one are skipped.
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        // Base 0 lets numbers be written as 0x20 or 32, but reads 010 as octal 8. A value that is
        // no number becomes 0.
        if (IsTextKey(key))
            script.texts[key] = FromUtf8(value);
        else
            script.numbers[key] = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0));
    }
    return script;
}

// Writes the numbers before the pointers, whatever the order of the call's own parameters.
void Record(const char *function, std::initializer_list<long long> numbers = {},
            std::initializer_list<const void *> pointers = {})
{
    char field[64];
    std::snprintf(field, sizeof field, "%lld %s", JournalMicroseconds(), function);
    std::string line = field;
    for (long long number : numbers) {
        std::snprintf(field, sizeof field, " %lld", number);
        line += field;
    }
    for (const void *pointer : pointers) {
        std::snprintf(field, sizeof field, " 0x%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
        line += field;
    }
    line += '\n';
    journal += line;

    std::string path = Environment("RECORDING_RECEIVER_JOURNAL");
    if (!path.empty()) {
        // Opened and closed for each line, so that another process can read the line as soon as
        // the call has been recorded.
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file << line;
    }
}

void WriteText(const Script &script, const char *key, wchar_t *buffer, size_t units)
{
    const std::wstring *text = script.Text(key);
    if (text == nullptr || buffer == nullptr)
        return;
    // Repeats the text through the whole buffer: "AB" gives ABAB and so on to the last unit. An
    // empty text fills it with '?', which also avoids a modulo by zero.
    if (script.Number("TextUnterminated") != 0) {
        for (size_t i = 0; i < units; ++i)
            buffer[i] = text->empty() ? L'?' : (*text)[i % text->size()];
        return;
    }
    // One unit is kept for the terminator, so a longer text is cut to units - 1.
    size_t length = text->size() < units - 1 ? text->size() : units - 1;
    std::wmemcpy(buffer, text->data(), length);
    buffer[length] = L'\0';
}

}  // namespace

extern "C" {

int32_t __stdcall GpsTmc_InitV4(int32_t reserved, int32_t comPort, int32_t baudRate, int32_t options)
{
    Record("GpsTmc_InitV4", {reserved, comPort, baudRate, options});
    // A receiver that is slow to answer, for the callers' bounds and Ctrl+C.
    const Script script = CurrentScript();
    if (script.Number("InitDelayMs") > 0)
        Sleep(static_cast<DWORD>(script.Number("InitDelayMs")));
    return script.Number("InitResult");
}

int32_t __stdcall GpsTmc_Uninit(void)
{
    Record("GpsTmc_Uninit");
    return CurrentScript().Number("UninitResult");
}

int32_t __stdcall GpsTmc_ControlTuner(int32_t command, int32_t value)
{
    Record("GpsTmc_ControlTuner", {command, value});
    return CurrentScript().Number("ControlTunerResult");
}

int32_t __stdcall GpsTmc_SetParam(int32_t parameter, int32_t value)
{
    Record("GpsTmc_SetParam", {parameter, value});
    return CurrentScript().Number("SetParamResult");
}

int32_t __stdcall GpsTmc_GetTunerFrequency(int32_t *frequency)
{
    Record("GpsTmc_GetTunerFrequency", {}, {frequency});
    Script script = CurrentScript();
    // Without a scripted value the caller's variable keeps what it held, which lets a test see how
    // the caller treats an unanswered read.
    if (frequency != nullptr && script.Has("TunerFrequency"))
        *frequency = script.Number("TunerFrequency");
    return 0;
}

int32_t __stdcall GpsTmc_GetRdsHealth(void)
{
    Record("GpsTmc_GetRdsHealth");
    return CurrentScript().Number("RdsHealth");
}

int32_t __stdcall GpsTmc_GetRdsStation(int32_t *value, wchar_t *name)
{
    Record("GpsTmc_GetRdsStation", {}, {value, name});
    Script script = CurrentScript();
    if (value != nullptr && script.Has("StationValue"))
        *value = script.Number("StationValue");
    WriteText(script, "StationName", name, GpsTmcStationNameUnits);
    return script.Number("StationResult");
}

int32_t __stdcall GpsTmc_GetRadiotext(wchar_t *text)
{
    Record("GpsTmc_GetRadiotext", {}, {text});
    Script script = CurrentScript();
    WriteText(script, "Radiotext", text, GpsTmcRadioTextUnits);
    return script.Number("RadiotextResult");
}

int32_t __stdcall GpsTmc_GetRdsTime(GpsTmcRdsTime *record)
{
    Record("GpsTmc_GetRdsTime", {}, {record});
    Script script = CurrentScript();
    // The key's presence counts, not its value: a scripted TimeResult of 0 still fills the record.
    // Time fields that are not scripted are then written as 0.
    if (record != nullptr && script.Has("TimeResult")) {
        record->year = static_cast<uint16_t>(script.Number("TimeYear"));
        record->month = static_cast<uint16_t>(script.Number("TimeMonth"));
        record->day = static_cast<uint16_t>(script.Number("TimeDay"));
        record->hour = static_cast<uint16_t>(script.Number("TimeHour"));
        record->minute = static_cast<uint16_t>(script.Number("TimeMinute"));
        record->offsetMinutes = static_cast<int16_t>(script.Number("TimeOffset"));
    }
    return script.Number("TimeResult");
}

void __stdcall RecordingReceiver_Reset(void)
{
    inProcessScript = Script();
    journal.clear();
}

void __stdcall RecordingReceiver_SetNumber(const char *key, int32_t value) { inProcessScript.numbers[key] = value; }

void __stdcall RecordingReceiver_SetText(const char *key, const wchar_t *text) { inProcessScript.texts[key] = text; }

int32_t __stdcall RecordingReceiver_Journal(char *buffer, int32_t size)
{
    // A null buffer or a size of 0 just asks for the length. With a size of 5, four characters and
    // the terminator are written.
    if (buffer != nullptr && size > 0) {
        size_t copied = journal.size() < static_cast<size_t>(size) - 1 ? journal.size() : static_cast<size_t>(size) - 1;
        std::memcpy(buffer, journal.data(), copied);
        buffer[copied] = '\0';
    }
    // The full length without the terminator, even when the copy was cut, so a caller needs a
    // buffer of this plus one.
    return static_cast<int32_t>(journal.size());
}

}  // extern "C"
