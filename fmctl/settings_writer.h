// The receiver's port (and a volume level) written where Zelvane reads them
// when it starts from its folder: HOST\Plugins\plugins.ini, and this
// account's VirtualStore copy of it when Windows has made one (that copy is
// what Zelvane reads when Windows redirects its writes). Each key is written
// as the plug-in's dialog writes it (settings_file.h); nothing else in the
// files changes.
#pragma once

#include <string>
#include <vector>

#include "installation.h"
#include "output.h"

struct SettingsWrite {
    std::vector<std::wstring> written;  // every file written, in order
    std::wstring error;                 // "<file>: error 32, ...", empty when all were written
};

// The files it writes, in order: the real one, then the copy if there is one.
std::vector<std::wstring> SettingsTargets(const Installation &installation);

// COMPort, and Volume unless volume is 0. Every file is checked first: when
// one could not be written now, none is written at all.
SettingsWrite WriteReceiverSettings(const Installation &installation, int port, int volume);

// "A" or "A and B".
std::wstring FileList(const std::vector<std::wstring> &files);
