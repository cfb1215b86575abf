/*
 * Decides from raw bytes whether a file is a complete Windows image and which names it exports.
 * ReadImage runs a Reader through three steps, each relying on the one before: the headers give
 * the section table's place, the sections let image addresses be turned into file offsets, and the
 * export table is read through those. The first thing wrong ends the run, with its kind and
 * wording kept in the ImageFacts that is returned. The exports are filled in last, so a faulty
 * image has none.
 */
#include "pe_image.h"

#include <cstring>

namespace {
// The layout's fixed sizes and limits (the PE format's own).
const uint64_t DosHeaderSize = 64;
const uint64_t PeSignatureAndFileHeaderSize = 24;
const uint64_t SectionHeaderSize = 40;
const uint64_t ExportDirectorySize = 40;
const uint32_t MaxExportEntries = 65536;      // ordinals are 16 bits
const size_t MaxNameBytes = 4096;             // longer names are none of ours and left unread
const uint16_t FileExecutableImage = 0x0002;  // IMAGE_FILE_EXECUTABLE_IMAGE
const uint16_t FileDll = 0x2000;              // IMAGE_FILE_DLL
const uint16_t MagicPe32 = 0x010B, MagicPe32Plus = 0x020B;

// Built byte by byte from little-endian data, so neither the buffer's alignment nor the byte order
// of the machine running this matters.
uint16_t U16(const unsigned char *at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t U32(const unsigned char *at)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

std::string Number(uint64_t value) { return std::to_string(value); }

std::string Hex(uint64_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // A do loop, so that zero still gives a digit: "0x0". For 523 the remainders are 11, 0 and 2,
    // put in front one by one to give "0x20B".
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

struct Section {
    std::string name;  // printable, for messages
    uint32_t virtualAddress, rawSize, rawOffset;
};

// Holds the state of one run over one file and is not meant to be run twice, since sections_ would
// keep growing. The bytes are borrowed and must outlive it.
class Reader {
public:
    explicit Reader(ImageBytes &bytes) : bytes_(bytes) { facts_.fileSize = bytes.Size(); }

    ImageFacts Read()
    {
        // The order is fixed: Sections uses the table's place and count from Headers, and
        // ExportTable looks addresses up in sections_. Its result can be ignored because a failure
        // is already in facts_.
        if (Headers() && Sections())
            ExportTable();
        return facts_;
    }

private:
    // Returns false in every case, so that a step can record its fault and stop in one return
    // statement.
    bool Fail(ImageFault fault, const std::string &detail)
    {
        facts_.fault = fault;
        facts_.detail = detail;
        return false;
    }
    bool Fetch(uint64_t offset, void *buffer, size_t size)
    {
        // Callers check the range against the file's size beforehand, so a failure here points at
        // the reading itself and not at a bad offset in the image.
        return bytes_.Read(offset, buffer, size) || Fail(ImageFault::ReadError, "it cannot be read");
    }
    bool Fits(uint64_t offset, uint64_t size) const
    {
        // Written without offset + size, which could wrap. In a file of 100 bytes, 20 bytes at 90
        // are refused because 20 is more than the 10 left.
        return offset <= facts_.fileSize && size <= facts_.fileSize - offset;
    }
    std::string PastTheEnd() const { return "past the file's end (" + Number(facts_.fileSize) + " bytes)"; }

    bool Headers()
    {
        const uint64_t size = facts_.fileSize;
        if (size == 0)
            return Fail(ImageFault::Empty, "the file is empty");
        unsigned char dos[DosHeaderSize];
        if (size < DosHeaderSize)
            return Fail(ImageFault::NotAnImage, "it has " + Number(size) + " bytes, too few for a DOS header");
        if (!Fetch(0, dos, sizeof dos))
            return false;
        if (dos[0] != 'M' || dos[1] != 'Z')
            return Fail(ImageFault::NotAnImage, "it does not begin with a DOS header (\"MZ\")");
        // Kept in 64 bits: a pointer of 0xFFFFFFF0 stays 4294967280 when 24 is added to it, where
        // 32 bits would wrap to a small offset that seems to fit.
        const uint64_t pe = U32(dos + 0x3C);
        if (!Fits(pe, PeSignatureAndFileHeaderSize))
            return Fail(ImageFault::NotAnImage, "its DOS header points at a PE header at byte " + Number(pe) +
                                                    (pe < size ? ", which runs " : ", ") + PastTheEnd());
        unsigned char header[PeSignatureAndFileHeaderSize];
        if (!Fetch(pe, header, sizeof header))
            return false;
        if (std::memcmp(header, "PE\0\0", 4) != 0)
            return Fail(ImageFault::NotAnImage,
                        "there is no PE header where its DOS header points (byte " + Number(pe) + ")");
        // These offsets count from the signature, so they are 4 more than in the file header
        // proper.
        facts_.machine = U16(header + 4);
        sectionCount_ = U16(header + 6);
        const uint16_t optionalSize = U16(header + 20);
        const uint16_t characteristics = U16(header + 22);
        facts_.library = (characteristics & FileDll) != 0;
        if (!(characteristics & FileExecutableImage))
            return Fail(ImageFault::NotAnImage, "its header does not mark it as executable (an unfinished link)");

        const uint64_t optional = pe + PeSignatureAndFileHeaderSize;
        // The section table follows the optional header by its stated size, not by the size usual
        // for PE32 or PE32+.
        sectionTable_ = optional + optionalSize;
        if (!Fits(optional, optionalSize))
            return Fail(ImageFault::CutShort, "its headers run " + PastTheEnd());
        // 112 bytes reach up to the data directories of PE32+; PE32 has them at 96. A shorter
        // header leaves the rest zero, and its size is checked against its own format before later
        // fields are used.
        unsigned char fields[112] = {};
        if (optionalSize < 2)
            return Fail(ImageFault::NotAnImage, "it has no optional header");
        if (!Fetch(optional, fields, optionalSize < sizeof fields ? optionalSize : sizeof fields))
            return false;
        const uint16_t magic = U16(fields);
        if (magic != MagicPe32 && magic != MagicPe32Plus)
            return Fail(ImageFault::NotAnImage,
                        "its optional header is neither PE32 nor PE32+ (magic " + Hex(magic) + ")");
        facts_.pe32Plus = magic == MagicPe32Plus;
        const uint64_t directories = facts_.pe32Plus ? 112 : 96;
        if (optionalSize < directories)
            return Fail(ImageFault::NotAnImage, "its optional header has " + Number(optionalSize) +
                                                    " bytes, too few for " + (facts_.pe32Plus ? "PE32+" : "PE32"));
        if ((facts_.machine == MachineI386 && facts_.pe32Plus) || (facts_.machine == MachineAmd64 && !facts_.pe32Plus))
            return Fail(ImageFault::NotAnImage, "its header is " + std::string(facts_.pe32Plus ? "PE32+" : "PE32") +
                                                    " for a " + MachineName(facts_.machine) + " machine");
        // The image size and headers size stand at 56 and 60 in both formats, so no case is
        // needed.
        imageSize_ = U32(fields + 56);
        headersSize_ = U32(fields + 60);
        if (headersSize_ > facts_.fileSize)
            return Fail(ImageFault::CutShort, "its headers end at byte " + Number(headersSize_) + ", " + PastTheEnd());
        // The count is the last field before the directories: at 92 in PE32, at 108 in PE32+.
        const uint32_t directoryCount = U32(fields + directories - 4);
        // The export directory is the first; a header too short for it has none.
        if (directoryCount >= 1 && optionalSize >= directories + 8) {
            unsigned char exportEntry[8];
            if (!Fetch(optional + directories, exportEntry, sizeof exportEntry))
                return false;
            // Stays 0 when the header has no export directory, which ExportTable takes as no
            // exports and not as a fault.
            exportRva_ = U32(exportEntry);
        }
        return true;
    }

    bool Sections()
    {
        if (!Fits(sectionTable_, sectionCount_ * SectionHeaderSize))
            return Fail(ImageFault::CutShort, "its section table runs " + PastTheEnd());
        for (unsigned i = 0; i < sectionCount_; ++i) {
            unsigned char header[SectionHeaderSize];
            if (!Fetch(sectionTable_ + i * SectionHeaderSize, header, sizeof header))
                return false;
            Section section;
            // A name that fills all 8 bytes has no terminating zero, so the loop also stops at the
            // count. Spaces and unprintable bytes become '?' to keep messages readable.
            for (int c = 0; c < 8 && header[c] != 0; ++c)
                section.name += header[c] > ' ' && header[c] < 0x7F ? static_cast<char>(header[c]) : '?';
            section.virtualAddress = U32(header + 12);
            section.rawSize = U32(header + 16);
            section.rawOffset = U32(header + 20);
            // A section without bytes in the file, such as one for zeroed data, may carry any
            // offset, so it is not checked.
            if (section.rawSize != 0 && !Fits(section.rawOffset, section.rawSize))
                return Fail(ImageFault::CutShort,
                            "section " + (section.name.empty() ? Number(i + 1) : section.name) + " ends at byte " +
                                Number(uint64_t(section.rawOffset) + section.rawSize) + ", " + PastTheEnd());
            sections_.push_back(section);
        }
        return true;
    }

    // The file offset of rva, and how many bytes of the file from there
    // belong to the same part of the image; false if it is in no part held
    // in the file.
    bool Locate(uint64_t rva, uint64_t &offset, uint64_t &available) const
    {
        // Uses the size in the file, not in memory, since nothing past it can be read. With a
        // section at 0x1000 holding 0x200 bytes from offset 0x400, rva 0x1010 gives offset 0x410
        // and 0x1F0 bytes available.
        for (const Section &section : sections_)
            if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize) {
                offset = section.rawOffset + (rva - section.virtualAddress);
                available = section.rawSize - (rva - section.virtualAddress);
                return true;
            }
        // The headers are mapped at the start of the image, so there the address is also the file
        // offset.
        if (rva < headersSize_) {
            offset = rva;
            available = headersSize_ - rva;
            return true;
        }
        return false;
    }

    // size bytes at rva, all within one part of the image in the file.
    bool FetchRva(uint64_t rva, void *buffer, uint64_t size, const std::string &what)
    {
        uint64_t offset = 0, available = 0;
        if (!Locate(rva, offset, available) || available < size)
            return Fail(ImageFault::BadExportTable, what + " (at " + Hex(rva) + ") lies outside the file's sections");
        return Fetch(offset, buffer, static_cast<size_t>(size));
    }

    // A zero-terminated name at rva; false when the file breaks it off.
    // Names longer than MaxNameBytes come back cut to that length.
    bool FetchName(uint64_t rva, std::string &name, uint32_t index)
    {
        const std::string what = "export name " + Number(index + 1);
        uint64_t offset = 0, available = 0;
        if (!Locate(rva, offset, available))
            return Fail(ImageFault::BadExportTable, what + " (at " + Hex(rva) + ") lies outside the file's sections");
        name.clear();
        char chunk[64];
        while (name.size() < MaxNameBytes) {
            // The section ended before a zero byte came. Reading on would take bytes of whatever
            // follows in the file as part of the name.
            if (available == 0)
                return Fail(ImageFault::BadExportTable, what + " runs past the end of its section");
            const size_t take = static_cast<size_t>(available < sizeof chunk ? available : sizeof chunk);
            if (!Fetch(offset, chunk, take))
                return false;
            const void *end = std::memchr(chunk, 0, take);
            const size_t used = end != nullptr ? static_cast<size_t>(static_cast<const char *>(end) - chunk) : take;
            name.append(chunk, used);
            if (end != nullptr)
                return true;
            // Moves both together, so the next chunk again stays within the section. After 64 full
            // chunks the 4096-byte limit ends the loop.
            offset += take;
            available -= take;
        }
        name.resize(MaxNameBytes);
        return true;
    }

    bool ExportTable()
    {
        if (exportRva_ == 0)
            return true;
        unsigned char directory[ExportDirectorySize];
        if (!FetchRva(exportRva_, directory, sizeof directory, "its export directory"))
            return false;
        const uint32_t functionCount = U32(directory + 20), nameCount = U32(directory + 24);
        // Checked before the tables are allocated, so that a made-up count cannot ask for
        // gigabytes.
        if (functionCount > MaxExportEntries || nameCount > MaxExportEntries)
            return Fail(ImageFault::BadExportTable, "its export directory claims " + Number(functionCount) +
                                                        " functions and " + Number(nameCount) + " names");
        // Functions exported by ordinal alone have no names; such an image is sound with an empty
        // list.
        if (nameCount == 0)
            return true;
        // The extra byte keeps the function table from being an empty vector, whose data() may be
        // null, when the count is 0.
        std::vector<unsigned char> functions(functionCount * 4u + 1), names(nameCount * 4u), ordinals(nameCount * 2u);
        if (!FetchRva(U32(directory + 28), functions.data(), functionCount * 4u, "its function table") ||
            !FetchRva(U32(directory + 32), names.data(), names.size(), "its name table") ||
            !FetchRva(U32(directory + 36), ordinals.data(), ordinals.size(), "its name ordinal table"))
            return false;
        // Kept only once the whole table has read: a broken one exports nothing.
        std::vector<std::string> exported;
        std::string previous, name;
        for (uint32_t i = 0; i < nameCount; ++i) {
            if (!FetchName(U32(names.data() + i * 4), name, i))
                return false;
            // The loader looks names up by binary search.
            if (i > 0 && previous.compare(name) > 0)
                return Fail(ImageFault::BadExportTable, "its export names are out of order (name " + Number(i + 1) +
                                                            "), so the loader cannot find them");
            // Name i leads to a function in two steps: its entry in the ordinal table is an index
            // into the function table, counted from 0 and without the directory's ordinal base.
            const uint16_t index = U16(ordinals.data() + i * 2);
            if (index >= functionCount)
                return Fail(ImageFault::BadExportTable, "export name " + Number(i + 1) + " leads to function " +
                                                            Number(index) + " of " + Number(functionCount));
            const uint32_t address = U32(functions.data() + index * 4u);
            if (address >= imageSize_)
                return Fail(ImageFault::BadExportTable,
                            "export name " + Number(i + 1) + " leads to " + Hex(address) + ", outside the image");
            // A zero address marks an unused slot. Its name is left out of the list but still
            // counts for the order check.
            if (address != 0)
                exported.push_back(name);
            // Hands the name over without copying; FetchName clears the old text before it fills
            // the string again.
            previous.swap(name);
        }
        facts_.exports.swap(exported);
        return true;
    }

    ImageBytes &bytes_;
    ImageFacts facts_;
    unsigned sectionCount_ = 0;
    uint64_t sectionTable_ = 0;
    uint32_t imageSize_ = 0, headersSize_ = 0, exportRva_ = 0;
    std::vector<Section> sections_;
};
}

bool MemoryBytes::Read(uint64_t offset, void *buffer, size_t size)
{
    // The same wrap-free test as in Reader::Fits; on failure the buffer is left untouched.
    if (offset > size_ || size > size_ - offset)
        return false;
    std::memcpy(buffer, data_ + offset, size);
    return true;
}

// Compares whole names with case. On an image with a fault it finds nothing, as the list is then
// empty.
bool ImageFacts::Exports(const char *name) const
{
    for (const std::string &exported : exports)
        if (exported == name)
            return true;
    return false;
}

ImageFacts ReadImage(ImageBytes &bytes) { return Reader(bytes).Read(); }

std::string MachineName(uint16_t machine)
{
    switch (machine) {
    case MachineI386:
        return "32-bit";
    case MachineAmd64:
        return "64-bit";
    default:
        return "machine " + Hex(machine);
    }
}
