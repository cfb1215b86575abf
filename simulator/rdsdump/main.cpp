// rdsdump: shows what a recorded RDS hex log will show in the console.
//   rdsdump [--stats] < recording.spy
#include <chrono>
#include <cstring>
#include <iostream>

#include "dump.h"

namespace {

const char kUsage[] = "usage: rdsdump [--stats] < log.hex\n"
                      "Reads RDS groups as hex (four blocks a line, ---- for a lost block) and prints\n"
                      "one JSON line each time the station name, radio text or clock time changes.\n"
                      "--stats: the number of groups and the decoding rate on standard error.\n";

}  // namespace

// Exits with 0 on success, 1 when standard output could not be written and 2 for an unknown
// argument. Arguments are taken in order, so the first help or unknown one ends the run.
int main(int argc, char **argv)
{
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stats") == 0) {
            stats = true;
            continue;
        }
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::cout << kUsage;
            return std::cout.flush() ? 0 : 1;
        }
        // Standard output carries only JSON lines, even when the call is wrong.
        std::cerr << "rdsdump: unknown argument \"" << argv[i] << "\"\n" << kUsage;
        return 2;
    }
    // Must come before the first input or output of the dump; the streams may then buffer for
    // themselves.
    std::ios::sync_with_stdio(false);
    auto start = std::chrono::steady_clock::now();
    DumpCounts counts = dumpRds(std::cin, std::cout);
    // Flushed before the time is taken, so the rate includes the writing, and a write that fails
    // only now still shows in the exit status.
    std::cout.flush();
    if (stats) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cerr << counts.groups << " groups, " << counts.linesWritten << " lines, " << seconds << " s, "
                  << (seconds > 0 ? static_cast<double>(counts.groups) / seconds : 0.0) << " groups/s\n";
    }
    return std::cout ? 0 : 1;
}
