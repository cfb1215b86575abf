/*
 * Gives a test serial ports of its own in a Wine prefix and puts the prefix back afterwards. The
 * constructor starts a Perl helper that makes the ports, then replaces the values of the
 * registry's serial device map with the test's list; devices with friendly names can be added
 * later. Test and helper talk through files in a control folder: "ready" or "failed" answers the
 * start, "stop" asks for the end and "done" confirms it. The destructor undoes the devices, the
 * map and the helper, in that order.
 */
#include "test_serial_ports.h"

#include <setupapi.h>

#include <gtest/gtest.h>

#include "program_folder.h"
#include "setup_step.h"

namespace {
const wchar_t DeviceMapKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// The helper's answer comes within this, or the setup failed.
const DWORD HolderBoundMs = 15000;

using UnixFileNameFunction = char *(CDECL *)(const wchar_t *);
using DosFileNameFunction = wchar_t *(CDECL *)(const char *);

// Looks the function up at run time, as Windows' own kernel32.dll does not export these Wine
// functions and a program linked to them would not load there. The result is null where the export
// is missing and is called unchecked, so use it only once Wine has been detected.
template <typename Function>
Function Kernel32Export(const char *name)
{
    return reinterpret_cast<Function>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string UnixPath(const std::wstring &path)
{
    char *unix = Kernel32Export<UnixFileNameFunction>("wine_get_unix_file_name")(path.c_str());
    // No Unix path for this name; callers get an empty string.
    if (unix == nullptr)
        return std::string();
    std::string text = unix;
    // Wine allocates the result on the process heap and leaves it to the caller, so it is freed
    // once copied.
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

// True for a folder as well as for a file.
bool Exists(const std::wstring &path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits (bounded) for one of the files; the one that came, or empty.
std::wstring WaitForFile(const std::vector<std::wstring> &files, DWORD boundMs)
{
    const ULONGLONG until = GetTickCount64() + boundMs;
    // Looks at least once, even with a bound of 0. If several files are there, the one listed
    // first wins.
    do {
        for (const std::wstring &file : files)
            if (Exists(file))
                return file;
        Sleep(20);
    } while (GetTickCount64() < until);
    return std::wstring();
}
}

TestSerialPorts::TestSerialPorts(const std::vector<int> &present, const std::vector<int> &absent,
                                 const std::vector<std::wstring> &listed)
{
    // Only Wine's ntdll.dll exports this function. Elsewhere the constructor stops here, before
    // anything is changed.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
        unavailable_ = "serial ports of a test's own are made in a Wine prefix only";
        return;
    }
    // Without ports to make, no helper is needed and only the device map is replaced. If the
    // helper fails, the map is left alone.
    if (!(present.empty() && absent.empty()) && !StartHolder(present, absent))
        return;
    ReplaceDeviceMap(listed);
}

TestSerialPorts::~TestSerialPorts()
{
    if (devices_ != nullptr) {
        HDEVINFO set = static_cast<HDEVINFO>(devices_);
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        // Removing a device takes it out of the system but not out of this set, so the index moves
        // on by one each time.
        for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index)
            SetupStep(SetupDiRemoveDevice(set, &device) != 0, "remove the test's device", L"of the class Ports");
        SetupDiDestroyDeviceInfoList(set);
    }
    RestoreDeviceMap();
    StopHolder();
}

bool TestSerialPorts::StartHolder(const std::vector<int> &present, const std::vector<int> &absent)
{
    // Drive C is a link in the dosdevices folder, so its Unix path ends in "/c:/":
    // "/prefix/dosdevices/c:/" gives "/prefix/dosdevices".
    const std::string dosC = UnixPath(L"C:\\");
    const std::string suffix = "/c:/";
    // The size is compared first, so that the subtraction cannot wrap; a path that is just the
    // suffix would leave no folder and is refused too.
    if (dosC.size() <= suffix.size() || dosC.compare(dosC.size() - suffix.size(), suffix.size(), suffix) != 0) {
        SetupFailed("find the prefix's dosdevices folder from", L"C:\\", "it is " + dosC);
        return false;
    }
    const std::string dosdevices = dosC.substr(0, dosC.size() - suffix.size());
    const std::wstring script = ProgramFolder() + L"\\serial_port_holder.pl";
    const std::string unixScript = UnixPath(script);
    wchar_t *perl = Kernel32Export<DosFileNameFunction>("wine_get_dos_file_name")("/usr/bin/perl");
    if (!SetupStep(perl != nullptr && GetFileAttributesW(perl) != INVALID_FILE_ATTRIBUTES, "find", L"/usr/bin/perl"))
        return false;
    const std::wstring perlPath = perl;
    HeapFree(GetProcessHeap(), 0, perl);

    // A Unix program started from Wine takes its arguments as they are.
    std::string command = "perl \"" + unixScript + "\" \"" + UnixPath(control_.Path()) + "\" \"" + dosdevices + "\"";
    // A minus marks the absent ports: present {3} and absent {5} add " 3 -5".
    for (int port : present)
        command += " " + std::to_string(port);
    for (int port : absent)
        command += " -" + std::to_string(port);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring commandLine(command.begin(), command.end());
    const BOOL started = CreateProcessW(perlPath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    // Saved at once, since the CloseHandle calls below may change the last error.
    const DWORD error = GetLastError();
    // Wine starts a Unix program without a process handle to wait on.
    if (process.hProcess != nullptr)
        CloseHandle(process.hProcess);
    if (process.hThread != nullptr)
        CloseHandle(process.hThread);
    if (!started) {
        SetupFailed("start", perlPath + L" " + script, "error " + std::to_string(error));
        return false;
    }
    // Set before the answer is known, so that StopHolder also ends a helper that failed or stayed
    // silent.
    holding_ = true;
    const std::wstring ready = control_.Below(L"ready"), failed = control_.Below(L"failed");
    const std::wstring answer = WaitForFile({ready, failed}, HolderBoundMs);
    if (answer != ready) {
        SetupFailed("make the serial ports with", script,
                    answer.empty() ? "no answer within " + std::to_string(HolderBoundMs) + " ms"
                                   : ReadWholeFile(answer, "the helper's answer"));
        return false;
    }
    return true;
}

void TestSerialPorts::StopHolder()
{
    if (!holding_)
        return;
    // Cleared first, so a second call does nothing.
    holding_ = false;
    // It has put the prefix back once it says "done".
    if (!control_.Write(L"stop", ""))
        return;
    if (WaitForFile({control_.Below(L"done")}, HolderBoundMs).empty())
        SetupFailed("end", L"serial_port_holder.pl", "no \"done\" within " + std::to_string(HolderBoundMs) + " ms");
}

bool TestSerialPorts::ReplaceDeviceMap(const std::vector<std::wstring> &listed)
{
    HKEY key = nullptr;
    // Opens the key if it exists. One made here is volatile: it is kept in memory only and not
    // saved with the registry.
    if (!SetupStep(RegCreateKeyExW(HKEY_LOCAL_MACHINE, DeviceMapKey, 0, nullptr, REG_OPTION_VOLATILE,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS,
                   "open", DeviceMapKey))
        return false;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD units = 256, type = 0, bytes = 0;
        // This first call only asks for the name, type and size of the data; it fails after the
        // last value, which ends the loop.
        if (RegEnumValueW(key, index, name, &units, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
            break;
        Value value{std::wstring(name, units), type, std::vector<BYTE>(bytes)};
        // The first call left the length of the name here, without room for the terminating zero,
        // and the second would fail with it.
        units = 256;
        if (SetupStep(RegEnumValueW(key, index, name, &units, nullptr, &type, value.data.data(), &bytes) ==
                          ERROR_SUCCESS,
                      "read a value of", DeviceMapKey))
            savedDeviceMap_.push_back(value);
    }
    // Set before the first deletion, so that the destructor restores the map even if a later step
    // fails.
    deviceMapReplaced_ = true;
    bool done = true;
    // Deleting starts only when all values are saved, as a deletion during the enumeration would
    // shift the indexes.
    for (const Value &value : savedDeviceMap_)
        done &= SetupStep(RegDeleteValueW(key, value.name.c_str()) == ERROR_SUCCESS, "delete a value of", DeviceMapKey);
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::wstring name = L"\\Device\\VelmaroTestSerial" + std::to_wstring(i);
        const std::wstring &port = listed[i];
        // The size is in bytes and includes the terminating zero: "COM3" takes (4 + 1) * 2 = 10.
        done &= SetupStep(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(port.c_str()),
                                         static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS,
                          "write a value of", DeviceMapKey);
    }
    RegCloseKey(key);
    return done;
}

void TestSerialPorts::RestoreDeviceMap()
{
    if (!deviceMapReplaced_)
        return;
    HKEY key = nullptr;
    if (!SetupStep(RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceMapKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) ==
                       ERROR_SUCCESS,
                   "open", DeviceMapKey))
        return;
    for (;;) {
        wchar_t name[256];
        DWORD units = 256;
        // Index 0 each time, because the remaining values move up after a deletion. A failed
        // deletion has to end the loop, or the same value would come up forever.
        if (RegEnumValueW(key, 0, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
            !SetupStep(RegDeleteValueW(key, name) == ERROR_SUCCESS, "delete a value of", DeviceMapKey))
            break;
    }
    // Type and bytes go back as they were read, whatever kind of value it was.
    for (const Value &value : savedDeviceMap_)
        SetupStep(RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                                 static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS,
                  "put back a value of", DeviceMapKey);
    RegCloseKey(key);
}

bool TestSerialPorts::NameDevice(int port, const std::wstring &friendlyName)
{
    return AddDevice(L"COM" + std::to_wstring(port), friendlyName);
}

bool TestSerialPorts::AddDevice(const std::wstring &portName, const std::wstring &friendlyName)
{
    // The list is made with the first device and kept, so that the destructor can find and remove
    // each one added.
    if (devices_ == nullptr) {
        HDEVINFO set = SetupDiCreateDeviceInfoList(&PortsClass, nullptr);
        if (!SetupStep(set != INVALID_HANDLE_VALUE, "make a device list of", L"the class Ports"))
            return false;
        devices_ = set;
    }
    HDEVINFO set = static_cast<HDEVINFO>(devices_);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The steps run in this order and stop at the first failure. DICD_GENERATE_ID makes a new
    // instance for each call, so several devices can share the name; registering makes the device
    // known to the system beyond this process, hence the removal in the destructor.
    if (!SetupStep(SetupDiCreateDeviceInfoW(set, L"VELMAROTESTPORT", &PortsClass, nullptr, nullptr, DICD_GENERATE_ID,
                                            &device) != 0,
                   "make a device for", portName) ||
        !SetupStep(SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr, nullptr) != 0, "register the device of",
                   portName) ||
        !SetupStep(SetupDiSetDeviceRegistryPropertyW(
                       set, &device, SPDRP_FRIENDLYNAME, reinterpret_cast<const BYTE *>(friendlyName.c_str()),
                       static_cast<DWORD>((friendlyName.size() + 1) * sizeof(wchar_t))) != 0,
                   "name the device of", portName))
        return false;
    // The device's hardware key, where Windows keeps the PortName that ties a device to its COM
    // port.
    HKEY parameters = SetupDiCreateDevRegKeyW(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
    if (!SetupStep(parameters != INVALID_HANDLE_VALUE, "make the parameters key of the device of", portName))
        return false;
    const bool written =
        SetupStep(RegSetValueExW(parameters, L"PortName", 0, REG_SZ, reinterpret_cast<const BYTE *>(portName.c_str()),
                                 static_cast<DWORD>((portName.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS,
                  "write PortName of the device of", portName);
    RegCloseKey(parameters);
    return written;
}
