// A DLL with one stdcall export, found by name and by ordinal (calc.def).
#include <windows.h>

// Planting the fault: the export turns cdecl while its callers keep calling it
// stdcall. Only i686 has two conventions, so only the 32-bit run can notice.
#if defined(GUEST32_PLANT_CDECL)
#define CALC_CALL __cdecl
#else
#define CALC_CALL __stdcall
#endif

extern "C" int CALC_CALL Add3(int a, int b, int c) { return a + 2 * b + 3 * c; }
