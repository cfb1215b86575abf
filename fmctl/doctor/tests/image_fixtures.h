// Broken and hand-made Windows images for the doctor's and the PE reader's
// tests: made in the test from the build's own files, so that each shows
// one fault a real disk may hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a file of the build's bin\ (e.g. L"VelmaroFM.dll"); a test
// failure if it cannot be read.
std::string BuiltFile(const std::wstring &name);

// size bytes from a fixed seed: the same on every run.
std::string RandomBytes(size_t size, uint32_t seed);

// The image with its DOS header's pointer to the PE header set to offset.
std::string WithPeHeaderAt(std::string image, uint32_t offset);

// The image with the low half of the file version in its version resource
// set to low: the same library, reporting another version.
std::string WithFileVersionLow(std::string image, uint32_t low);

// The image with the 16- or 32-bit little-endian value at offset replaced.
std::string With16(std::string image, size_t offset, uint16_t value);
std::string With32(std::string image, size_t offset, uint32_t value);

// A DLL for the machine (PE32 for i386, PE32+ for AMD64) of one section
// holding the export table with these names, each leading to a function.
std::string HandMadeDll(uint16_t machine, const std::vector<std::string> &exports);
// The same with the functions' bytes in a section .text of their own before
// the export section: .text's raw data, a page, ends where the export
// section begins, in the file and in the image alike.
std::string HandMadeDllWithCodeSection(uint16_t machine, const std::vector<std::string> &exports);

// The hand-made DLL without exports, made a program: no DLL flag.
std::string HandMadeProgram(uint16_t machine);

// Where the hand-made DLL's parts lie, for tests that break one of them.
namespace hand_made {
const uint32_t PeHeader = 0x40;
const uint32_t OptionalHeader = PeHeader + 24;
constexpr uint32_t SectionTable(bool pe32Plus) { return OptionalHeader + (pe32Plus ? 240 : 224); }
const uint32_t ExportSection = 0x200;  // its file offset; it lies at RVA 0x1000
const uint32_t ExportRva = 0x1000;
// With a code section: .text here, the export section a page further on.
const uint32_t CodeSectionRva = 0x1000;
const uint32_t CodeSectionSize = 0x1000;
}

// This build's machine and the other one.
uint16_t ThisMachine();
uint16_t OtherMachine();

// The names the plug-in exports and the receiver library's nine functions,
// from the tests' own lists.
std::vector<std::string> PluginExportNames();
std::vector<std::string> ReceiverFunctionNames();
