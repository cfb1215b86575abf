// Where the plug-in keeps its settings and how they lie there: one
// description for the plug-in, which reads and writes them, and for fmctl,
// which reads them, checks them, says where they are and writes a port and a
// level without the dialog. Whatever fmctl tells a user about the settings,
// and whatever it writes, is right only as long as this is the one copy.
#pragma once

#include <windows.h>
#include <stddef.h>
#include <stdint.h>

// Below the folder the host runs in (its current directory): the host's
// shared plug-in settings file, and the folder that holds it.
const wchar_t SettingsFolderBelowHost[] = L"Plugins";
const wchar_t SettingsFileBelowHost[] = L"Plugins\\plugins.ini";

// The plug-in's own section of that file and its two keys.
const wchar_t SettingsSection[] = L"VelmaroFM";
const wchar_t ComPortKey[] = L"COMPort";
const wchar_t VolumeKey[] = L"Volume";

// What a missing file, section or key reads as: no port, and this level.
const int32_t ComPortNotConfigured = -1;
const int32_t VolumeDefault = 14;

// The profile functions copy the whole path into buffers of MAX_PATH units,
// and they do not refuse a longer one: they read and write a file of a
// garbled name instead. So a settings path needs fewer than this many
// characters (MAX_PATH units with its terminator), or the plug-in neither
// reads nor writes it.
const size_t SettingsPathLimit = MAX_PATH;
// The longest host folder whose settings path fits ("\" and the file after it).
const size_t LongestHostFolder = SettingsPathLimit - 1 - 1 - (sizeof SettingsFileBelowHost / sizeof(wchar_t) - 1);

// Stores one key of the plug-in's section in file, the number formatted as
// the plug-in writes it ("%d"), with WritePrivateProfileStringW: the one way
// the settings are written, by the dialog and by fmctl alike. Returns 0 when
// it was written, else the system's error code (settings_file.cpp).
DWORD WriteSettingsNumber(const wchar_t *file, const wchar_t *key, int32_t number);
