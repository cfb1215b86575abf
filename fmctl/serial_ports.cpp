#include "serial_ports.h"

#include <setupapi.h>

#include <algorithm>
#include <map>

#include "registry_text.h"

namespace {
const wchar_t DeviceMapKey[] = L"HARDWARE\\DEVICEMAP\\SERIALCOMM";
// Room for any name a port of ours can have ("COM255") and then some.
const size_t PortNameUnits = 64;
// The device setup class "Ports (COM & LPT)", where Device Manager lists them.
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The COM numbers the device map names; its values are "\Device\Serial0" =
// "COM1" and the like.
std::vector<int> DeviceMapPorts()
{
    std::vector<int> ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceMapKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameUnits = 256;
        const LONG result = RegEnumValueW(key, index, name, &nameUnits, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        // A value too long for a port's name names no port of ours.
        wchar_t data[PortNameUnits];
        if (result != ERROR_SUCCESS || ReadRegistryText(key, name, data, PortNameUnits) != RegistryText::Read)
            continue;
        const int port = PortNumber(data);
        if (port != 0 && std::find(ports.begin(), ports.end(), port) == ports.end())
            ports.push_back(port);
    }
    RegCloseKey(key);
    return ports;
}

std::wstring DeviceProperty(HDEVINFO devices, SP_DEVINFO_DATA &device, DWORD property)
{
    wchar_t text[256] = L"";
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type, reinterpret_cast<BYTE *>(text),
                                           sizeof text - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return std::wstring();
    text[255] = L'\0';
    return text;
}

// Device Manager's name for each present port of the class Ports, by the
// port name its driver took ("PortName" among the device's parameters).
std::map<int, std::wstring> DeviceNames()
{
    std::map<int, std::wstring> names;
    HDEVINFO devices = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        HKEY parameters = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
        if (parameters == INVALID_HANDLE_VALUE)
            continue;
        // A PortName too long to be one of ours (a driver may write anything) names no port.
        wchar_t portName[PortNameUnits];
        const bool read = ReadRegistryText(parameters, L"PortName", portName, PortNameUnits) == RegistryText::Read;
        RegCloseKey(parameters);
        const int port = read ? PortNumber(portName) : 0;
        if (port == 0)
            continue;
        // "USB Serial Port (COM5)": the port is shown beside it already.
        std::wstring name = DeviceProperty(devices, device, SPDRP_FRIENDLYNAME);
        const std::wstring suffix = L" (" + PortName(port) + L")";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
        if (name.empty())
            name = DeviceProperty(devices, device, SPDRP_DEVICEDESC);
        if (!name.empty())
            names.emplace(port, name);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

SerialPort Describe(int port, bool listed, const std::map<int, std::wstring> &names)
{
    SerialPort described;
    described.number = port;
    described.listed = listed;
    const auto name = names.find(port);
    if (name != names.end())
        described.device = name->second;
    described.state = OpenState(port, described.error);
    return described;
}
}

std::wstring PortName(int port) { return L"COM" + std::to_wstring(port); }

PortState StateFromOpenError(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return PortState::Free;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_SUCH_DEVICE:  // "A device which does not exist was specified"
        return PortState::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return PortState::InUse;
    default:
        return PortState::Unusable;
    }
}

PortState OpenState(int port, DWORD &error)
{
    const std::wstring device = L"\\\\.\\" + PortName(port);
    HANDLE handle = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        error = ERROR_SUCCESS;
        return PortState::Free;
    }
    error = GetLastError();
    // A failure that leaves no error behind is still a failure.
    if (error == ERROR_SUCCESS)
        error = ERROR_GEN_FAILURE;
    return StateFromOpenError(error);
}

int PortNumber(const std::wstring &name)
{
    if (name.size() < 4 || name.size() > 6 || _wcsnicmp(name.c_str(), L"COM", 3) != 0 || name[3] == L'0')
        return 0;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return 0;
        number = number * 10 + (name[i] - L'0');
    }
    return number >= LowestPort && number <= HighestPort ? number : 0;
}

std::vector<SerialPort> ListSerialPorts() { return ListSerialPorts(0); }

std::vector<SerialPort> ListSerialPorts(int configuredPort)
{
    std::vector<int> numbers = DeviceMapPorts();
    const bool configuredListed = std::find(numbers.begin(), numbers.end(), configuredPort) != numbers.end();
    std::sort(numbers.begin(), numbers.end());
    const std::map<int, std::wstring> names = DeviceNames();
    std::vector<SerialPort> ports;
    for (int number : numbers)
        ports.push_back(Describe(number, true, names));
    if (!configuredListed && configuredPort >= LowestPort && configuredPort <= HighestPort) {
        SerialPort configured = Describe(configuredPort, false, names);
        ports.insert(std::upper_bound(ports.begin(), ports.end(), configured,
                                      [](const SerialPort &a, const SerialPort &b) { return a.number < b.number; }),
                     configured);
    }
    return ports;
}

const wchar_t *StateWord(PortState state, bool json)
{
    switch (state) {
    case PortState::Free:
        return L"free";
    case PortState::InUse:
        return json ? L"in_use" : L"in use";
    case PortState::Missing:
        return L"missing";
    case PortState::Unusable:
        return L"unusable";
    }
    return L"";
}
