// A spy in the place of VelmaroFM.dll, for the console's tests only: it
// journals each of the console's twelve calls as the plug-in receives them
// ("<microseconds> Plugin_ScanStation 1 89", into the file named by
// RECORDING_RECEIVER_JOURNAL, beside the receiver's own lines) and hands the call
// on to the real plug-in, VelmaroFM.real.dll in the same folder.
#include <windows.h>

#include <stdint.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "journal_clock.h"

namespace {

HMODULE module = nullptr;

void Record(const char *function, std::initializer_list<long long> arguments = {})
{
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("RECORDING_RECEIVER_JOURNAL", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    std::string line = std::to_string(JournalMicroseconds()) + " Plugin_" + function;
    for (long long argument : arguments)
        line += " " + std::to_string(argument);
    std::ofstream(path, std::ios::binary | std::ios::app) << line << "\n";
}

long long Address(const void *pointer) { return static_cast<long long>(reinterpret_cast<uintptr_t>(pointer)); }

// The real plug-in's export; a missing one ends the process loudly, as the
// loader would have refused to start it.
template <typename Function>
Function Real(const char *name)
{
    if (module == nullptr) {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&Record), &self);
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        std::wstring folder(path, length);
        folder.resize(folder.find_last_of(L'\\') + 1);
        module = LoadLibraryExW((folder + L"VelmaroFM.real.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
    if (address == nullptr) {
        std::fprintf(stderr, "plugin spy: VelmaroFM.real.dll or its %s is missing\n", name);
        ExitProcess(3);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void *>(address));
}

}  // namespace

// The plug-in reads 16-bit levels from the low 16 bits and flags from the low
// 8 bits: that is what is journaled, and what is handed on.
extern "C" {

int32_t __stdcall HWInit(void)
{
    Record("HWInit");
    return Real<int32_t(__stdcall *)()>("HWInit")();
}

int32_t __stdcall HWDeInit(void)
{
    Record("HWDeInit");
    return Real<int32_t(__stdcall *)()>("HWDeInit")();
}

uint32_t __stdcall GetVolume(void)
{
    Record("GetVolume");
    return Real<uint32_t(__stdcall *)()>("GetVolume")();
}

void __stdcall SetVolume(uint32_t level, uint32_t again)
{
    Record("SetVolume", {level & 0xFFFF, again & 0xFFFF});
    Real<void(__stdcall *)(uint32_t, uint32_t)>("SetVolume")(level, again);
}

void __stdcall VolumeUpDown(int32_t step)
{
    Record("VolumeUpDown", {step});
    Real<void(__stdcall *)(int32_t)>("VolumeUpDown")(step);
}

void __stdcall SetMute(uint32_t muted)
{
    Record("SetMute", {muted & 0xFF});
    Real<void(__stdcall *)(uint32_t)>("SetMute")(muted);
}

void __stdcall TuneFreq(uint32_t kilohertz)
{
    Record("TuneFreq", {kilohertz});
    Real<void(__stdcall *)(uint32_t)>("TuneFreq")(kilohertz);
}

void __stdcall TuneFreqMuted(uint32_t kilohertz)
{
    Record("TuneFreqMuted", {kilohertz});
    Real<void(__stdcall *)(uint32_t)>("TuneFreqMuted")(kilohertz);
}

int32_t __stdcall ScanStation(int32_t upward, int32_t ignored)
{
    Record("ScanStation", {upward, ignored});
    return Real<int32_t(__stdcall *)(int32_t, int32_t)>("ScanStation")(upward, ignored);
}

int32_t __stdcall GetRdsText(wchar_t *text)
{
    Record("GetRdsText", {Address(text)});
    return Real<int32_t(__stdcall *)(wchar_t *)>("GetRdsText")(text);
}

int32_t __stdcall GetRdsStation(int32_t *value, wchar_t *name)
{
    Record("GetRdsStation", {Address(value), Address(name)});
    return Real<int32_t(__stdcall *)(int32_t *, wchar_t *)>("GetRdsStation")(value, name);
}

const char *__stdcall GetModuleComment(void)
{
    Record("GetModuleComment");
    return Real<const char *(__stdcall *)()>("GetModuleComment")();
}

}  // extern "C"
