// file_holder.exe FILE: opens FILE for reading and writing without sharing,
// as another program may hold plugins.ini, and keeps it open until its
// standard input ends. Says "held" or "error N" on standard output first.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: file_holder FILE\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("error %lu\n", GetLastError());
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    char chunk[64];
    DWORD read = 0;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    while (ReadFile(input, chunk, sizeof chunk, &read, nullptr) && read > 0) {
    }
    CloseHandle(file);
    return 0;
}
