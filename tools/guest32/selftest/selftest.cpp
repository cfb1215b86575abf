// The 32-bit runner's own test: loads sub/calc.dll from beside the exe, calls
// its stdcall export by name and by ordinal, and shows a message box that a
// watcher thread closes. Exit 0 when every check passed.
#include <windows.h>
#include <cstdio>
#include <string>

typedef int(__stdcall *Add3Fn)(int, int, int);

static int failures = 0;

static void check(bool ok, const char *what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

// Many calls in a row: a callee that leaves its arguments on the stack drifts
// the stack by 12 bytes per call, which overflows it long before the end.
static bool callMany(Add3Fn fn)
{
    long long sum = 0;
    for (int i = 0; i < 1000000; ++i)
        sum += fn(i & 7, 1, 2);
    return sum == 1000000LL * 8 + 3500000LL;
}

static const wchar_t kTitle[] = L"guest32 selftest";

static DWORD WINAPI closeBox(void *)
{
    for (int i = 0; i < 200; ++i) {  // 20 s at most
        HWND box = FindWindowW(nullptr, kTitle);
        if (box) {
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 1;
        }
        Sleep(100);
    }
    return 0;
}

int main()
{
    std::printf("pointer size %u\n", (unsigned)sizeof(void *));
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dir(exe, n);
    dir.resize(dir.find_last_of(L"\\/") + 1);

    HMODULE calc = LoadLibraryW((dir + L"sub\\calc.dll").c_str());
    check(calc != nullptr, "sub\\calc.dll loads from the program's folder");
    if (calc) {
        Add3Fn byName = (Add3Fn)(void *)GetProcAddress(calc, "Add3");
        Add3Fn byOrdinal = (Add3Fn)(void *)GetProcAddress(calc, MAKEINTRESOURCEA(1));
        check(byName != nullptr, "Add3 found by name");
        check(byOrdinal == byName, "ordinal 1 is Add3");
        if (byName) {
            check(byName(1, 2, 3) == 14, "Add3(1, 2, 3) by name");
            check(byOrdinal && byOrdinal(4, 5, 6) == 32, "Add3(4, 5, 6) by ordinal");
            check(callMany(byName), "a million stdcall calls keep the stack balanced");
        }
    }

    HANDLE watcher = CreateThread(nullptr, 0, closeBox, nullptr, 0, nullptr);
    int answer = MessageBoxW(nullptr, L"Closed by the watcher thread.", kTitle, MB_OK);
    DWORD closed = 0;
    WaitForSingleObject(watcher, 30000);
    GetExitCodeThread(watcher, &closed);
    check(answer == IDOK && closed == 1, "message box closed from a watcher thread");

    std::printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
