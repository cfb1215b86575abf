/*
 * Loads the recording gpstmc.dll into the test process and forwards each call to an export looked
 * up by name. Load has to succeed before the other functions are used, since Find goes through the
 * pointer that Load sets.
 */
#include "recording_receiver_client.h"

#include <memory>

#include "library.h"
#include "program_folder.h"
#include "recording_receiver.h"

namespace recording_receiver {
namespace {
// Loaded once for the whole program: the plug-in's import binds to it.
std::unique_ptr<Library> library;

template <typename Function>
Function Find(const char *name)
{
    return library->Get<Function>(name);
}
}

bool Load()
{
    const std::wstring folder = ProgramFolder();
    if (folder.empty())
        return false;
    library = std::make_unique<Library>(folder + L"\\recording_receiver\\gpstmc.dll");
    // The extra lookup tells the recording receiver from another gpstmc.dll, which would load but
    // lack this export.
    return library->Loaded() && Find<void *>("RecordingReceiver_Reset") != nullptr;
}

void Reset() { Find<decltype(&RecordingReceiver_Reset)>("RecordingReceiver_Reset")(); }

void SetNumber(const char *key, int value)
{
    Find<decltype(&RecordingReceiver_SetNumber)>("RecordingReceiver_SetNumber")(key, value);
}

void SetText(const char *key, const wchar_t *text)
{
    Find<decltype(&RecordingReceiver_SetText)>("RecordingReceiver_SetText")(key, text);
}

std::vector<RecordedCall> Calls()
{
    auto journal = Find<decltype(&RecordingReceiver_Journal)>("RecordingReceiver_Journal");
    // The first call, without a buffer, gives the length to allocate, with one char more for a
    // terminator; the second call's result trims the text.
    std::string text(static_cast<size_t>(journal(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(journal(text.data(), static_cast<int32_t>(text.size()))));
    return ParseJournal(text);
}

std::vector<std::string> CallTexts() { return ::CallTexts(Calls()); }
}
