// The plug-in's section of the host's shared plugins.ini, below the current
// directory: "<current directory>\Plugins\plugins.ini".
#pragma once

// Fills SettingsPath from the current directory. When the directory cannot
// be read, or the whole path is too long for the profile functions (MAX_PATH
// units with its terminator), SettingsPath is left empty.
void BuildSettingsPath();

// The path the last BuildSettingsPath made, empty or not; before the first,
// builds it.
void EnsureSettingsPath();

// ComPort and StoredVolume from the file; the defaults (-1 and 14) when the
// file, the section or a key is missing, or when there is no path.
void ReadSettings();

// Both keys, "COMPort" then "Volume". Nothing is written without a path.
void WriteSettings();
