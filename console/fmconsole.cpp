// fmconsole: one window that drives VelmaroFM.dll by hand.
#include <windows.h>

#include <cstdlib>
#include <exception>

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
    // A window that cannot be made is shown as any other error, and the
    // program ends instead of running on without its window.
    try {
        Application.Initialize();
        Form1 = Application.CreateForm<TForm1>();
        return Application.Run();
    } catch (const std::exception &error) {
        Application.ShowException(error);
        return 1;
    }
}
