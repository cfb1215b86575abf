// The common text format for recorded RDS groups: one group per line, four
// blocks of four hex digits, "----" for a lost block; anything after the
// fourth block (a time stamp) is ignored.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rds_group.h"

// The group on this line, or nothing for a line that carries no group
// (a recorder header, a "%" comment, a blank or malformed line).
std::optional<RdsGroup> parseHexGroupLine(std::string_view line);

// No recorder writes a group line anywhere near this long; a longer line is
// skipped, whatever it starts with.
constexpr size_t kLongestHexLine = 4096;

// Every group in a whole log, in order; lines without a group are skipped.
std::vector<RdsGroup> parseHexLog(std::string_view text);

// The groups of a log read from a stream as they come. It holds no more of
// the stream than a block and a line at a time, however long a line runs.
class HexLogReader {
public:
    // blockSize: how much of the stream is read at a time.
    explicit HexLogReader(std::istream &in, size_t blockSize = 1 << 16);
    // The next group, or nothing at the end of the stream.
    std::optional<RdsGroup> next();

private:
    // The next line without its line feed, or false at the end.
    bool nextLine(std::string_view &line);
    std::string_view takePartial();

    std::istream &in_;
    std::vector<char> block_;
    const char *next_ = nullptr;
    const char *end_ = nullptr;
    std::string partial_;    // a line begun in the block before
    std::string joined_;     // the last line put together across blocks
    bool skipping_ = false;  // in the middle of a line that is too long
};

// "1234 0408 ---- 4142": the line parseHexGroupLine reads back.
std::string formatHexGroup(const RdsGroup &group);
