// Finding and driving the windows of another process, as a person would:
// press buttons, type into fields, nudge a slider, read what they show.
// Every wait is bounded; a window that does not answer in time fails.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "windows_ui.h"  // WaitForProcessWindow, RemoteText, ClassNameOf, ChildWindows

// True once the window's thread has handled everything sent before.
bool WaitUntilIdle(HWND window, DWORD timeoutMs = 10000);

// The child whose top-left corner lies at this point of the parent's client
// area, or within `tolerance` pixels of it in each direction.
HWND ChildAt(HWND parent, POINT clientPoint, int tolerance = 0);
// The child designed at this point at 96 DPI, on a display of this DPI:
// where it is scaled to, within a pixel of rounding.
HWND ChildDesignedAt(HWND parent, POINT designedAt, int pixelsPerInch);
HWND ButtonByCaption(HWND parent, const std::wstring &caption);
RECT ClientRectOf(HWND child);  // in the parent's client coordinates

// Clicks a button and returns once its handler has run (false on timeout).
bool Click(HWND button, DWORD timeoutMs = 10000);
// Clicks without waiting: for a handler that opens a modal box.
void ClickLater(HWND button);
// Selects the field's text and types over it.
bool TypeInto(HWND edit, const std::wstring &text);
// Presses and releases a key on a control that has it.
bool PressKey(HWND control, UINT virtualKey);

// Real input, as from the keyboard and mouse, to whichever window is in
// front: brings the window there first (false if it does not come within
// the bound), then presses and releases the key, Shift held if asked.
bool BringToFront(HWND window, DWORD timeoutMs = 5000);
bool SendKey(UINT virtualKey, bool shift = false);
// Holds a key down: `downs` key-downs, as the keyboard repeats a held key,
// then the release.
bool SendHeldKey(UINT virtualKey, int downs);
// Types the text as characters.
bool SendText(const std::wstring &text);
// A single left click in the middle of the window.
bool SendClick(HWND window);

// The static texts of a message box, joined by new lines.
std::wstring MessageBoxText(HWND box);

// "89.20" written with the user's decimal separator, as the console writes
// it and as a person types it.
std::wstring Localized(const std::wstring &number);
