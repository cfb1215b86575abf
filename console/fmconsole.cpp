// fmconsole: one window that drives VelmaroFM.dll by hand.
#include <windows.h>

#include <cstdlib>

#include "Unit1.h"
#include "forms/application.h"

// Every error a handler raises is caught and shown; should one ever escape,
// end plainly. Replacing the verbose handler also keeps the C++ name
// demangler it brings (some 50 KiB) out of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    Application.Initialize();
    Form1 = Application.CreateForm<TForm1>();
    return Application.Run();
}
