// The display's DPI for the programs a test starts. Wine reads it, as the
// LogPixels setting of the prefix (HKCU\Control Panel\Desktop), once for
// each program when it starts; Windows reads it at sign-in. A program
// started while the object lives runs at that DPI for all its life.
#pragma once

#include <windows.h>

class DisplayDpi {
public:
    // Sets the DPI; the setting goes back to what it was with the object.
    explicit DisplayDpi(int pixelsPerInch);
    ~DisplayDpi();
    DisplayDpi(const DisplayDpi &) = delete;
    DisplayDpi &operator=(const DisplayDpi &) = delete;

    // Whether the setting was written; the system's error if not.
    bool Set() const { return error_ == ERROR_SUCCESS; }
    LONG Error() const { return error_; }

private:
    HKEY key_ = nullptr;
    bool hadValue_ = false;
    DWORD previous_ = 0;
    LONG error_;
};

// A length designed at 96 DPI, as it is at this DPI: the exact value, unrounded.
inline double AtDpi(int designPixels, int pixelsPerInch) { return designPixels * pixelsPerInch / 96.0; }
