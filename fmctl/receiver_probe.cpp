#include "receiver_probe.h"

#include "output.h"

namespace {
// The library's function of this name, as gpstmc.h declares it; null when it has none.
template <typename Function>
Function Resolve(HMODULE module, const char *name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}
}

ReceiverProbe::~ReceiverProbe()
{
    // A library still inside a call is left loaded: the process ends with it.
    if (module_ != nullptr && !busy_)
        FreeLibrary(module_);
}

bool ReceiverProbe::Load(const Installation &installation, std::wstring &error)
{
    const std::wstring path = installation.Path(L"gpstmc.dll");
    if (!FileExists(path)) {
        error = L"gpstmc.dll, the receiver library, is not in " + installation.Folder() + L".";
        return false;
    }
    // Its own imports are looked for beside it, as when the plug-in loads it.
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (module_ == nullptr) {
        error = L"cannot load " + path + L": " + SystemError(code) + L".";
        return false;
    }
    initV4_ = Resolve<decltype(initV4_)>(module_, "GpsTmc_InitV4");
    uninit_ = Resolve<decltype(uninit_)>(module_, "GpsTmc_Uninit");
    controlTuner_ = Resolve<decltype(controlTuner_)>(module_, "GpsTmc_ControlTuner");
    getTunerFrequency_ = Resolve<decltype(getTunerFrequency_)>(module_, "GpsTmc_GetTunerFrequency");
    if (initV4_ == nullptr || uninit_ == nullptr || controlTuner_ == nullptr || getTunerFrequency_ == nullptr) {
        error = path + L" lacks GpsTmc_InitV4, GpsTmc_Uninit, GpsTmc_ControlTuner or GpsTmc_GetTunerFrequency: it "
                       L"is not the receiver library the plug-in needs.";
        return false;
    }
    return true;
}

// One probe's call, shared with its thread; left to the thread when it
// does not come back in time.
struct ReceiverProbe::Call {
    decltype(&::GpsTmc_InitV4) initV4;
    decltype(&::GpsTmc_Uninit) uninit;
    decltype(&::GpsTmc_ControlTuner) controlTuner;
    decltype(&::GpsTmc_GetTunerFrequency) getTunerFrequency;
    int port;
    ProbeResult result;
};

// Closed whatever the open answered: a library may keep a port it failed
// on, and the plug-in's own HWDeInit closes after a failed HWInit too.
DWORD WINAPI ReceiverProbe::Run(void *shared)
{
    Call &call = *static_cast<Call *>(shared);
    call.result.tried = true;
    call.result.opened = call.initV4(0, call.port, gpstmc::BaudRate, gpstmc::InitOptions);
    if (call.result.opened == 0) {
        call.controlTuner(gpstmc::TuneCommand, ProbeChannel);
        call.getTunerFrequency(&call.result.channel);
        call.result.outcome = call.result.channel == ProbeChannel ? ProbeResult::Answered : ProbeResult::WrongChannel;
    }
    call.uninit();
    return 0;
}

ProbeResult ReceiverProbe::Probe(int port, const ConsoleStop &stop)
{
    ProbeResult result;
    if (busy_) {
        result.outcome = ProbeResult::TimedOut;
        return result;
    }
    if (stop.WaitForStop(0)) {
        result.outcome = ProbeResult::Stopped;
        return result;
    }
    Call *call = new Call{initV4_, uninit_, controlTuner_, getTunerFrequency_, port, ProbeResult()};
    HANDLE thread = CreateThread(nullptr, 0, Run, call, 0, nullptr);
    if (thread == nullptr) {
        Run(call);
    } else {
        // Ctrl+C does not cut a probe short: it may have opened the port,
        // and it closes it within the bound.
        const bool done = WaitForSingleObject(thread, ProbeBoundMs) == WAIT_OBJECT_0;
        CloseHandle(thread);
        if (!done) {
            busy_ = true;  // the call keeps its state; the process ends with it
            result.outcome = ProbeResult::TimedOut;
            result.tried = true;
            return result;
        }
    }
    result = call->result;
    delete call;
    return result;
}
