// desktop_keeper.exe: keeps a Wine prefix's desktop alive for a whole test
// run. Wine starts its desktop (explorer.exe /desktop) for the first program
// that needs it, hands it that program's standard handles, and ends it a
// moment after the last program has gone. Tests side by side keep it alive,
// so the test that started it would have its output pipe held open long
// after it ended, and the test runner waits for that pipe. Started first,
// this program makes the desktop and holds it until its standard input ends.
// Says "ready" on standard output once the desktop is there.
#include <windows.h>

#include <cstdio>

int wmain()
{
    if (GetDesktopWindow() == nullptr) {
        std::printf("error %lu\n", GetLastError());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char chunk[64];
    DWORD read = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(input, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    }
    return 0;
}
