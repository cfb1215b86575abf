#include "receiver_session.h"

namespace {
// Set by the console's control handler, on a thread of its own.
HANDLE stopRequested = nullptr;
// Set once the session is closed, so that closing the window waits for it.
HANDLE sessionClosed = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    SetEvent(stopRequested);
    // The system ends the process when this handler returns from these.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(sessionClosed, 4000);
    return TRUE;
}
}

std::wstring PortName(int port) { return L"COM" + std::to_wstring(port); }

ReceiverSession::ReceiverSession(LoadedPlugin &plugin) : plugin_(plugin)
{
    if (stopRequested == nullptr) {
        stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        sessionClosed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ReceiverSession::~ReceiverSession()
{
    if (open_)
        plugin_.HWDeInit();
    SetEvent(sessionClosed);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool ReceiverSession::Open(const Installation &installation, std::wstring &error)
{
    const PluginSettings settings = installation.ReadSettings();
    if (settings.port == ComPortNotConfigured) {
        error = L"COM port not defined in " + installation.SettingsPath() +
                L": run \"fmctl configure\" and set the receiver's port.";
        return false;
    }
    if (plugin_.HWInit() == 0) {
        error = L"the receiver did not open on " + PortName(settings.port) + L" (gpstmc.dll in " +
                installation.Folder() + L"): check that it is plugged in, on that port, and not in use; " +
                L"\"fmctl doctor\" checks the installation.";
        return false;
    }
    open_ = true;
    return true;
}

bool ReceiverSession::WaitForStop(DWORD ms) const { return WaitForSingleObject(stopRequested, ms) == WAIT_OBJECT_0; }
