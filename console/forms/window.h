// What every window of the layer does the same way: its class registered
// once per program, its creation checked, its text read.
#pragma once

#include <windows.h>

#include <string>

// Where a window lies: for a child, in its parent's client area.
struct Bounds {
    int left, top, width, height;
};

// Registers the class unless this program has it already; the description's
// size and instance are filled in here. Raises Exception if it cannot.
void RegisterWindowClass(WNDCLASSEXA description);

// CreateWindowExA in this program's instance; a window that cannot be made
// raises Exception naming its class, instead of leaving a null handle.
HWND CreateWindowOrRaise(DWORD extendedStyle, const char *className, const std::string &text, DWORD style,
                         Bounds bounds, HWND parent, void *createParameter);

// The whole of a window's text, however long, in the system's code page.
std::string ReadWindowText(HWND window);
