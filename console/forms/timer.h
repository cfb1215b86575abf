// A timer raising OnTimer on the thread that made it, every intervalMs
// while it is enabled.
#pragma once

#include <windows.h>

#include "events.h"

class TTimer : public TObject {
public:
    TTimer(unsigned intervalMs, bool enabled);
    ~TTimer() override;
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    void SetEnabled(bool enabled);

    NotifyEvent OnTimer;

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Restart();

    HWND window_ = nullptr;  // message-only: it just receives the ticks
    unsigned interval_;
    bool enabled_;
};
