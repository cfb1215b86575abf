// The plug-in's section of the host's shared plugins.ini, below the current
// directory: "<current directory>\Plugins\plugins.ini".
#pragma once

// Fills SettingsPath from the current directory. When the directory cannot
// be read or the path would not fit, SettingsPath is left empty.
void BuildSettingsPath();

// ComPort and StoredVolume from the file; the defaults (-1 and 14) when the
// file, the section or a key is missing, or when there is no path.
void ReadSettings();

// Both keys, "COMPort" then "Volume". Nothing is written without a path.
void WriteSettings();
