// The warning boxes the plug-in shows on this thread while the object lives.
// A box is the plug-in's only word that something failed (the settings not
// saved, say); the user sees and closes it as ever, and fmctl keeps its text
// to report the failure in its own output and exit status.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class PluginWarnings {
public:
    // caption: the plug-in's module name, which its boxes carry.
    explicit PluginWarnings(std::wstring caption);
    ~PluginWarnings();
    PluginWarnings(const PluginWarnings &) = delete;
    PluginWarnings &operator=(const PluginWarnings &) = delete;

    // The text of each box shown so far, in order.
    const std::vector<std::wstring> &Texts() const { return texts_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    std::wstring caption_;
    std::vector<std::wstring> texts_;
    HHOOK hook_ = nullptr;
};

// A box's text on one line: its line breaks as single spaces.
std::wstring OneLine(const std::wstring &text);
