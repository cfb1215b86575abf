// The common text format for recorded RDS groups: one group per line, four
// blocks of four hex digits, "----" for a lost block; anything after the
// fourth block (a time stamp) is ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rds_group.h"

// The group on this line, or nothing for a line that carries no group
// (a recorder header, a "%" comment, a blank or malformed line).
std::optional<RdsGroup> parseHexGroupLine(std::string_view line);

// Every group in a whole log, in order; lines without a group are skipped.
std::vector<RdsGroup> parseHexLog(std::string_view text);

// "1234 0408 ---- 4142": the line parseHexGroupLine reads back.
std::string formatHexGroup(const RdsGroup &group);
