// The application: common controls, the main form, the message loop, and
// the default handling of an error raised by an event handler.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

class TForm;

class TApplication {
public:
    // Registers the common control classes the forms use (the slider).
    void Initialize();

    // Builds the form, raises its OnCreate, and keeps the first one as the
    // main form: the program ends when that one closes.
    template <class Form>
    Form *CreateForm()
    {
        auto form = std::make_unique<Form>();
        Form *created = form.get();
        Adopt(std::move(form));
        return created;
    }

    // Shows the main form and dispatches messages until it is gone.
    int Run();

    // Runs an event handler; an error it raises is shown, not passed on.
    void Guard(const std::function<void()> &handler);
    void ShowException(const std::exception &error);

    // Called by a form whose window is gone; the main form's ends the loop.
    void FormDestroyed(const TForm *form);

    // The program's file name without its extension.
    std::string Title() const;

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::unique_ptr<TForm> mainForm_;
};

extern TApplication Application;
