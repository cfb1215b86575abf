// What a station broadcasts: an endless stream of RDS groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rds_group.h"

class GroupSource {
public:
    virtual ~GroupSource() = default;
    // The next group, sent at the given moment (milliseconds since 1970 UTC).
    virtual RdsGroup next(int64_t sentAtMilliseconds) = 0;
};

// A recording played in a loop, as a station that repeats itself.
class RecordedGroups : public GroupSource {
public:
    explicit RecordedGroups(std::vector<RdsGroup> groups) : groups_(std::move(groups)) {}
    RdsGroup next(int64_t sentAtMilliseconds) override;

private:
    std::vector<RdsGroup> groups_;
    size_t position_ = 0;
};
