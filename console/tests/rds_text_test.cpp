// The RDS buffer's text: up to the terminator, or up to the buffer's end
// when the receiver left none, never beyond.
#include <windows.h>

#include <cwchar>

#include <gtest/gtest.h>

#include "rds_text.h"

namespace {

// A buffer whose last byte is the last readable one: a no-access page
// follows it, so a read past its end faults instead of passing unseen.
class GuardedBuffer {
public:
    GuardedBuffer()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page_ = system.dwPageSize;
        base_ = static_cast<char *>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous = 0;
        guarded_ = base_ != nullptr && VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &previous);
    }
    ~GuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
    bool Guarded() const { return guarded_; }
    wchar_t *Units() const { return reinterpret_cast<wchar_t *>(base_ + page_) - RdsBufferUnits; }

private:
    char *base_ = nullptr;
    DWORD page_ = 0;
    bool guarded_ = false;
};

TEST(RdsText, BufferFilledToItsEndWithoutTerminatorIsReadToItsEndOnly)
{
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Guarded());
    for (size_t i = 0; i < RdsBufferUnits; ++i)
        buffer.Units()[i] = static_cast<wchar_t>(L'A' + i % 26);
    const std::string text = RdsBufferText(buffer.Units());
    ASSERT_EQ(RdsBufferUnits, text.size());
    for (size_t i = 0; i < RdsBufferUnits; ++i)
        ASSERT_EQ(static_cast<char>('A' + i % 26), text[i]) << i;
}

TEST(RdsText, TextEndsAtItsTerminator)
{
    GuardedBuffer buffer;
    ASSERT_TRUE(buffer.Guarded());
    const struct {
        const wchar_t *text;
        const char *shown;
    } cases[] = {{L"VELMARO", "VELMARO"}, {L"", ""}, {L"Now: news at nine", "Now: news at nine"}};
    for (const auto &c : cases) {
        SCOPED_TRACE("the text " + testing::PrintToString(std::string(c.shown)));
        std::wmemset(buffer.Units(), L'#', RdsBufferUnits);
        std::wmemcpy(buffer.Units(), c.text, std::wcslen(c.text) + 1);
        EXPECT_EQ(c.shown, RdsBufferText(buffer.Units()));
    }
    // A terminator in the very last unit.
    std::wmemset(buffer.Units(), L'x', RdsBufferUnits);
    buffer.Units()[RdsBufferUnits - 1] = L'\0';
    EXPECT_EQ(std::string(RdsBufferUnits - 1, 'x'), RdsBufferText(buffer.Units()));
}

TEST(RdsText, TextComesInTheSystemsCodePage)
{
    const wchar_t original[] = L"Caf\u00e9 \u00c4rger";
    auto buffer = NewRdsBuffer();
    std::wmemcpy(buffer.get(), original, std::wcslen(original) + 1);
    const std::string text = RdsBufferText(buffer.get());
    wchar_t back[64] = L"";
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, back, 64);
    EXPECT_STREQ(original, back);
    EXPECT_EQ(std::wcslen(original), text.size()) << "one byte per character in an 8-bit code page";
}

TEST(RdsText, NewBufferIsZeroed)
{
    auto buffer = NewRdsBuffer();
    for (size_t i = 0; i < RdsBufferUnits; ++i)
        ASSERT_EQ(L'\0', buffer[i]) << i;
    EXPECT_EQ("", RdsBufferText(buffer.get()));
}

}  // namespace
