// The boundary itself: names, ordinals, identity, load-time state and the
// fixed tone answers.
#include <string>

#include "plugin_test.h"

namespace {

// The loop checks that each name is found before comparing addresses, since two null results would
// compare equal and hide an export missing both ways.
TEST(ExportTable, EveryExportHasItsNameAndOrdinal)
{
    PluginLibrary plugin(Lookup::ByName);
    ASSERT_TRUE(plugin.Loaded());
    for (const ExportEntry &entry : PluginExports) {
        FARPROC byName = GetProcAddress(plugin.Module(), entry.name);
        // MAKEINTRESOURCEA packs the ordinal into the pointer argument, which makes GetProcAddress
        // look up by number instead of by name.
        FARPROC byOrdinal = GetProcAddress(plugin.Module(), MAKEINTRESOURCEA(entry.ordinal));
        EXPECT_NE(nullptr, byName) << entry.name;
        EXPECT_EQ(byName, byOrdinal) << entry.name << " is not at ordinal " << entry.ordinal;
    }
    EXPECT_EQ(nullptr, GetProcAddress(plugin.Module(), MAKEINTRESOURCEA(24)));
    // The stdcall-decorated spelling must stay absent: callers look up the plain name.
    EXPECT_EQ(nullptr, GetProcAddress(plugin.Module(), "HWInit@0"));
}

class Identity : public PluginTest {};

TEST_P(Identity, NameInfoWordAndCommentBeforeAnySession)
{
    EXPECT_STREQ("Velmaro FM", plugin->GetModuleName());
    EXPECT_EQ(0x0001180Fu, plugin->GetModuleInfo());

    const std::string comment = plugin->GetModuleComment();
    const std::string firstLine = "Velmaro FM Radio plugin for Zelvane.\r\n";
    // Later offsets are counted from the end of this first line, so the test stops here unless the
    // comment begins with it.
    ASSERT_EQ(0u, comment.find(firstLine)) << comment;
    const size_t secondBreak = comment.find("\r\n", firstLine.size());
    ASSERT_NE(std::string::npos, secondBreak) << "three lines expected: " << comment;
    // With an empty second line the next break would sit exactly at firstLine.size().
    EXPECT_GT(secondBreak, firstLine.size()) << "the second line is empty";
    EXPECT_GT(comment.size(), secondBreak + 2) << "the third line is empty";
    EXPECT_EQ(std::string::npos, comment.find("\r\n", secondBreak + 2)) << "more than three lines";
    EXPECT_EQ(std::string::npos, comment.find('\n', secondBreak + 2));
    // The notice agrees with LICENSE, as the version resource's LegalCopyright does.
    EXPECT_EQ("Copyright (c) 2026 Velmaro FM. MIT License.",
              comment.substr(firstLine.size(), secondBreak - firstLine.size()));
    EXPECT_EQ(std::string::npos, comment.find("rights reserved")) << comment;

    // The same static text every time, and the receiver is never asked.
    EXPECT_EQ(plugin->GetModuleName(), plugin->GetModuleName());
    EXPECT_EQ(plugin->GetModuleComment(), plugin->GetModuleComment());
    // Inside a fixture, Calls is the static function that reads the journal, so the vector alias
    // needs the leading colons.
    EXPECT_EQ(Calls(), ::Calls{});
}

// No HWInit runs here, so the level comes from the module state alone. Unmuting sends that level,
// which shows it is the working value and not just what GetVolume reports.
TEST_P(Identity, LoadTimeLevelIsTen)
{
    EXPECT_EQ(10u, plugin->GetVolume());
    plugin->SetMute(0);
    EXPECT_EQ(Calls(), (::Calls{"SetParam(2, 10)"}));
}

TEST_P(Identity, ToneAndStereoAnswersAreFixedAndTouchNothing)
{
    EXPECT_EQ(0x0000FFFFu, plugin->GetBass());
    EXPECT_EQ(0x0000FFFEu, plugin->GetTreble());
    EXPECT_EQ(1, plugin->IsStereo());
    // The arguments run from zero to the largest 32-bit value; none may change a later answer, the
    // volume or the receiver's journal.
    for (uint32_t argument : {0u, 1u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("argument " + std::to_string(argument));
        plugin->SetBass(argument);
        plugin->SetTreble(argument);
        plugin->SetStereo(argument);
    }
    EXPECT_EQ(0x0000FFFFu, plugin->GetBass());
    EXPECT_EQ(0x0000FFFEu, plugin->GetTreble());
    EXPECT_EQ(1, plugin->IsStereo());
    EXPECT_EQ(10u, plugin->GetVolume());
    EXPECT_EQ(Calls(), ::Calls{});
}

// Runs each test twice, once with exports found by name and once by ordinal.
PLUGIN_TEST_SUITE(Identity);

}  // namespace
