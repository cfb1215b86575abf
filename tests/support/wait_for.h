// Polling for a condition that another thread or process brings about.
#pragma once

#include <windows.h>

#include <functional>

// Asks every 20 ms until the condition holds or the time is up; true if it held.
bool WaitFor(const std::function<bool()> &condition, DWORD timeoutMs);
