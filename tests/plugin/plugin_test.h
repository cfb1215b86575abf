// The fixture of the plug-in suite: a fresh scratch folder as the current
// directory, a fresh recording receiver, and the plug-in freshly loaded (so
// the module state starts at its load-time values), its exports looked up
// by name or by ordinal.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_library.h"
#include "recording_receiver_client.h"
#include "scratch_folder.h"

class PluginTest : public testing::TestWithParam<Lookup> {
protected:
    void SetUp() override
    {
        recording_receiver::Reset();
        plugin = std::make_unique<PluginLibrary>(GetParam());
        ASSERT_TRUE(plugin->Loaded()) << "VelmaroFM.dll did not load: error " << GetLastError();
    }
    void TearDown() override { plugin.reset(); }

    // HWInit over a settings file with this port and level; the journal is
    // then cleared so that a test sees only its own calls.
    void OpenWithSettings(int port, int volume)
    {
        folder.WriteSettings("[VelmaroFM]\r\nCOMPort=" + std::to_string(port) + "\r\nVolume=" + std::to_string(volume) +
                             "\r\n");
        ASSERT_EQ(1, plugin->HWInit());
        recording_receiver::Reset();
    }

    static std::vector<std::string> Calls() { return recording_receiver::CallTexts(); }

    ScratchFolder folder{ScratchFolder::MakeCurrentDirectory};
    std::unique_ptr<PluginLibrary> plugin;
};

#define PLUGIN_TEST_SUITE(suite) \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::Values(Lookup::ByName, Lookup::ByOrdinal), \
                             [](const testing::TestParamInfo<Lookup> &info) { return LookupName(info.param); })

using Calls = std::vector<std::string>;

inline void PrintTo(Lookup lookup, std::ostream *out) { *out << LookupName(lookup); }
