// The bounded registry read over real values of Wine's registry: a value
// longer than the buffer is told, and nothing after the buffer is written.
// A write past it would be silent, so the units after it are watched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry_text.h"
#include "setup_step.h"

namespace {
const size_t BufferUnits = 64;
// Far enough that a terminator put where the value's whole length would
// end (the value's length plus one) still lands here for every case below.
const size_t GuardUnits = 4096;
const wchar_t Guard = 0xA5A5;

const char *Word(RegistryText outcome)
{
    switch (outcome) {
    case RegistryText::Read:
        return "read";
    case RegistryText::TooLong:
        return "too long";
    case RegistryText::Absent:
        return "absent";
    }
    return "?";
}

// A key of this process's own right below HKEY_CURRENT_USER\Software, so
// that nothing is left once it is deleted.
class TestKey {
public:
    TestKey() : path_(L"Software\\Velmaro FM registry text test " + std::to_wstring(GetCurrentProcessId()))
    {
        const LONG made = RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
        if (made != ERROR_SUCCESS) {
            key_ = nullptr;
            SetupFailed("make the key", path_, "error " + std::to_string(made));
        }
    }
    ~TestKey()
    {
        if (key_ == nullptr)
            return;
        RegCloseKey(key_);
        const LONG deleted = RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str());
        if (deleted != ERROR_SUCCESS)
            SetupFailed("delete the key", path_, "error " + std::to_string(deleted));
    }
    TestKey(const TestKey &) = delete;
    TestKey &operator=(const TestKey &) = delete;

    HKEY Handle() const { return key_; }
    bool Set(const wchar_t *name, DWORD type, const void *data, size_t bytes) const
    {
        const LONG set =
            RegSetValueExW(key_, name, 0, type, static_cast<const BYTE *>(data), static_cast<DWORD>(bytes));
        if (set != ERROR_SUCCESS)
            SetupFailed("write a value of", path_ + L"\\" + name, "error " + std::to_string(set));
        return set == ERROR_SUCCESS;
    }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};
}

TEST(FmctlRegistryText, AValueLongerThanTheBufferIsToldAndNeverWrittenPast)
{
    TestKey key;
    ASSERT_NE(key.Handle(), nullptr);
    const DWORD number = 5;
    struct Case {
        const char *name;
        std::wstring text;     // stored as REG_SZ unless number
        bool terminated;       // stored with its terminator
        bool isNumber;         // a REG_DWORD instead
        RegistryText outcome;  // what the read says
    };
    const std::wstring longest(BufferUnits - 1, L'7');
    const Case cases[] = {
        {"empty", L"", true, false, RegistryText::Read},
        {"a port's name", L"COM255", true, false, RegistryText::Read},
        {"the longest that fits", longest, true, false, RegistryText::Read},
        {"the longest that fits, stored without a terminator", longest, false, false, RegistryText::Read},
        {"as long as the buffer", std::wstring(BufferUnits, L'8'), true, false, RegistryText::TooLong},
        {"as long as the buffer, stored without a terminator", std::wstring(BufferUnits, L'8'), false, false,
         RegistryText::TooLong},
        {"one longer than the buffer", std::wstring(BufferUnits + 1, L'9'), true, false, RegistryText::TooLong},
        {"200 characters", L"COM3" + std::wstring(196, L'x'), true, false, RegistryText::TooLong},
        {"3000 characters", L"COM3" + std::wstring(2996, L'y'), true, false, RegistryText::TooLong},
        {"a number", L"", true, true, RegistryText::Absent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The system counts a terminator that follows the data given in with
        // it, so a value without one is given in from a longer text.
        const std::wstring given = c.text + L"!";
        ASSERT_TRUE(c.isNumber     ? key.Set(L"Value", REG_DWORD, &number, sizeof number)
                    : c.terminated ? key.Set(L"Value", REG_SZ, c.text.c_str(), (c.text.size() + 1) * sizeof(wchar_t))
                                   : key.Set(L"Value", REG_SZ, given.c_str(), c.text.size() * sizeof(wchar_t)));
        // The buffer and, right after it, the units that must stay as they are.
        std::vector<wchar_t> memory(BufferUnits + GuardUnits, Guard);
        const RegistryText outcome = ReadRegistryText(key.Handle(), L"Value", memory.data(), BufferUnits);
        EXPECT_STREQ(Word(outcome), Word(c.outcome));
        const std::wstring read(memory.data(), wcsnlen(memory.data(), BufferUnits));
        EXPECT_LT(read.size(), BufferUnits) << "not terminated within the buffer";
        EXPECT_EQ(Utf8(read), c.outcome == RegistryText::Read ? Utf8(c.text) : "");
        for (size_t i = BufferUnits; i < memory.size(); ++i)
            if (memory[i] != Guard) {
                ADD_FAILURE() << "written " << i - BufferUnits << " units past the buffer";
                break;
            }
    }
    SCOPED_TRACE("no such value");
    wchar_t memory[BufferUnits + 1];
    memory[BufferUnits] = Guard;
    EXPECT_STREQ(Word(ReadRegistryText(key.Handle(), L"No such value", memory, BufferUnits)), "absent");
    EXPECT_EQ(memory[0], L'\0');
    EXPECT_EQ(memory[BufferUnits], Guard);
}
