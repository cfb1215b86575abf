// The plug-in's section of the host's shared plugins.ini, below the current
// directory: "<current directory>\Plugins\plugins.ini" (settings_file.h).
#pragma once

#include <windows.h>

#include "settings_file.h"

// Fills SettingsPath from the current directory. When the directory cannot
// be read, or the whole path is too long for the profile functions
// (SettingsPathLimit units with its terminator), SettingsPath is left empty.
void BuildSettingsPath();

// The path the last BuildSettingsPath made, empty or not; before the first,
// builds it.
void EnsureSettingsPath();

// ComPort and StoredVolume from the file; the defaults (-1 and 14) when the
// file, the section or a key is missing, or when there is no path.
void ReadSettings();

// Both keys, "COMPort" then "Volume"; the second is written even when the
// first was not. Returns 0 when both were written, else the system's error
// code for the first that was not. Without a path nothing is written, and
// the answer is ERROR_FILENAME_EXCED_RANGE: a path too long is how there
// comes to be none.
DWORD WriteSettings();
