// rdsdump: shows what a recorded RDS hex log will show in the console.
//   rdsdump < recording.spy
#include <cstring>
#include <iostream>

#include "dump.h"

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::cout << "usage: rdsdump < log.hex\n"
                     "Reads RDS groups as hex (four blocks a line, ---- for a lost block) and prints\n"
                     "one JSON line each time the station name, radio text or clock time changes.\n";
        return 0;
    }
    std::ios::sync_with_stdio(false);
    dumpRds(std::cin, std::cout);
    std::cout.flush();
    return std::cout ? 0 : 1;
}
