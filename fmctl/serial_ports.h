// The serial ports Windows knows, from its device map of serial ports
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM), each with the device's name where
// Windows gives one and whether a program could open it now. Read only:
// a port is opened only to learn its state and closed again at once.
// Shared by the doctor and "fmctl ports".
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// "A device which does not exist was specified", which not every SDK names.
#ifndef ERROR_NO_SUCH_DEVICE
#define ERROR_NO_SUCH_DEVICE 433L
#endif

// The port numbers the plug-in's settings can hold (COM1..COM255).
enum : int { LowestPort = 1, HighestPort = 255 };

enum class PortState {
    Free,     // opened and closed again
    InUse,    // another program holds it
    Missing,  // no such device now (not found, or "a device which does not exist")
    Unusable  // there, but it cannot be opened for another reason (error)
};

struct SerialPort {
    int number = 0;       // the n of COMn
    std::wstring device;  // "USB Serial Port"; empty where Windows gives no name
    bool listed = false;  // in the device map
    PortState state = PortState::Missing;
    DWORD error = ERROR_SUCCESS;  // why it could not be opened
};

std::wstring PortName(int port);

// How a port that would not open stands, by the error its opening gave:
// ERROR_ACCESS_DENIED and ERROR_SHARING_VIOLATION are what Windows answers
// while another program has it open.
PortState StateFromOpenError(DWORD error);
// COMn opened as a program that uses it opens it (exclusively, for reading
// and writing) and closed again; error is set when it did not open.
PortState OpenState(int port, DWORD &error);

// "COM7" (any case) as 7; 0 for any other name or a number outside
// LowestPort..HighestPort.
int PortNumber(const std::wstring &name);

// The device map's ports, in port order (COM3 before COM10), each once, with
// names and states as they are now.
std::vector<SerialPort> ListSerialPorts();
// The same, with the port the settings name added where the device map
// lacks it (0 or an out-of-range number adds nothing).
std::vector<SerialPort> ListSerialPorts(int configuredPort);

// "free", "in use" (JSON: "in_use"), "missing", "unusable".
const wchar_t *StateWord(PortState state, bool json);
