// The doctor's PE reader over the build's own files and over images broken
// one part at a time: what it finds, and where it says the fault is.
#include <algorithm>
#include <set>

#include "fmctl_test.h"
#include "image_fixtures.h"
#include "pe_image.h"
#include "scratch_folder.h"

namespace {
// Passes the size along with the data, since images hold zero bytes that would end a C string.
ImageFacts Read(const std::string &bytes)
{
    MemoryBytes memory(bytes.data(), bytes.size());
    return ReadImage(memory);
}

// Names make a failed comparison readable. The tests turn one side into a std::string, so that
// EXPECT_EQ compares the text and not two pointers.
const char *FaultName(ImageFault fault)
{
    switch (fault) {
    case ImageFault::None:
        return "None";
    case ImageFault::Empty:
        return "Empty";
    case ImageFault::NotAnImage:
        return "NotAnImage";
    case ImageFault::CutShort:
        return "CutShort";
    case ImageFault::BadExportTable:
        return "BadExportTable";
    case ImageFault::ReadError:
        return "ReadError";
    }
    return "?";
}

// Sets compare without regard to order; a name found twice would count once.
std::set<std::string> AsSet(const std::vector<std::string> &names) { return {names.begin(), names.end()}; }
}

// The table says how strictly each file's exports are held: VelmaroFM.dll and gpstmc.dll must
// export exactly their lists, the recording receiver at least the receiver functions, and the last
// two rows check no exports. VelmaroFMD6.dll's single export is checked after the loop.
TEST(PeImage, ReadsTheBuildsOwnFiles)
{
    // The rows below hold pointers to these sets, so the sets must live as long as the table.
    const std::set<std::string> plugin = AsSet(PluginExportNames());
    const std::set<std::string> receiver = AsSet(ReceiverFunctionNames());
    struct Case {
        const wchar_t *file;
        bool library;
        const std::set<std::string> *exports;  // exactly these, or null
        const std::set<std::string> *among;    // at least these, or null
    } cases[] = {
        {L"VelmaroFM.dll", true, &plugin, nullptr}, {L"recording_receiver\\gpstmc.dll", true, nullptr, &receiver},
        {L"gpstmc.dll", true, &receiver, nullptr},  {L"VelmaroFMD6.dll", true, nullptr, nullptr},
        {L"fmctl.exe", false, nullptr, nullptr},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(Utf8(test.file));
        const std::string bytes = BuiltFile(test.file);
        // Ends the whole test, not just this row.
        ASSERT_FALSE(bytes.empty());
        const ImageFacts facts = Read(bytes);
        EXPECT_EQ(FaultName(facts.fault), std::string("None")) << facts.detail;
        EXPECT_EQ(facts.machine, ThisMachine());
        EXPECT_EQ(facts.pe32Plus, sizeof(void *) == 8);
        EXPECT_EQ(facts.library, test.library);
        EXPECT_EQ(facts.fileSize, bytes.size());
        if (test.exports != nullptr) {
            EXPECT_EQ(AsSet(facts.exports), *test.exports);
        }
        if (test.among != nullptr) {
            for (const std::string &name : *test.among)
                EXPECT_TRUE(facts.Exports(name.c_str())) << name;
        }
    }
    EXPECT_EQ(Read(BuiltFile(L"VelmaroFMD6.dll")).exports, std::vector<std::string>{"GetRdsStationD6"});
}

// The names go in unsorted and are expected sorted, because MakeDll orders them. The reader works
// on bytes alone, so one build can read both machines' images.
TEST(PeImage, ReadsHandMadeLibrariesOfEitherBitness)
{
    for (uint16_t machine : {MachineI386, MachineAmd64}) {
        SCOPED_TRACE(MachineName(machine));
        const ImageFacts facts = Read(HandMadeDll(machine, {"Second", "First", "Third"}));
        EXPECT_EQ(FaultName(facts.fault), std::string("None")) << facts.detail;
        EXPECT_EQ(facts.machine, machine);
        EXPECT_EQ(facts.pe32Plus, machine == MachineAmd64);
        EXPECT_TRUE(facts.library);
        EXPECT_EQ(facts.exports, (std::vector<std::string>{"First", "Second", "Third"}));
    }
}

// Each row names the fault and the beginning of the message. The offsets depend on the layout
// MakeDll gives for exactly these three names; a longer name or a fourth one would move them.
TEST(PeImage, NamesWhatIsBrokenAndWhere)
{
    using namespace hand_made;
    // Three exports, so the tables lie at known places: functions at +40,
    // name pointers at +52, name ordinals at +64, the strings from +70.
    const std::string dll = HandMadeDll(ThisMachine(), {"Alpha", "Beta", "Gamma"});
    const bool plus = sizeof(void *) == 8;
    // Past the four signature bytes: the machine at +0, the section count at +2, the optional
    // header's size at +16 and the flags at +18.
    const uint32_t fileHeader = PeHeader + 4, exports = ExportSection;
    const std::string plugin = BuiltFile(L"VelmaroFM.dll");
    ASSERT_FALSE(plugin.empty());
    // Swaps the first two name pointers. The strings begin with handmade.dll and its zero, 13
    // bytes, then Alpha and its zero, 6, so Beta lies at 89 and Alpha at 83. Alpha, now name 2, is
    // the first to sort before its predecessor.
    std::string outOfOrder = With32(dll, exports + 52, ExportRva + 70 + 13 + 6);  // "Beta" first
    outOfOrder = With32(outOfOrder, exports + 56, ExportRva + 70 + 13);
    // The last byte is padding after the strings; as an x with no zero behind it, it becomes a
    // name that its section cuts off once name 3 points at it.
    std::string unterminated = dll;
    unterminated.replace(unterminated.size() - 1, 1, "x");
    // The first address past the export section's raw data: nothing of the file lies there.
    const uint32_t rawEnd = ExportRva + static_cast<uint32_t>(dll.size() - ExportSection);
    // 0x1000 + 0x400 - 0x200. A row below spells 0x1200 out in its message, so a change of the
    // section's size shows here first.
    ASSERT_EQ(rawEnd, 0x1200u);

    // How some rows pass their limit: 96 sections need a table of 3840 bytes, more than the whole
    // file of 1024, and 200 names need 800 bytes from +52, more than the section's 512. Messages
    // count names from 1 but functions from 0, so the second ordinal set to 3 gives name 2 and
    // function 3 of 3.
    struct Case {
        const char *name;
        std::string bytes;
        ImageFault fault;
        std::string detail;  // the start of what it says
    } cases[] = {
        {"empty", "", ImageFault::Empty, "the file is empty"},
        {"three bytes", "MZ\x90", ImageFault::NotAnImage, "it has 3 bytes, too few for a DOS header"},
        {"random bytes", RandomBytes(4096, 18), ImageFault::NotAnImage, "it does not begin with a DOS header (\"MZ\")"},
        {"a DOS header alone", "MZ" + std::string(62, '\0'), ImageFault::NotAnImage,
         "there is no PE header where its DOS header points (byte 0)"},
        {"a PE header at 0xFFFFFFF0", WithPeHeaderAt(dll, 0xFFFFFFF0), ImageFault::NotAnImage,
         "its DOS header points at a PE header at byte 4294967280, past the file's end (" + std::to_string(dll.size()) +
             " bytes)"},
        {"a PE header the file's end cuts", WithPeHeaderAt(dll, static_cast<uint32_t>(dll.size() - 10)),
         ImageFault::NotAnImage,
         "its DOS header points at a PE header at byte " + std::to_string(dll.size() - 10) +
             ", which runs past the file's end"},
        {"not marked executable", With16(dll, fileHeader + 18, 0x2000), ImageFault::NotAnImage,
         "its header does not mark it as executable"},
        {"an optional header of another kind", With16(dll, OptionalHeader, 0x0107), ImageFault::NotAnImage,
         "its optional header is neither PE32 nor PE32+ (magic 0x107)"},
        {"an optional header too short", With16(dll, fileHeader + 16, 64), ImageFault::NotAnImage,
         std::string("its optional header has 64 bytes, too few for ") + (plus ? "PE32+" : "PE32")},
        {"the other machine's header", With16(dll, fileHeader, OtherMachine()), ImageFault::NotAnImage,
         std::string("its header is ") + (plus ? "PE32+ for a 32-bit" : "PE32 for a 64-bit") + " machine"},
        {"65535 sections", With16(dll, fileHeader + 2, 0xFFFF), ImageFault::CutShort,
         "its section table runs past the file's end"},
        {"a section table past the end", With16(dll, fileHeader + 2, 96), ImageFault::CutShort,
         "its section table runs past the file's end"},
        {"headers past the end", With32(dll, OptionalHeader + 60, 0x10000), ImageFault::CutShort,
         "its headers end at byte 65536, past the file's end"},
        {"cut short in a section", dll.substr(0, dll.size() - 1), ImageFault::CutShort,
         "section .edata ends at byte " + std::to_string(dll.size()) + ", past the file's end (" +
             std::to_string(dll.size() - 1) + " bytes)"},
        {"the plug-in's first KiB", plugin.substr(0, 1024), ImageFault::CutShort, "section .text ends at byte"},
        {"an export directory outside the sections", With32(dll, OptionalHeader + (plus ? 112 : 96), 0x5000),
         ImageFault::BadExportTable, "its export directory (at 0x5000) lies outside the file's sections"},
        {"a name table outside the sections", With32(dll, exports + 32, 0x9000), ImageFault::BadExportTable,
         "its name table (at 0x9000) lies outside the file's sections"},
        {"a name table running off its section", With32(dll, exports + 24, 200), ImageFault::BadExportTable,
         "its name table (at 0x1034) lies outside the file's sections"},
        {"four billion names", With32(dll, exports + 24, 0xFFFFFFFF), ImageFault::BadExportTable,
         "its export directory claims 3 functions and 4294967295 names"},
        {"names out of order", outOfOrder, ImageFault::BadExportTable,
         "its export names are out of order (name 2), so the loader cannot find them"},
        {"a name outside the sections", With32(dll, exports + 56, 0x7000), ImageFault::BadExportTable,
         "export name 2 (at 0x7000) lies outside the file's sections"},
        {"a name that runs off its section", With32(unterminated, exports + 60, ExportRva + 0x1FF),
         ImageFault::BadExportTable, "export name 3 runs past the end of its section"},
        {"a name at its section's raw end", With32(dll, exports + 56, rawEnd), ImageFault::BadExportTable,
         "export name 2 (at 0x1200) lies outside the file's sections"},
        {"a name leading past the function table", With16(dll, exports + 64, 999), ImageFault::BadExportTable,
         "export name 1 leads to function 999 of 3"},
        {"a name leading to the function one past the last", With16(dll, exports + 66, 3), ImageFault::BadExportTable,
         "export name 2 leads to function 3 of 3"},
        {"a function outside the image", With32(dll, exports + 40, 0x7FFFFFF0), ImageFault::BadExportTable,
         "export name 1 leads to 0x7FFFFFF0, outside the image"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const ImageFacts facts = Read(test.bytes);
        EXPECT_EQ(FaultName(facts.fault), std::string(FaultName(test.fault))) << facts.detail;
        // With position 0, rfind can match only at the start, so a row may leave out the end of
        // the message, as the one for the plug-in's first KiB does.
        EXPECT_EQ(facts.detail.rfind(test.detail, 0), 0u) << facts.detail;
        EXPECT_EQ(facts.fileSize, test.bytes.size());
    }
}

TEST(PeImage, AFunctionSlotOfZeroIsNoExport)
{
    using namespace hand_made;
    const std::string dll = HandMadeDll(ThisMachine(), {"Alpha", "Beta", "Gamma"});
    // Function slots begin at +40 with four bytes each, so +44 is the second. Beta keeps its name
    // and ordinal, yet the reader must leave it out and report no fault.
    const ImageFacts facts = Read(With32(dll, ExportSection + 44, 0));  // Beta's function
    EXPECT_EQ(FaultName(facts.fault), std::string("None")) << facts.detail;
    EXPECT_EQ(facts.exports, (std::vector<std::string>{"Alpha", "Gamma"}));
}

// The export section right after another one's raw data: an address at the
// first one's raw end is the export section's first byte, not the first
// one's.
TEST(PeImage, ReadsAnExportSectionThatBeginsWhereTheSectionBeforeItEnds)
{
    using namespace hand_made;
    // Already in sorted order, so the reader's list can be compared with it directly.
    const std::vector<std::string> names{"Alpha", "Beta", "Gamma"};
    for (uint16_t machine : {MachineI386, MachineAmd64}) {
        SCOPED_TRACE(MachineName(machine));
        // .text holds RVA 0x1000 to 0x1FFF and file bytes 0x200 to 0x11FF; the export section
        // begins at 0x2000 and 0x1200. A reader that counted .text's end as part of it would place
        // the directory there, with no bytes left to read.
        const std::string dll = HandMadeDllWithCodeSection(machine, names);
        const ImageFacts facts = Read(dll);
        EXPECT_EQ(FaultName(facts.fault), std::string("None")) << facts.detail;
        EXPECT_EQ(facts.machine, machine);
        EXPECT_TRUE(facts.library);
        EXPECT_EQ(facts.exports, names);
    }

    // That the image is sound, Wine's loader shows: it maps it and finds
    // each function in .text.
    ScratchFolder folder{ScratchFolder::KeepCurrentDirectory};
    ASSERT_TRUE(folder.Write(L"two_sections.dll", HandMadeDllWithCodeSection(ThisMachine(), names)));
    // With this flag the loader maps the image but runs no entry point and loads no imports.
    HMODULE module = LoadLibraryExW(folder.Below(L"two_sections.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(module, nullptr) << "the loader refused it: error " << GetLastError();
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        // The module handle gives the image's base, and MakeDll leads all the names to the start
        // of .text, so the same address is expected for each. Between two char pointers EXPECT_EQ
        // compares addresses, not text.
        EXPECT_EQ(reinterpret_cast<const char *>(GetProcAddress(module, name.c_str())),
                  reinterpret_cast<const char *>(module) + CodeSectionRva);
    }
    // Unloaded while folder is still in scope, since Windows will not delete a file that is mapped
    // as an image.
    EXPECT_TRUE(FreeLibrary(module)) << GetLastError();
}
