/*
 * Owns the main form and dispatches messages until that form's window is destroyed. The order is
 * Initialize, CreateForm, Run: the slider's class must be registered before a form makes one, and
 * Run returns at once without a main form. When the main window goes, FormDestroyed posts the quit
 * message that ends the loop.
 */
#include "application.h"

#include <windows.h>
#include <commctrl.h>

#include "form.h"

TApplication Application;

void TApplication::Initialize()
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    TForm *created = form.get();
    if (!mainForm_)
        mainForm_ = std::move(form);
    else
        form.release();  // further forms live as long as the program
    // Raised only after ownership is settled: should OnCreate close the form, FormDestroyed must
    // already find it in mainForm_ to end the program.
    created->DoCreate();
}

int TApplication::Run()
{
    if (!mainForm_)
        return 0;
    mainForm_->Show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (mainForm_->DialogKey(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    mainForm_.reset();
    return static_cast<int>(message.wParam);
}

void TApplication::FormDestroyed(const TForm *form)
{
    if (form == mainForm_.get())
        PostQuitMessage(0);
}

void TApplication::Guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

void TApplication::ShowException(const std::exception &error)
{
    std::string message = error.what();
    if (!message.empty() && message.back() != '.')
        message += '.';
    MessageBoxA(GetActiveWindow(), message.c_str(), Title().c_str(), MB_OK | MB_ICONSTOP);
}

std::string TApplication::Title() const
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    // "C:\Tools\radio.exe" becomes "radio.exe" here and "radio" below. Without a separator npos +
    // 1 is 0 and nothing is erased; without a dot the whole name is kept.
    name.erase(0, name.find_last_of("\\/") + 1);
    return name.substr(0, name.find_last_of('.'));
}
