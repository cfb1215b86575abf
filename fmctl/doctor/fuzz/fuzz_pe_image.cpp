// libFuzzer target: whatever bytes come in, the doctor's PE reader must
// neither crash nor read outside them, and what it calls sound must hold.
// Bytes in memory never fail to read, so a read error here means the reader
// asked for bytes it had not checked were there.
#include <cstddef>
#include <cstdint>

#include "pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MemoryBytes bytes(data, size);
    const ImageFacts facts = ReadImage(bytes);
    if (facts.fault == ImageFault::ReadError || facts.fileSize != size)
        __builtin_trap();
    if ((facts.fault == ImageFault::Empty) != (size == 0))
        __builtin_trap();
    if (!facts.Sound()) {
        if (facts.detail.empty() || !facts.exports.empty())
            __builtin_trap();
        return 0;
    }
    if ((facts.machine == MachineI386 && facts.pe32Plus) || (facts.machine == MachineAmd64 && !facts.pe32Plus))
        __builtin_trap();
    // The loader searches the names by halves: a sound table is in order.
    if (facts.exports.size() > 65536)
        __builtin_trap();
    for (size_t i = 1; i < facts.exports.size(); ++i)
        if (facts.exports[i - 1] > facts.exports[i])
            __builtin_trap();
    return 0;
}
