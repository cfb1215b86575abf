// A Windows image (a DLL or a program) read from its bytes alone: every offset
// and size is checked against the file before it is used, every read is
// bounded, and nothing is loaded or run. Portable C++, so that the fuzz
// target runs the same code natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the reader's bytes come from: a file, or memory in the tests.
class ImageBytes {
public:
    virtual ~ImageBytes() = default;
    virtual uint64_t Size() const = 0;
    // Exactly size bytes from offset; false past the end or on a read error.
    virtual bool Read(uint64_t offset, void *buffer, size_t size) = 0;
};

class MemoryBytes : public ImageBytes {
public:
    MemoryBytes(const void *data, size_t size) : data_(static_cast<const unsigned char *>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, void *buffer, size_t size) override;

private:
    const unsigned char *data_;
    size_t size_;
};

enum class ImageFault {
    None,
    Empty,           // no bytes at all
    NotAnImage,      // no DOS header, no PE header where it points, or headers that contradict themselves
    CutShort,        // the headers or a section end past the file's end
    BadExportTable,  // the export directory or one of its tables leads outside the image
    ReadError,       // the bytes could not be read
};

// IMAGE_FILE_MACHINE_*: the two this system builds for.
enum : uint16_t { MachineI386 = 0x014C, MachineAmd64 = 0x8664 };

struct ImageFacts {
    ImageFault fault = ImageFault::None;
    std::string
        detail;  // what is wrong, in words: "section .rsrc ends at byte 22016, past the file's end (1024 bytes)"
    uint64_t fileSize = 0;
    uint16_t machine = 0;
    bool pe32Plus = false;
    bool library = false;  // a DLL, as opposed to a program
    // The exported names that lead to a function (or a forwarder), in the
    // file's order; empty without an export table.
    std::vector<std::string> exports;

    bool Sound() const { return fault == ImageFault::None; }
    bool Exports(const char *name) const;
};

ImageFacts ReadImage(ImageBytes &bytes);

// "32-bit", "64-bit", or the machine's number for any other.
std::string MachineName(uint16_t machine);
