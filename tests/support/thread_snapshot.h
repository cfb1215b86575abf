// Where each thread of another process is, seen without a debugger (which
// the 32-bit guest cannot start): its CPU time over a short look, the code it
// runs and the return addresses on its stack, each named by its module and
// the nearest export before it. A thread that spins shows its time growing;
// one that waits shows the call it waits in.
#pragma once

#include <windows.h>

#include <string>

std::string ThreadsOf(DWORD processId);
