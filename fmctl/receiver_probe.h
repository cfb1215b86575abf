// Whether a receiver answers on a serial port: the host's gpstmc.dll opens
// it as the plug-in does (GpsTmc_InitV4(0, port, gpstmc::BaudRate,
// gpstmc::InitOptions)), tunes to the start frequency, reads the frequency
// back and closes it (GpsTmc_Uninit) again, on a thread of its own so that a
// port that never answers costs no more than ProbeBoundMs.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

#include "console_stop.h"
#include "gpstmc.h"
#include "installation.h"

// 89.2 MHz, in the receiver's units of 100 kHz: where the console starts.
const int32_t ProbeChannel = 892;
const DWORD ProbeBoundMs = 10000;

struct ProbeResult {
    enum Outcome {
        Answered,      // opened, and read back the frequency it was tuned to
        NotOpened,     // GpsTmc_InitV4 answered `opened` other than 0
        WrongChannel,  // opened, but read back another frequency (`channel`)
        TimedOut,      // no answer within ProbeBoundMs, here or on a port before: the library is still busy
        Stopped        // the user asked to stop before the port was tried
    };
    Outcome outcome = NotOpened;
    bool tried = false;   // the library was called for this port
    int32_t opened = 0;   // GpsTmc_InitV4's result
    int32_t channel = 0;  // read back, in units of 100 kHz
};

class ReceiverProbe {
public:
    ReceiverProbe() = default;
    ~ReceiverProbe();
    ReceiverProbe(const ReceiverProbe &) = delete;
    ReceiverProbe &operator=(const ReceiverProbe &) = delete;

    // The host's gpstmc.dll, loaded from its folder; false with the reason.
    bool Load(const Installation &installation, std::wstring &error);
    // Waits for the port's answer, or stop, or ProbeBoundMs. Once a probe
    // has timed out the library is still inside a call: nothing more is
    // asked of it, and every later port is TimedOut too, untried.
    ProbeResult Probe(int port, const ConsoleStop &stop);
    bool Busy() const { return busy_; }

private:
    struct Call;
    static DWORD WINAPI Run(void *call);

    HMODULE module_ = nullptr;
    decltype(&::GpsTmc_InitV4) initV4_ = nullptr;
    decltype(&::GpsTmc_Uninit) uninit_ = nullptr;
    decltype(&::GpsTmc_ControlTuner) controlTuner_ = nullptr;
    decltype(&::GpsTmc_GetTunerFrequency) getTunerFrequency_ = nullptr;
    bool busy_ = false;  // a probe timed out and its call has not come back
};
