/*
 * Wraps the Win32 calls for registering a class, creating a window and reading its text. The first
 * two turn a failure into an Exception that carries the name of the class and the system's error
 * code.
 */
#include "window.h"

#include "exceptions.h"

namespace {
// Called at once after the failed call, before anything can reset the code.
[[noreturn]] void RaiseLastError(const char *failed, const char *className)
{
    // Read before the message is built, since allocating its strings could change the code.
    const DWORD error = GetLastError();
    throw Exception(std::string(failed) + " '" + className + "' (error " + std::to_string(error) + ")");
}
}

void RegisterWindowClass(WNDCLASSEXA description)
{
    description.cbSize = sizeof description;
    description.hInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXA registered{};
    registered.cbSize = sizeof registered;
    // Looking the class up first lets callers register on every use: a second TTimer finds the
    // class already there.
    if (!GetClassInfoExA(description.hInstance, description.lpszClassName, &registered) &&
        !RegisterClassExA(&description))
        RaiseLastError("Cannot register the window class", description.lpszClassName);
}

HWND CreateWindowOrRaise(DWORD extendedStyle, const char *className, const std::string &text, DWORD style,
                         Bounds bounds, HWND parent, void *createParameter)
{
    HWND window = CreateWindowExA(extendedStyle, className, text.c_str(), style, bounds.left, bounds.top, bounds.width,
                                  bounds.height, parent, nullptr, GetModuleHandleW(nullptr), createParameter);
    if (window == nullptr)
        RaiseLastError("Cannot create a window of class", className);
    return window;
}

std::string ReadWindowText(HWND window)
{
    // The extra character makes room for the terminator; the count GetWindowTextA returns leaves
    // it out, so the resize below trims it off.
    std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}
