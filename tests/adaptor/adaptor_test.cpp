// VelmaroFMD6.dll through the real loader: one export, always 1, on its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "program_folder.h"

namespace {

using CdeclAnswer = int32_t(__cdecl *)(void);
using StdcallAnswer = int32_t(__stdcall *)(void);

class Adaptor : public testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryW(L"VelmaroFMD6.dll");
        ASSERT_NE(nullptr, module) << "error " << GetLastError();
    }
    void TearDown() override { FreeLibrary(module); }

    FARPROC ByName() const { return GetProcAddress(module, "GetRdsStationD6"); }
    FARPROC ByOrdinal() const { return GetProcAddress(module, MAKEINTRESOURCEA(1)); }

    HMODULE module = nullptr;
};

TEST_F(Adaptor, TheOneExportIsAtOrdinalOne)
{
    ASSERT_NE(nullptr, ByName());
    EXPECT_EQ(ByName(), ByOrdinal());
    EXPECT_EQ(nullptr, GetProcAddress(module, MAKEINTRESOURCEA(2)));
}

TEST_F(Adaptor, ReturnsOneOnEveryCallHoweverItIsCalled)
{
    auto asCdecl = reinterpret_cast<CdeclAnswer>(reinterpret_cast<void *>(ByName()));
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
    EXPECT_EQ(nullptr, GetModuleHandleW(L"VelmaroFM.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"gpstmc.dll"));
    EXPECT_EQ(1, answer());

    // With the plug-in (and the recording receiver it needs) loaded as well.
    const std::wstring folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    HMODULE receiver = LoadLibraryW((folder + L"\\recording_receiver\\gpstmc.dll").c_str());
    ASSERT_NE(nullptr, receiver);
    HMODULE plugin = LoadLibraryW(L"VelmaroFM.dll");
    ASSERT_NE(nullptr, plugin);
    EXPECT_EQ(1, answer());
    FreeLibrary(plugin);
    FreeLibrary(receiver);
    EXPECT_EQ(1, answer());
}

}  // namespace
