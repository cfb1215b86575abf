/*
 * Opens the receiver through the plug-in and closes it on destruction if that opening succeeded.
 * The plug-in is held by reference and must outlive the session.
 */
#include "receiver_session.h"

ReceiverSession::ReceiverSession(LoadedPlugin &plugin) : plugin_(plugin) {}

// The session closes before stop_ says that all is closed.
ReceiverSession::~ReceiverSession()
{
    if (open_)
        plugin_.HWDeInit();
}

bool ReceiverSession::Open(const Installation &installation, std::wstring &error)
{
    // HWInit is not handed the port: these settings serve only to refuse a missing one and to name
    // it in the error.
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
