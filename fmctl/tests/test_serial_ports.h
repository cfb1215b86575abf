// Serial ports of a test's own in the Wine prefix it runs in, for as long as
// the object lives: COMn that open for real (the prefix's dosdevices\comN
// linked to a pseudo-terminal that serial_port_holder.pl holds open on the
// Linux side), the device map's entries (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM,
// replaced whole and put back as it was), and devices of the class Ports
// that name a port, as Device Manager shows them. Every step that fails
// fails the test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scratch_folder.h"

class TestSerialPorts {
public:
    // present: the ports that open; absent: ports made missing, even where
    // the machine has one of that number; listed: the names the device map
    // gives ("COM5"; one without a pseudo-terminal is listed but missing).
    TestSerialPorts(const std::vector<int> &present, const std::vector<int> &absent,
                    const std::vector<std::wstring> &listed);
    ~TestSerialPorts();
    TestSerialPorts(const TestSerialPorts &) = delete;
    TestSerialPorts &operator=(const TestSerialPorts &) = delete;

    // Why no ports could be made here (not under Wine), for GTEST_SKIP;
    // empty when they were.
    const std::string &Unavailable() const { return unavailable_; }
    // A present device of the class Ports whose port is COMn, with this
    // friendly name; false (and the test failed) if a step failed.
    bool NameDevice(int port, const std::wstring &friendlyName);
    // The same for a device whose driver wrote this PortName, whatever it is.
    bool AddDevice(const std::wstring &portName, const std::wstring &friendlyName);

private:
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
    };
    bool StartHolder(const std::vector<int> &present, const std::vector<int> &absent);
    void StopHolder();
    bool ReplaceDeviceMap(const std::vector<std::wstring> &listed);
    void RestoreDeviceMap();

    std::string unavailable_;
    // Where serial_port_holder.pl and the test talk through files.
    ScratchFolder control_{ScratchFolder::KeepCurrentDirectory};
    bool holding_ = false;
    bool deviceMapReplaced_ = false;
    std::vector<Value> savedDeviceMap_;
    void *devices_ = nullptr;  // the devices NameDevice made, removed at the end
};
