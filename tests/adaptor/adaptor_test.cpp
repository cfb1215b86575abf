// VelmaroFMD6.dll through the real loader: one export, always 1, on its own.
#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "library.h"
#include "program_folder.h"

namespace {

using CdeclAnswer = int32_t(__cdecl *)(void);
using StdcallAnswer = int32_t(__stdcall *)(void);

class Adaptor : public testing::Test {
protected:
    void SetUp() override
    {
        adaptor = std::make_unique<Library>(L"VelmaroFMD6.dll");
        // A fatal failure here makes gtest skip the test body, so the tests use the adaptor
        // without checking it again.
        ASSERT_TRUE(adaptor->Loaded()) << "error " << GetLastError();
    }

    FARPROC ByName() const { return adaptor->Get<FARPROC>("GetRdsStationD6"); }
    FARPROC ByOrdinal() const { return adaptor->Get<FARPROC>(1); }

    std::unique_ptr<Library> adaptor;
};

TEST_F(Adaptor, TheOneExportIsAtOrdinalOne)
{
    ASSERT_NE(nullptr, ByName());
    // Comparing addresses shows that the name and ordinal 1 lead to the same function.
    EXPECT_EQ(ByName(), ByOrdinal());
    EXPECT_EQ(nullptr, adaptor->Get<FARPROC>(2));
}

TEST_F(Adaptor, ReturnsOneOnEveryCallHoweverItIsCalled)
{
    auto asCdecl = reinterpret_cast<CdeclAnswer>(reinterpret_cast<void *>(ByName()));
    // With no parameters there is no stack for either side to clean up, so one function can be
    // called through both conventions.
    auto asStdcall = reinterpret_cast<StdcallAnswer>(reinterpret_cast<void *>(ByOrdinal()));
    for (int call = 0; call < 100; ++call) {
        SCOPED_TRACE("call " + std::to_string(call + 1));
        ASSERT_EQ(1, asCdecl());
        ASSERT_EQ(1, asStdcall());
    }
}

TEST_F(Adaptor, NeedsNeitherThePluginNorAReceiver)
{
    auto answer = reinterpret_cast<CdeclAnswer>(reinterpret_cast<void *>(ByName()));
    // GetModuleHandleW only finds modules already in the process and loads nothing, so these
    // checks must come before the block below loads both libraries.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"VelmaroFM.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"gpstmc.dll"));
    EXPECT_EQ(1, answer());

    // With the plug-in (and the recording receiver it needs) loaded as well.
    const std::wstring folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    {
        // Declared before the plug-in, so it is loaded first and, as locals are destroyed in
        // reverse order, outlives it.
        Library receiver(folder + L"\\recording_receiver\\gpstmc.dll");
        ASSERT_TRUE(receiver.Loaded());
        Library plugin(L"VelmaroFM.dll");
        ASSERT_TRUE(plugin.Loaded());
        EXPECT_EQ(1, answer());
    }
    EXPECT_EQ(1, answer());
}

}  // namespace
