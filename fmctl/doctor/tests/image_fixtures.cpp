/*
 * Makes Windows images as byte strings: files of the build read back, copies with one value
 * changed, and small images put together from nothing. The functions that change an image take it
 * by value and return the changed copy, so calls can be nested and the caller's image stays as it
 * was. A change that does not fit is a test failure and leaves the bytes alone. The hand-made
 * images share one builder, which lays out the export section first, because the headers record
 * its size and addresses.
 */
#include "image_fixtures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "pe_image.h"
#include "plugin_library.h"
#include "program_folder.h"
#include "setup_step.h"

namespace {
// Writes the low 16 bits of value, low byte first, and does not check the range; the callers make
// the string long enough beforehand.
void Put16(std::string &image, size_t at, uint32_t value)
{
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string &image, size_t at, uint32_t value)
{
    Put16(image, at, value & 0xFFFF);
    Put16(image, at + 2, value >> 16);
}

void Put64(std::string &image, size_t at, uint64_t value)
{
    Put32(image, at, static_cast<uint32_t>(value));
    Put32(image, at + 4, static_cast<uint32_t>(value >> 32));
}

// Rounds up to a multiple of alignment, which must not be zero: 100 to 16 gives 112, and 112 stays
// 112.
uint32_t Align(uint32_t value, uint32_t alignment) { return (value + alignment - 1) / alignment * alignment; }
}

std::string BuiltFile(const std::wstring &name)
{
    return ReadWholeFile(ProgramFolder() + L"\\" + name, "the built file");
}

std::string RandomBytes(size_t size, uint32_t seed)
{
    // The standard fixes this generator's output for a given seed; a distribution on top of it
    // could differ between libraries.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string WithPeHeaderAt(std::string image, uint32_t offset) { return With32(std::move(image), 0x3C, offset); }

std::string WithFileVersionLow(std::string image, uint32_t low)
{
    // VS_FIXEDFILEINFO: the signature, the structure's version, then the
    // file version's high and low halves.
    const size_t at = image.find(std::string("\xBD\x04\xEF\xFE", 4));
    EXPECT_NE(at, std::string::npos) << "no version resource to change";
    // EXPECT_NE does not end the function, so the position is tested again; the low half takes
    // bytes 12 to 15 from the signature's start.
    if (at != std::string::npos && at + 16 <= image.size())
        Put32(image, at + 12, low);
    return image;
}

std::string With16(std::string image, size_t offset, uint16_t value)
{
    EXPECT_LE(offset + 2, image.size()) << "no bytes at " << offset << " to change";
    if (offset + 2 <= image.size())
        Put16(image, offset, value);
    return image;
}

std::string With32(std::string image, size_t offset, uint32_t value)
{
    EXPECT_LE(offset + 4, image.size()) << "no bytes at " << offset << " to change";
    if (offset + 4 <= image.size())
        Put32(image, offset, value);
    return image;
}

namespace {
// codeOfItsOwn: the functions' bytes in a section .text of one page before
// the export section, which then begins where .text's raw data ends, in the
// file and in the image alike.
std::string MakeDll(uint16_t machine, const std::vector<std::string> &exports, bool codeOfItsOwn)
{
    using namespace hand_made;
    const bool plus = machine == MachineAmd64;
    std::vector<std::string> names = exports;
    std::sort(names.begin(), names.end());  // as the loader's search needs them
    const uint32_t count = static_cast<uint32_t>(names.size());
    const uint32_t codePage = codeOfItsOwn ? CodeSectionSize : 0;
    const uint32_t exportRva = ExportRva + codePage, exportOffset = ExportSection + codePage;

    // The export section: the export directory, its three tables, the
    // strings, and (without a code section) a few bytes the functions lead to.
    const uint32_t functions = 40, namePointers = functions + 4 * count, ordinals = namePointers + 4 * count;
    std::string strings = std::string("handmade.dll") + '\0';
    std::vector<uint32_t> nameOffsets;
    for (const std::string &name : names) {
        // Taken before the name is appended, so it is the name's own start: with Alpha, Beta and
        // Gamma the strings begin at 70, handmade.dll and its zero take 13, and Alpha lies at 83.
        nameOffsets.push_back(ordinals + 2 * count + static_cast<uint32_t>(strings.size()));
        strings += name + '\0';
    }
    const uint32_t exportSize = ordinals + 2 * count + static_cast<uint32_t>(strings.size());
    // The loader takes an export address inside the export directory's range for a forwarder, so
    // the function bytes must lie beyond exportSize: for those three names it is 100, and the code
    // begins at 112.
    const uint32_t code = Align(exportSize, 16), sectionSize = codeOfItsOwn ? exportSize : code + 16;
    const uint32_t codeRva = codeOfItsOwn ? CodeSectionRva : exportRva + code;
    std::string section(Align(sectionSize, 0x200), '\0');
    Put32(section, 12, exportRva + ordinals + 2 * count);  // the DLL's name
    Put32(section, 16, 1);                                 // ordinal base
    Put32(section, 20, count);
    Put32(section, 24, count);
    Put32(section, 28, exportRva + functions);
    Put32(section, 32, exportRva + namePointers);
    Put32(section, 36, exportRva + ordinals);
    for (uint32_t i = 0; i < count; ++i) {
        // The functions all lead to the same address. The ordinal table holds plain indexes into
        // the function table, without the ordinal base of 1.
        Put32(section, functions + 4 * i, codeRva);
        Put32(section, namePointers + 4 * i, exportRva + nameOffsets[i]);
        Put16(section, ordinals + 2 * i, i);
    }
    section.replace(ordinals + 2 * count, strings.size(), strings);
    std::string codeSection(codePage, '\0');
    if (codeOfItsOwn)
        codeSection.replace(0, 16, std::string(16, '\xC3'));
    else
        section.replace(code, 16, std::string(16, '\xC3'));

    // The headers fit in these 0x200 bytes even at their largest: the PE32+ section table begins
    // at 328, and two entries of 40 bytes end at 408.
    std::string image(ExportSection, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, PeHeader);
    image.replace(PeHeader, 4, std::string("PE\0\0", 4));
    Put16(image, PeHeader + 4, machine);
    Put16(image, PeHeader + 6, codeOfItsOwn ? 2 : 1);  // sections
    // The optional header's size, with its 16 directories of 8 bytes: 112 + 128 or 96 + 128. The
    // section table begins right after it.
    Put16(image, PeHeader + 20, plus ? 240 : 224);
    // A DLL, executable; a 32-bit machine's, or large-address aware.
    Put16(image, PeHeader + 22, 0x2002 | (plus ? 0x0020 : 0x0100));
    const uint32_t o = OptionalHeader;
    Put16(image, o, plus ? 0x020B : 0x010B);
    Put32(image, o + 4, codePage);                               // code
    Put32(image, o + 8, static_cast<uint32_t>(section.size()));  // initialised data
    // PE32+ has a 64-bit image base at 24, PE32 a 32-bit one at 28; the fields set from 32 to 68
    // lie alike in both.
    if (plus)
        Put64(image, o + 24, 0x180000000ull);
    else
        Put32(image, o + 28, 0x10000000u);
    Put32(image, o + 32, 0x1000);  // section alignment
    Put32(image, o + 36, 0x200);   // file alignment
    Put16(image, o + 40, 6);       // operating system 6.0
    Put16(image, o + 48, 6);       // subsystem 6.0
    Put32(image, o + 56, exportRva + Align(sectionSize, 0x1000));
    Put32(image, o + 60, ExportSection);  // headers
    Put16(image, o + 68, 2);              // the Windows GUI subsystem
    const uint32_t directories = o + (plus ? 112 : 96);
    Put32(image, directories - 4, 16);
    Put32(image, directories, exportRva);
    Put32(image, directories + 4, exportSize);
    uint32_t table = SectionTable(plus);
    if (codeOfItsOwn) {
        image.replace(table, 5, ".text");
        Put32(image, table + 8, 16);
        Put32(image, table + 12, CodeSectionRva);
        Put32(image, table + 16, codePage);
        Put32(image, table + 20, ExportSection);
        Put32(image, table + 36, 0x60000020);  // code, executable, readable
        table += 40;
    }
    image.replace(table, 6, ".edata");
    Put32(image, table + 8, sectionSize);
    Put32(image, table + 12, exportRva);
    Put32(image, table + 16, static_cast<uint32_t>(section.size()));
    Put32(image, table + 20, exportOffset);
    Put32(image, table + 36, 0x40000040);  // initialised data, readable
    // The parts must follow each other as the section headers say: .edata at 0x200, or at 0x1200
    // behind .text's 0x1000 bytes.
    return image + codeSection + section;
}
}

std::string HandMadeDll(uint16_t machine, const std::vector<std::string> &exports)
{
    return MakeDll(machine, exports, false);
}

std::string HandMadeDllWithCodeSection(uint16_t machine, const std::vector<std::string> &exports)
{
    return MakeDll(machine, exports, true);
}

// The flags are MakeDll's without 0x2000, the DLL bit; the export directory remains, with no names
// in it.
std::string HandMadeProgram(uint16_t machine)
{
    // Executable, and a 32-bit machine's or large-address aware, as before.
    return With16(MakeDll(machine, {}, false), hand_made::PeHeader + 22, machine == MachineAmd64 ? 0x0022 : 0x0102);
}

uint16_t ThisMachine() { return sizeof(void *) == 8 ? MachineAmd64 : MachineI386; }
uint16_t OtherMachine() { return sizeof(void *) == 8 ? MachineI386 : MachineAmd64; }

std::vector<std::string> PluginExportNames()
{
    std::vector<std::string> names;
    for (const ExportEntry &entry : PluginExports)
        names.push_back(entry.name);
    return names;
}

std::vector<std::string> ReceiverFunctionNames()
{
    // Written again, on purpose: the doctor is held to this list, not its own.
    return {"GpsTmc_InitV4",
            "GpsTmc_Uninit",
            "GpsTmc_ControlTuner",
            "GpsTmc_SetParam",
            "GpsTmc_GetTunerFrequency",
            "GpsTmc_GetRdsHealth",
            "GpsTmc_GetRdsStation",
            "GpsTmc_GetRadiotext",
            "GpsTmc_GetRdsTime"};
}
